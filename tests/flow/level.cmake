quarvel_test(flow_level ${CMAKE_CURRENT_LIST_DIR}/level_test.cpp)
