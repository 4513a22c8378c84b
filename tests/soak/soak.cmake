quarvel_test(soak_test ${CMAKE_CURRENT_LIST_DIR}/soak_test.cpp)
