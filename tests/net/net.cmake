quarvel_test(net_test ${CMAKE_CURRENT_LIST_DIR}/packet_test.cpp)
