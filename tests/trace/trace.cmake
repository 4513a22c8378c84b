# The screen trace: seeded games played through the real main loop, the whole screen
# and the rules' state hashed at the end of every tick and held against the trace
# kept beside this file (QUARVEL_RECORD_TRACE=1 writes it afresh).
quarvel_test(screen_trace_test ${CMAKE_CURRENT_LIST_DIR}/screen_trace_test.cpp)
target_compile_definitions(screen_trace_test PRIVATE
  QUARVEL_TRACE_FILE="${CMAKE_CURRENT_LIST_DIR}/screen_trace.txt")
