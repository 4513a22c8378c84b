quarvel_test(flow_menu ${CMAKE_CURRENT_LIST_DIR}/menu_test.cpp)
