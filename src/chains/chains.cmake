# Sources of chains, grays, the round end, bonus pieces and board hints.
list(APPEND QUARVEL_RULES_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/zap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grays.cpp
  ${CMAKE_CURRENT_LIST_DIR}/victory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bonus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hints.cpp
)
