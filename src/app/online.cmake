# Online matches: the lockstep turn of the loop, hosting and joining, and the rooms
# of a match server. The page plays through rooms alone (src/net/net.cmake).
list(APPEND QUARVEL_SOURCES ${CMAKE_CURRENT_LIST_DIR}/online.cpp ${CMAKE_CURRENT_LIST_DIR}/rollback.cpp
     ${CMAKE_CURRENT_LIST_DIR}/onlinemenu.cpp)
