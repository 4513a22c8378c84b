# Ticks of computer-against-computer matches played through Step alone.
quarvel_bench(step_bench ${CMAKE_CURRENT_LIST_DIR}/step_bench.cpp)
