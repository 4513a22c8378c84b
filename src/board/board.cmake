# Sources of the board: its state, the falling pair, the piece generator,
# the scores, tweening and settling.
list(APPEND QUARVEL_RULES_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/moving.cpp
  ${CMAKE_CURRENT_LIST_DIR}/state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pieces.cpp
  ${CMAKE_CURRENT_LIST_DIR}/score.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tweak.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settle.cpp
)
