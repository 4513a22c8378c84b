# What the screen shows of the match, drawn from its state: the score windows and the next windows.
list(APPEND QUARVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/nextwindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scorewindow.cpp
)
