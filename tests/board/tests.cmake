# Tests of board: quarvel_test(name ${CMAKE_CURRENT_LIST_DIR}/file.cpp ...)
