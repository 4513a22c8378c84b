# Tests of the game's flow: high scores, levels and rounds, the start menu, the dialog
# box with the pause menu and the continue, name-entry and controls pages, the picture
# screens (the start-up pictures, the credits roll, the ending and the farewell), and
# the preferences, and the records kept safe through signals, kills, failing disks
# and a second copy of the game.
quarvel_test(flow_hiscore ${CMAKE_CURRENT_LIST_DIR}/hiscore_test.cpp)
quarvel_test(flow_level ${CMAKE_CURRENT_LIST_DIR}/level_test.cpp)
quarvel_test(flow_menu ${CMAKE_CURRENT_LIST_DIR}/menu_test.cpp)
quarvel_test(flow_pause ${CMAKE_CURRENT_LIST_DIR}/pause_test.cpp)
quarvel_test(flow_pictures ${CMAKE_CURRENT_LIST_DIR}/pictures_test.cpp)
quarvel_test(flow_prefs ${CMAKE_CURRENT_LIST_DIR}/prefs_test.cpp)
quarvel_test(flow_step ${CMAKE_CURRENT_LIST_DIR}/step_test.cpp)
quarvel_test(flow_records ${CMAKE_CURRENT_LIST_DIR}/records_test.cpp)
quarvel_test(flow_readable ${CMAKE_CURRENT_LIST_DIR}/readable_test.cpp)
# The rules alone, linked with nothing of the platform: no test support, no data.
add_executable(flow_headless ${CMAKE_CURRENT_LIST_DIR}/headless_test.cpp)
target_link_libraries(flow_headless PRIVATE quarvel_rules GTest::gtest_main)
gtest_discover_tests(flow_headless DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 600)
