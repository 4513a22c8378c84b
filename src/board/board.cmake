# Sources of the board: the falling pair, the player cycle, the piece generator,
# the next window, the score, tweening and settling.
list(APPEND QUARVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/moving.cpp
  ${CMAKE_CURRENT_LIST_DIR}/players.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pieces.cpp
  ${CMAKE_CURRENT_LIST_DIR}/next.cpp
  ${CMAKE_CURRENT_LIST_DIR}/score.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tweak.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settle.cpp
)
