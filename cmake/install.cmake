# Installing the game for the desktop: `cmake --install <build> --prefix P` puts the
# executable and its data together in P/lib/quarvel/ (the game finds its data beside
# itself), a link P/bin/quarvel to it, the desktop entry, the icons and the metainfo.
set(QUARVEL_INSTALL_DIR lib/quarvel)

install(TARGETS quarvel RUNTIME DESTINATION ${QUARVEL_INSTALL_DIR})
install(DIRECTORY ${QUARVEL_DATA_DIR}/ DESTINATION ${QUARVEL_INSTALL_DIR}/Quarvel-Data
        MESSAGE_NEVER PATTERN Icon_*.png EXCLUDE)

# The link in bin/ is relative, so the installed tree can be moved or packaged whole;
# the game resolves its own path through the link.
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${bin}\")
  file(REMOVE \"\${bin}/quarvel\")
  file(CREATE_LINK ../${QUARVEL_INSTALL_DIR}/quarvel \"\${bin}/quarvel\" SYMBOLIC)
  message(STATUS \"Installing: \${bin}/quarvel -> ../${QUARVEL_INSTALL_DIR}/quarvel\")
")

# The desktop entry names the installed link by its full path.
install(CODE "
  set(QUARVEL_BIN \"\${CMAKE_INSTALL_PREFIX}/bin/quarvel\")
  configure_file(${CMAKE_SOURCE_DIR}/data/quarvel.desktop.in
                 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/quarvel.desktop\" @ONLY)
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/quarvel.desktop\")
")
install(FILES ${CMAKE_SOURCE_DIR}/data/quarvel.metainfo.xml DESTINATION share/metainfo)

# The generator draws the icon at each size from the window icon's artwork.
foreach(size 32 64 128 256)
  install(FILES ${QUARVEL_DATA_DIR}/Icon_${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME quarvel.png)
endforeach()
