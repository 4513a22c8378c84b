# The Debian package, made by `cpack -G DEB` in a Release build from the install rules
# (scripts/package does it all). Its dependencies come from the shared libraries the
# game links, through dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUARVEL_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUARVEL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-board falling-candy puzzle game")
set(CPACK_PACKAGE_DESCRIPTION "Pairs of candies fall into two boards of six by twelve cells. Four or more
touching candies of one colour vaporize, the candies above fall, and the
groups that form vaporize in turn as the links of a chain. Chains score
steeply and send see-through gray candies to the other board.
.
Play against twelve computer characters, each with a stage, music, speed
and skill of its own, against a friend on the same keyboard or with
gamepads, or alone on one board. A self-playing tutorial shows the rules.")
# Two packages: the game (quarvel) and the match server (quarvel-server, its unit).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME quarvel)
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME quarvel-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
# Each package's description is written whole, its summary line first, so the shared
# summary is left to CPack's default (which it does not prepend).
set(CPACK_DEBIAN_GAME_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "match server for online games of Quarvel
The server makes rooms with short codes that players share as a link,
pairs the second player who brings the code, and then passes the
game's own packets between the two, over WebSocket and UDP. It serves
the game's web page beside it and reports its rooms at /metrics.")
include(CPack)
