# The blitter beside pixman and memcpy.
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
quarvel_bench(blitter_bench ${CMAKE_CURRENT_LIST_DIR}/blitter_bench.cpp)
target_link_libraries(blitter_bench PRIVATE PkgConfig::PIXMAN)
