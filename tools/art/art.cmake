set(art_sources
  ${CMAKE_CURRENT_LIST_DIR}/artgen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/candies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portraits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/contact.cpp)
# The generator runs on every build, debug builds included: keep it optimised there too.
set_source_files_properties(${art_sources} PROPERTIES COMPILE_OPTIONS "-O2")
list(APPEND QUARVEL_ART_SOURCES ${art_sources})
