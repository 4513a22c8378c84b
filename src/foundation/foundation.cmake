# The ground: geometry, the game clock, the random source, the match, the run's flags, file
# naming, the desktop settings file, the replay file, the CRC-32 and the error path.
list(APPEND QUARVEL_RULES_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gameticks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/random.cpp
  ${CMAKE_CURRENT_LIST_DIR}/match.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stepevents.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fileio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ending.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desktop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replayfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/checksum.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replaycompare.cpp
)

# The command-line options' one list, for --help here and for the manual page.
include(${CMAKE_SOURCE_DIR}/cmake/options.cmake)
