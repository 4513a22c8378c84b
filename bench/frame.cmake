# The cost of one frame of the main loop in a busy moment of play.
quarvel_bench(frame_bench ${CMAKE_CURRENT_LIST_DIR}/frame_bench.cpp)
