# End-to-end runs of the real game under Xvfb: start-up, play, the game's flow, the
# tutorial, the picture screens and the ways the game can fail.
foreach(script startup missing_fonts no_display play lost_display fatal_box flow_pause flow_controls flow_hiscore flow_keys flow_two_players tutorial
               endings replay)
  add_test(NAME e2e_${script} COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/${script}.sh)
  set_tests_properties(e2e_${script} PROPERTIES
    ENVIRONMENT "QUARVEL_BUILD=${CMAKE_BINARY_DIR}"
    TIMEOUT 180 LABELS e2e)
endforeach()

# The quick hand that plays the start menu's catch game for flow_menu.
find_package(X11)
if(X11_FOUND)
  add_executable(flow_catcher ${CMAKE_CURRENT_LIST_DIR}/flow_catcher.cpp)
  target_include_directories(flow_catcher PRIVATE ${X11_INCLUDE_DIR})
  target_link_libraries(flow_catcher PRIVATE ${X11_LIBRARIES})
  add_test(NAME e2e_flow_menu COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/flow_menu.sh)
  set_tests_properties(e2e_flow_menu PROPERTIES
    ENVIRONMENT "QUARVEL_BUILD=${CMAKE_BINARY_DIR};QUARVEL_CATCHER=$<TARGET_FILE:flow_catcher>"
    TIMEOUT 180 LABELS e2e)
endif()

add_test(NAME e2e_online COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/online.sh)
set_tests_properties(e2e_online PROPERTIES ENVIRONMENT "QUARVEL_BUILD=${CMAKE_BINARY_DIR}" TIMEOUT 240 LABELS e2e)
# The online run hosts on a port it finds free, named in the host's Online.ini.

# Two games meet by a room's code on a match server of their own on the loopback.
add_test(NAME e2e_online_room COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/online_room.sh)
set_tests_properties(e2e_online_room PROPERTIES ENVIRONMENT "QUARVEL_BUILD=${CMAKE_BINARY_DIR}" TIMEOUT 240 LABELS e2e)
