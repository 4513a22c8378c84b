# What the screen shows of the match, drawn from its state: settled cells, the falling
# pairs, the grays, the score windows, the next windows, the gray monitors and the
# portrait, the vaporize animation, the round's end and the tutorial's balloon.
list(APPEND QUARVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/balloon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cells.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fallingpair.cpp
  ${CMAKE_CURRENT_LIST_DIR}/graymonitor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grays.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nextwindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/opponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/roundend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scorewindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vaporize.cpp
)
