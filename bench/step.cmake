# Ticks of computer-against-computer matches played through Step alone, by the rules'
# library only: no screen, no sound and no data.
add_executable(step_bench ${CMAKE_CURRENT_LIST_DIR}/step_bench.cpp)
target_link_libraries(step_bench PRIVATE quarvel_rules benchmark::benchmark)
# What an online match's playing ahead and taking back costs.
quarvel_bench(rollback_bench ${CMAKE_CURRENT_LIST_DIR}/rollback_bench.cpp)
