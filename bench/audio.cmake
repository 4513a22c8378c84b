# The mixer: a second of audio with 64 effect voices and a song.
quarvel_bench(audio_mixer ${CMAKE_CURRENT_LIST_DIR}/audio_mixer.cpp)
