quarvel_test(foundation_test ${CMAKE_CURRENT_LIST_DIR}/foundation_test.cpp ${CMAKE_CURRENT_LIST_DIR}/surface_test.cpp)
