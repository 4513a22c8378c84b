# End-to-end runs of the real game under Xvfb.
foreach(script startup missing_fonts play lost_display fatal_box)
  add_test(NAME e2e_${script} COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/${script}.sh)
  set_tests_properties(e2e_${script} PROPERTIES
    ENVIRONMENT "QUARVEL_BUILD=${CMAKE_BINARY_DIR}"
    TIMEOUT 180 LABELS e2e)
endforeach()
