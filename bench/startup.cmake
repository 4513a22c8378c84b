quarvel_bench(startup_bench ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/frame_game.cpp)
target_compile_definitions(startup_bench PRIVATE QUARVEL_BENCH_DATA="${QUARVEL_DATA_DIR}/")
add_dependencies(startup_bench quarvel_data)
