# The game on the desktop: configuration location, window mode, gamepads, installing.
quarvel_test(desktop_test ${CMAKE_CURRENT_LIST_DIR}/config_test.cpp ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp
             ${CMAKE_CURRENT_LIST_DIR}/pad_test.cpp ${CMAKE_CURRENT_LIST_DIR}/splash_test.cpp)
# The manual page as the build writes it, for the test that holds it to --help.
target_compile_definitions(desktop_test PRIVATE QUARVEL_MAN_PAGE="${CMAKE_BINARY_DIR}/docs/quarvel.6")

# End-to-end runs of the real game under Xvfb: the installed game, and Alt+Enter in play.
foreach(script install window window_manager window_resize)
  add_test(NAME desktop_${script} COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/${script}.sh)
  set_tests_properties(desktop_${script} PROPERTIES
    ENVIRONMENT "QUARVEL_BUILD=${CMAKE_BINARY_DIR};QUARVEL_SOURCE=${CMAKE_SOURCE_DIR}"
    TIMEOUT 240 LABELS e2e)
endforeach()
