# Sources of the foundation subsystem. Add each .cpp here once it compiles.
list(APPEND QUARVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gameticks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/random.cpp
  ${CMAKE_CURRENT_LIST_DIR}/state.cpp
)
