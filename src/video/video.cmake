# The platform's video: the surface layer (surfaces, display, input, test seams),
# the keyboard and mouse queries, the blitter, whether a picture file is whole,
# pictures and sprites, bitmap fonts.
list(APPEND QUARVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SDLU.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SDLUDisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SDLUInput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SDLUSeams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playerkeys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/blitter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picturefile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gworld.cpp
  ${CMAKE_CURRENT_LIST_DIR}/graphics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font.cpp
)
