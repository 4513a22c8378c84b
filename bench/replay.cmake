# A replay of a ten-minute match: its size, and the time to jump to its end.
quarvel_bench(replay_bench ${CMAKE_CURRENT_LIST_DIR}/replay_bench.cpp)
