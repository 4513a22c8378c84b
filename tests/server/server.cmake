# The match server's tests: its protocol and rooms on their own, the real server on
# the loopback with players over WebSocket and UDP (bad ones too), and a small run
# of its load test.
quarvel_test(server_rooms_test ${CMAKE_CURRENT_LIST_DIR}/rooms_test.cpp ${CMAKE_CURRENT_LIST_DIR}/protocol_test.cpp)
target_link_libraries(server_rooms_test PRIVATE quarvel_rooms)

# Test players and the server as a child process, for the tests and the load test.
add_library(quarvel_server_client STATIC ${CMAKE_CURRENT_LIST_DIR}/serverclient.cpp)
target_link_libraries(quarvel_server_client PUBLIC quarvel_rooms Boost::headers Threads::Threads)
target_compile_options(quarvel_server_client PUBLIC -Wno-maybe-uninitialized)
target_include_directories(quarvel_server_client PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(quarvel_server_client PUBLIC BOOST_BEAST_USE_STD_STRING_VIEW
  QUARVEL_SERVER_PATH_DEFAULT="$<TARGET_FILE:quarvel-server>")
add_dependencies(quarvel_server_client quarvel-server)

quarvel_test(server_test ${CMAKE_CURRENT_LIST_DIR}/server_test.cpp)
target_link_libraries(server_test PRIVATE quarvel_server_client)

# The load test, and a small quick run of it over each transport; the runs with
# thousands of rooms are tests/server/loadtest.sh, by hand (figures in docs/performance.md).
add_executable(server_loadtest ${CMAKE_CURRENT_LIST_DIR}/loadtest.cpp)
target_link_libraries(server_loadtest PRIVATE quarvel_server_client)
foreach(transport websocket udp)
  add_test(NAME server_load_${transport} COMMAND server_loadtest --rooms 40 --seconds 2 --threads 2 --transport ${transport})
  set_tests_properties(server_load_${transport} PROPERTIES TIMEOUT 120 LABELS net)
endforeach()

# The message reader and the rooms behind it, fuzzed (with the other targets by tests/fuzz/run.sh).
if(QUARVEL_FUZZ)
  quarvel_fuzz(fuzz_server_messages ${CMAKE_CURRENT_LIST_DIR}/fuzz_server_messages.cpp)
  target_link_libraries(fuzz_server_messages PRIVATE quarvel_rooms)
  add_dependencies(quarvel_fuzzers fuzz_server_messages)
endif()

# The manual page renders cleanly and explains every option and counter.
add_test(NAME server_manual COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/manual.sh $<TARGET_FILE:quarvel-server>
         ${CMAKE_BINARY_DIR}/docs/quarvel-server.1)
set_tests_properties(server_manual PROPERTIES LABELS unit)
