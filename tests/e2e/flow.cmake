# End-to-end runs of the game's flow, the tutorial and the picture screens under Xvfb.
foreach(script flow_pause flow_controls flow_hiscore tutorial endings)
  add_test(NAME e2e_${script} COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/${script}.sh)
  set_tests_properties(e2e_${script} PROPERTIES
    ENVIRONMENT "QUARVEL_BUILD=${CMAKE_BINARY_DIR}"
    TIMEOUT 180 LABELS e2e)
endforeach()
