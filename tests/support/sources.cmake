# Extra sources of the shared test support library.
list(APPEND QUARVEL_TEST_SUPPORT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/gameresources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene.cpp
)
