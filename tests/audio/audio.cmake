quarvel_test(audio_sound ${CMAKE_CURRENT_LIST_DIR}/sound_test.cpp)
