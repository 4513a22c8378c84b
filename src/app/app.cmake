# The application: start-up, the wiring of the layers' hooks and the main loop.
# The entry point (entry.cpp) is the executable's own.
list(APPEND QUARVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hooks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replaypage.cpp
)
