# libFuzzer targets for every reader of outside input. They need clang and a build of
# their own, configured by tests/fuzz/run.sh with -DQUARVEL_FUZZ=ON and every source
# compiled with coverage (-fsanitize=fuzzer-no-link) next to the sanitizers, but for
# the loops that only move pixels and samples (coverage-ignore.txt).
if(QUARVEL_FUZZ)
  set(QUARVEL_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
  pkg_check_modules(FUZZ_PNG REQUIRED IMPORTED_TARGET libpng)
  function(quarvel_fuzz name)
    add_executable(${name} ${ARGN} ${QUARVEL_FUZZ_DIR}/fuzzsupport.cpp)
    quarvel_use_test_support(${name})
    target_link_libraries(${name} PRIVATE PkgConfig::FUZZ_PNG)
    target_include_directories(${name} PRIVATE ${QUARVEL_FUZZ_DIR})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer -Wl,--wrap=_Z5ErrorPKc)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    set_property(GLOBAL APPEND PROPERTY QUARVEL_FUZZERS ${name})
  endfunction()

  quarvel_fuzz(fuzz_prefs ${QUARVEL_FUZZ_DIR}/fuzz_prefs.cpp)
  quarvel_fuzz(fuzz_prefs_screens ${QUARVEL_FUZZ_DIR}/fuzz_prefs_screens.cpp)
  quarvel_fuzz(fuzz_font ${QUARVEL_FUZZ_DIR}/fuzz_font.cpp)
  quarvel_fuzz(fuzz_picture ${QUARVEL_FUZZ_DIR}/fuzz_picture.cpp)
  quarvel_fuzz(fuzz_sound ${QUARVEL_FUZZ_DIR}/fuzz_sound.cpp)
  quarvel_fuzz(fuzz_net_packet ${QUARVEL_FUZZ_DIR}/fuzz_net_packet.cpp)
  quarvel_fuzz(fuzz_replay ${QUARVEL_FUZZ_DIR}/fuzz_replay.cpp)

  get_property(fuzzers GLOBAL PROPERTY QUARVEL_FUZZERS)
  add_custom_target(quarvel_fuzzers DEPENDS ${fuzzers})
endif()

# The everyday run: every target for a few seconds from its corpus, in a clang build
# of its own (build-fuzz/ beside the sources), as one test labelled "fuzz".
if(NOT QUARVEL_FUZZ)
  add_test(NAME fuzz_everyday COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/run.sh 8)
  set_tests_properties(fuzz_everyday PROPERTIES TIMEOUT 1200 LABELS fuzz)
endif()
