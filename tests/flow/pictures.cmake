# The picture screens: the start-up pictures, the credits roll, the ending and the farewell.
quarvel_test(flow_pictures ${CMAKE_CURRENT_LIST_DIR}/pictures_test.cpp)
