# The network layer of online matches: ENet transport, packets, lockstep, session.
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
list(APPEND QUARVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/netpacket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lockstep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session.cpp
)
list(APPEND QUARVEL_LIBRARIES PkgConfig::ENET)
