# Online matches: the lockstep turn of the loop, hosting and joining. The page has no
# network layer, and plays two players on its one keyboard.
if(EMSCRIPTEN)
  list(APPEND QUARVEL_SOURCES ${CMAKE_CURRENT_LIST_DIR}/offline.cpp)
else()
  list(APPEND QUARVEL_SOURCES ${CMAKE_CURRENT_LIST_DIR}/online.cpp ${CMAKE_CURRENT_LIST_DIR}/rollback.cpp
       ${CMAKE_CURRENT_LIST_DIR}/onlinemenu.cpp)
endif()
