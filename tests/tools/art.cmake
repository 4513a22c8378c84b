quarvel_test(art_test ${CMAKE_CURRENT_LIST_DIR}/art_test.cpp)
target_compile_definitions(art_test PRIVATE QUARVEL_ARTGEN="$<TARGET_FILE:quarvel_artgen>")
add_dependencies(art_test quarvel_artgen)
