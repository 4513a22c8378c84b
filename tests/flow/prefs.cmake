quarvel_test(flow_prefs ${CMAKE_CURRENT_LIST_DIR}/prefs_test.cpp)
