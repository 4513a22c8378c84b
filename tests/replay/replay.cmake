# Replays: the file's format read and written, every damaged or foreign file turned away.
quarvel_test(replay_file ${CMAKE_CURRENT_LIST_DIR}/replayfile_test.cpp)
