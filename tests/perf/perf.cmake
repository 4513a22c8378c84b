# The main loop's idle sleep leaves every board exactly as the spinning loop does.
quarvel_test(perf_idle_sleep ${CMAKE_CURRENT_LIST_DIR}/idle_sleep_test.cpp)
