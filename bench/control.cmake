quarvel_bench(control_search ${CMAKE_CURRENT_LIST_DIR}/control_search.cpp)
