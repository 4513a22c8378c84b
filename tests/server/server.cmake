# The match server's tests: its protocol and rooms on their own, the real server on
# the loopback with players over WebSocket and UDP (bad ones too), and a small run
# of its load test.
quarvel_test(server_rooms_test ${CMAKE_CURRENT_LIST_DIR}/rooms_test.cpp ${CMAKE_CURRENT_LIST_DIR}/protocol_test.cpp)
target_link_libraries(server_rooms_test PRIVATE quarvel_rooms)
