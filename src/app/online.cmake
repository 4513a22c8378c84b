# Online matches: the lockstep turn of the loop, hosting and joining.
list(APPEND QUARVEL_SOURCES ${CMAKE_CURRENT_LIST_DIR}/online.cpp ${CMAKE_CURRENT_LIST_DIR}/onlinemenu.cpp)
