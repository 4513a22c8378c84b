# quarvel_bench(name ${CMAKE_CURRENT_LIST_DIR}/file.cpp ...)
