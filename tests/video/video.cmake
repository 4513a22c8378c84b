quarvel_test(blitter_test ${CMAKE_CURRENT_LIST_DIR}/blitter_test.cpp)
