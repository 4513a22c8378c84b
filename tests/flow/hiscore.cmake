quarvel_test(flow_hiscore ${CMAKE_CURRENT_LIST_DIR}/hiscore_test.cpp)
