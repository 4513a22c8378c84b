# The mixer: a second of audio with 64 effect voices and a song.
quarvel_bench(audio_mixer ${CMAKE_CURRENT_LIST_DIR}/audio_mixer.cpp)
target_compile_definitions(audio_mixer PRIVATE QUARVEL_BENCH_DATA="${QUARVEL_DATA_DIR}/")
add_dependencies(audio_mixer quarvel_data)
