# Sources of the board subsystem. Add each .cpp here once it compiles, as
#   ${CMAKE_CURRENT_LIST_DIR}/name.cpp
list(APPEND QUARVEL_SOURCES
)
