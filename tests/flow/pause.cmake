# The dialog box, the pause menu and the continue, name-entry and controls pages.
quarvel_test(flow_pause ${CMAKE_CURRENT_LIST_DIR}/pause_test.cpp)
