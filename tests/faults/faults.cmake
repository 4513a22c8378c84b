quarvel_test(faults_test ${CMAKE_CURRENT_LIST_DIR}/faults_test.cpp)
quarvel_test(brokendata_test ${CMAKE_CURRENT_LIST_DIR}/brokendata_test.cpp)
find_package(ZLIB REQUIRED)
target_link_libraries(brokendata_test PRIVATE ZLIB::ZLIB)
