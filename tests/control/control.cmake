quarvel_test(control_keys ${CMAKE_CURRENT_LIST_DIR}/keyselect_test.cpp)
quarvel_test(control_ai ${CMAKE_CURRENT_LIST_DIR}/control_test.cpp)
quarvel_test(control_portrait ${CMAKE_CURRENT_LIST_DIR}/opponent_test.cpp)
quarvel_test(control_tutorial ${CMAKE_CURRENT_LIST_DIR}/tutorial_test.cpp)
