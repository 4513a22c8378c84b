set(audio_generator_sources)
foreach(name synth effects xm instruments songs)
  list(APPEND audio_generator_sources ${CMAKE_SOURCE_DIR}/tools/sound/${name}.cpp)
endforeach()
quarvel_test(audio_sound ${CMAKE_CURRENT_LIST_DIR}/sound_test.cpp)
quarvel_test(audio_game ${CMAKE_CURRENT_LIST_DIR}/game_sound_test.cpp)
quarvel_test(audio_soundgen ${CMAKE_CURRENT_LIST_DIR}/soundgen_test.cpp ${audio_generator_sources})

# The real game under Xvfb, heard through SDL's disk audio driver.
add_executable(audio_sides ${CMAKE_CURRENT_LIST_DIR}/sides.cpp)
add_test(NAME e2e_sound COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e_sound.sh)
set_tests_properties(e2e_sound PROPERTIES
  ENVIRONMENT "QUARVEL_BUILD=${CMAKE_BINARY_DIR};AUDIO_SIDES=$<TARGET_FILE:audio_sides>"
  TIMEOUT 180 LABELS e2e)
quarvel_test(audio_mix_level ${CMAKE_CURRENT_LIST_DIR}/mix_level_test.cpp)
