# Replays: the file's format read and written, every damaged or foreign file turned away.
quarvel_test(replay_file ${CMAKE_CURRENT_LIST_DIR}/replayfile_test.cpp)
# Recording: every kind of game recorded through the real loop and played back.
quarvel_test(replay_record ${CMAKE_CURRENT_LIST_DIR}/record_test.cpp)
# The Replays folder: the newest kept, a marked one never removed, listed newest first.
quarvel_test(replay_folder ${CMAKE_CURRENT_LIST_DIR}/folder_test.cpp)
# Two replays held against each other: the first tick they part at, and what differs.
quarvel_test(replay_compare ${CMAKE_CURRENT_LIST_DIR}/compare_test.cpp)
