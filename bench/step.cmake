# Ticks of computer-against-computer matches played through Step alone.
quarvel_bench(step_bench ${CMAKE_CURRENT_LIST_DIR}/step_bench.cpp)
# What an online match's playing ahead and taking back costs.
quarvel_bench(rollback_bench ${CMAKE_CURRENT_LIST_DIR}/rollback_bench.cpp)
