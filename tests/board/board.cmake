# Tests of the board: piece generation, moves and tweening, settling, the
# player cycle, and the next and score windows.
quarvel_test(board_pieces ${CMAKE_CURRENT_LIST_DIR}/pieces_test.cpp)
