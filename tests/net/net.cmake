quarvel_test(net_test ${CMAKE_CURRENT_LIST_DIR}/packet_test.cpp)

# Two games on the loopback address, each a headless net_peer steered by a script.
add_executable(net_peer ${CMAKE_CURRENT_LIST_DIR}/net_peer.cpp ${CMAKE_SOURCE_DIR}/tests/support/testenv.cpp)
target_link_libraries(net_peer PRIVATE quarvel_test_support)
target_compile_definitions(net_peer PRIVATE
  QUARVEL_TEST_DATA_DEFAULT="${QUARVEL_DATA_DIR}/" QUARVEL_SOURCE_DIR_DEFAULT="${CMAKE_SOURCE_DIR}")
add_dependencies(net_peer quarvel_data)
set(net_port 47710)
foreach(kind steps lossy killed protocol outofstep)
  add_test(NAME net_match_${kind} COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/match.sh $<TARGET_FILE:net_peer> ${kind} ${net_port})
  set_tests_properties(net_match_${kind} PROPERTIES TIMEOUT 600 LABELS net)
  math(EXPR net_port "${net_port} + 1")
endforeach()
