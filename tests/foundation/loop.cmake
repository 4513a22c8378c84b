quarvel_test(loop_test ${CMAKE_CURRENT_LIST_DIR}/loop_test.cpp)
