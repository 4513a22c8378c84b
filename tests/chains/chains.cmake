# Tests of chains: groups and links, vaporizing, grays, bonus pieces, hints, round end.
set(CHAINS_FIXTURE ${CMAKE_CURRENT_LIST_DIR}/boardfixture.cpp)
quarvel_test(chains_zap ${CMAKE_CURRENT_LIST_DIR}/zap_test.cpp ${CHAINS_FIXTURE})
quarvel_test(chains_grays ${CMAKE_CURRENT_LIST_DIR}/grays_test.cpp ${CHAINS_FIXTURE})
quarvel_test(chains_round ${CMAKE_CURRENT_LIST_DIR}/round_test.cpp ${CHAINS_FIXTURE})
quarvel_test(chains_scenario ${CMAKE_CURRENT_LIST_DIR}/scenario_test.cpp ${CHAINS_FIXTURE})
