quarvel_test(faults_test ${CMAKE_CURRENT_LIST_DIR}/faults_test.cpp)
