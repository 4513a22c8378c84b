# Tests of the ground floor and the surfaces, and of the main loop.
quarvel_test(foundation_test ${CMAKE_CURRENT_LIST_DIR}/foundation_test.cpp ${CMAKE_CURRENT_LIST_DIR}/surface_test.cpp)
quarvel_test(loop_test ${CMAKE_CURRENT_LIST_DIR}/loop_test.cpp)
