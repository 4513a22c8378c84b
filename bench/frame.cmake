# The cost of one frame of the main loop in a busy moment of play, and the cost of
# loading every resource at start-up.
quarvel_bench(frame_bench ${CMAKE_CURRENT_LIST_DIR}/frame_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/frame_game.cpp)
target_compile_definitions(frame_bench PRIVATE QUARVEL_BENCH_DATA="${QUARVEL_DATA_DIR}/")
add_dependencies(frame_bench quarvel_data)
