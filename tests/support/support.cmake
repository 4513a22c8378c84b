# The support shared by the tests and the benchmarks (headless SDL on the virtual
# clock, scripted input, the game's resources, the scenes), and
#   quarvel_use_test_support(target)
# which links it into a program, with the environment every test program runs in
# (testenv.cpp: the dummy drivers, the generated data, the source folder).
set(QUARVEL_TEST_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR})
if(NOT TARGET quarvel_test_support)
  find_package(GTest REQUIRED)
  add_library(quarvel_test_support STATIC
    ${QUARVEL_TEST_SUPPORT_DIR}/testsupport.cpp
    ${QUARVEL_TEST_SUPPORT_DIR}/gameresources.cpp
    ${QUARVEL_TEST_SUPPORT_DIR}/scene.cpp)
  target_link_libraries(quarvel_test_support PUBLIC quarvel_game GTest::gtest)
  target_include_directories(quarvel_test_support PUBLIC ${QUARVEL_TEST_SUPPORT_DIR}/..)
endif()

function(quarvel_use_test_support target)
  target_sources(${target} PRIVATE ${QUARVEL_TEST_SUPPORT_DIR}/testenv.cpp)
  target_link_libraries(${target} PRIVATE quarvel_test_support)
  target_compile_definitions(${target} PRIVATE
    QUARVEL_TEST_DATA_DEFAULT="${QUARVEL_DATA_DIR}/" QUARVEL_SOURCE_DIR_DEFAULT="${CMAKE_SOURCE_DIR}")
  add_dependencies(${target} quarvel_data)
endfunction()
