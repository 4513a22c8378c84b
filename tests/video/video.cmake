pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
quarvel_test(blitter_test ${CMAKE_CURRENT_LIST_DIR}/blitter_test.cpp)
quarvel_test(sprites_test ${CMAKE_CURRENT_LIST_DIR}/sprites_test.cpp ${CMAKE_CURRENT_LIST_DIR}/videofixture.cpp)
target_link_libraries(sprites_test PRIVATE PkgConfig::PNG)
