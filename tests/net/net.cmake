quarvel_test(net_test ${CMAKE_CURRENT_LIST_DIR}/packet_test.cpp)
quarvel_test(net_hostile_test ${CMAKE_CURRENT_LIST_DIR}/hostile_test.cpp)
quarvel_test(net_notice_test ${CMAKE_CURRENT_LIST_DIR}/notice_test.cpp)
quarvel_test(net_room_test ${CMAKE_CURRENT_LIST_DIR}/room_test.cpp)
quarvel_test(net_rollback_test ${CMAKE_CURRENT_LIST_DIR}/rollback_test.cpp)

# Two games on the loopback address, each a headless net_peer steered by a script.
add_executable(net_peer ${CMAKE_CURRENT_LIST_DIR}/net_peer.cpp ${CMAKE_SOURCE_DIR}/tests/support/testenv.cpp)
target_link_libraries(net_peer PRIVATE quarvel_test_support)
target_compile_definitions(net_peer PRIVATE
  QUARVEL_TEST_DATA_DEFAULT="${QUARVEL_DATA_DIR}/" QUARVEL_SOURCE_DIR_DEFAULT="${CMAKE_SOURCE_DIR}")
add_dependencies(net_peer quarvel_data)
# Each host listens on a port the system picks, so that runs side by side never meet.
foreach(kind steps lossy killed protocol outofstep outage rematch rejoin rejoin_outofstep rejoin_late)
  add_test(NAME net_match_${kind} COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/match.sh $<TARGET_FILE:net_peer> ${kind})
  set_tests_properties(net_match_${kind} PROPERTIES TIMEOUT 600 LABELS net)
endforeach()

# The bad link between two games: delay, jitter, loss and reordering of each direction.
add_executable(udp_relay ${CMAKE_CURRENT_LIST_DIR}/udp_relay.cpp)
add_dependencies(net_peer udp_relay)

# Through the relay, flat out: three corners of the grid of round trips (ms) and losses
# (% each way) that tests/net/grid.sh plays whole, by hand, on the clock.
foreach(corner "0;0" "150;5" "250;10")
  list(GET corner 0 rtt)
  list(GET corner 1 loss)
  add_test(NAME net_relay_${rtt}ms_${loss}pc
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/match.sh $<TARGET_FILE:net_peer> relay ${rtt} ${loss})
  set_tests_properties(net_relay_${rtt}ms_${loss}pc PROPERTIES TIMEOUT 600 LABELS net)
endforeach()

# Through a match server on the loopback: the two games meet by a room's code.
foreach(kind steps clock nocode left websocket fallback rematch rejoin seat)
  add_test(NAME net_room_${kind}
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/match.sh $<TARGET_FILE:net_peer> room $<TARGET_FILE:quarvel-server> ${kind})
  set_tests_properties(net_room_${kind} PROPERTIES TIMEOUT 600 LABELS net)
endforeach()
add_dependencies(net_peer quarvel-server)
# By hand (tests/net/feel.sh): how soon a key moves the presser's own candy in real games.
find_package(X11)
find_library(QUARVEL_XTST NAMES Xtst libXtst.so.6)
if(X11_FOUND AND QUARVEL_XTST)
  add_executable(key_probe ${CMAKE_CURRENT_LIST_DIR}/key_probe.cpp)
  target_link_libraries(key_probe PRIVATE ${X11_LIBRARIES} ${QUARVEL_XTST})
  target_include_directories(key_probe PRIVATE ${X11_INCLUDE_DIR})
endif()
# The page's ENet (cmake/enet-page.cmake) built for this machine with its own socket
# layer, against peers that send more than the page's transport lets it hold.
set(page_enet_from ${CMAKE_SOURCE_DIR}/build-web/enet-npm/node_modules/enet/src/enet)
if(EXISTS ${page_enet_from}/protocol.c)
  include(${CMAKE_SOURCE_DIR}/cmake/enet-page.cmake)
  PatchPageEnet(${page_enet_from})
  list(TRANSFORM PAGE_ENET_FILES PREPEND ${PAGE_ENET_DIR}/ OUTPUT_VARIABLE page_enet_sources)
  add_library(page_enet STATIC ${page_enet_sources} ${PAGE_ENET_DIR}/unix.c)
  target_include_directories(page_enet PUBLIC ${PAGE_ENET_DIR}/include)
  target_compile_options(page_enet PRIVATE -w)
  add_executable(page_enet_test ${CMAKE_CURRENT_LIST_DIR}/page_enet_test.cpp)
  target_link_libraries(page_enet_test PRIVATE page_enet GTest::gtest_main)
  gtest_discover_tests(page_enet_test DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 120)
endif()
