# Sources of the controllers: keyboard, computer opponent, tutorial.
list(APPEND QUARVEL_RULES_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/keyselect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tutorial.cpp
)
