# The game flow: the player cycle, levels and rounds, the boards' show, the start menu,
# dialogs, high scores, preferences, the picture screens and full repaints.
# The rules' part of it: the player cycle, games and rounds, and the tick.
list(APPEND QUARVEL_RULES_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/players.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/step.cpp
)
list(APPEND QUARVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/boardshow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tick.cpp
  ${CMAKE_CURRENT_LIST_DIR}/refresh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prefs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/savenotice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hiscore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pause.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replayfolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recorder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playback.cpp
)
