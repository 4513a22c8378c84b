# Installing the game for the desktop, laid out as Debian lays out its games:
# `cmake --install <build> --prefix P` puts the executable in P/games/, its data in
# P/share/games/quarvel/ (the game finds them there from its own folder), the desktop
# entry, the icons, the metainfo, the manual page and the copyright and changelog in
# their places under P/share/.
set(QUARVEL_GAMES_DIR games)
set(QUARVEL_SHARE_DIR share/games/quarvel)
# The desktop knows the game by this name: its desktop entry and metainfo are named so.
set(QUARVEL_APP_ID org.quarvel.quarvel)
set(QUARVEL_MAINTAINER "Quarvel maintainers <maintainers@users.noreply.c-seed-8f021031.example>")

# Folders made by the install are 0755 whatever the umask of whoever builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS quarvel RUNTIME DESTINATION ${QUARVEL_GAMES_DIR})
# A stripped install (the package's) also drops the compiler's notes, as Debian's own
# stripping does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QUARVEL_GAMES_DIR}/quarvel\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
")
install(DIRECTORY ${QUARVEL_DATA_DIR}/ DESTINATION ${QUARVEL_SHARE_DIR}
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        MESSAGE_NEVER PATTERN Icon_*.png EXCLUDE)

# The desktop entry names the installed game by its full path.
install(CODE "
  set(QUARVEL_BIN \"\${CMAKE_INSTALL_PREFIX}/${QUARVEL_GAMES_DIR}/quarvel\")
  configure_file(${CMAKE_SOURCE_DIR}/data/quarvel.desktop.in
                 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/${QUARVEL_APP_ID}.desktop\" @ONLY)
  file(CHMOD \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/${QUARVEL_APP_ID}.desktop\"
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/${QUARVEL_APP_ID}.desktop\")
")

# The generator draws the icon at each size from the window icon's artwork.
foreach(size 32 64 128 256)
  install(FILES ${QUARVEL_DATA_DIR}/Icon_${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME quarvel.png)
endforeach()

# The metainfo, the manual page and the changelog carry the version and release date
# of CMakeLists.txt. The manual and the changelog are compressed without a time stamp,
# so the same sources always give the same package.
execute_process(COMMAND date -u -R -d "${QUARVEL_RELEASE_DATE} 12:00:00"
                OUTPUT_VARIABLE QUARVEL_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
set(docs ${CMAKE_BINARY_DIR}/docs)
configure_file(${CMAKE_SOURCE_DIR}/data/quarvel.metainfo.xml.in ${docs}/${QUARVEL_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/quarvel.6.in ${docs}/quarvel.6 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/changelog.in ${docs}/changelog @ONLY)
foreach(doc quarvel.6 changelog)
  add_custom_command(OUTPUT ${docs}/${doc}.gz
                     COMMAND gzip -9 -n -c ${docs}/${doc} > ${docs}/${doc}.gz
                     DEPENDS ${docs}/${doc} VERBATIM)
endforeach()
add_custom_target(quarvel_docs ALL DEPENDS ${docs}/quarvel.6.gz ${docs}/changelog.gz)

install(FILES ${docs}/${QUARVEL_APP_ID}.metainfo.xml DESTINATION share/metainfo)
# The replay files' type, so that the desktop opens one with the game.
install(FILES ${CMAKE_SOURCE_DIR}/data/quarvel-replay.xml DESTINATION share/mime/packages RENAME ${QUARVEL_APP_ID}.xml)
install(FILES ${docs}/quarvel.6.gz DESTINATION share/man/man6)
install(FILES ${docs}/changelog.gz ${CMAKE_SOURCE_DIR}/data/copyright DESTINATION share/doc/quarvel)
