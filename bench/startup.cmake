# The cost of loading every resource at start-up.
quarvel_bench(startup_bench ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
