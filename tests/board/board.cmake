# Tests of the board: piece generation, moves and tweening, settling, the
# player cycle, and the next and score windows.
quarvel_test(board_pieces ${CMAKE_CURRENT_LIST_DIR}/pieces_test.cpp)
quarvel_test(board_moves ${CMAKE_CURRENT_LIST_DIR}/moves_test.cpp ${CMAKE_CURRENT_LIST_DIR}/boardscene.cpp)
quarvel_test(board_settle ${CMAKE_CURRENT_LIST_DIR}/settle_test.cpp ${CMAKE_CURRENT_LIST_DIR}/boardscene.cpp)
quarvel_test(board_cycle ${CMAKE_CURRENT_LIST_DIR}/cycle_test.cpp ${CMAKE_CURRENT_LIST_DIR}/boardscene.cpp)
quarvel_test(board_windows ${CMAKE_CURRENT_LIST_DIR}/windows_test.cpp ${CMAKE_CURRENT_LIST_DIR}/boardscene.cpp)
quarvel_test(board_screen ${CMAKE_CURRENT_LIST_DIR}/screen_test.cpp)
