# The platform layer: splash window, the fatal-error box, the watch on the display and
# the files passed to and from the page around the game.
# In the browser the page shows the splash while the data loads, the fatal error
# takes the game's place in the page, and there is no display to lose.
if(EMSCRIPTEN)
  list(APPEND QUARVEL_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/WebSplash.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WebMessageBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WebDisplayWatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WebPageFiles.cpp
  )
else()
  list(APPEND QUARVEL_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Splash.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MessageBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DisplayWatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageFiles.cpp
  )
endif()
