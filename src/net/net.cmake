# The network layer of online matches: ENet transport, packets, lockstep, session,
# and the room of a match server that carries the transport's datagrams.
list(APPEND QUARVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/netpacket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lockstep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/roomcode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/roomstate.cpp
)
if(EMSCRIPTEN)
  # The page: ENet compiled for it (cmake/enet-web.cmake), its sockets the room, which
  # rides the browser's WebSocket to the server the page came from.
  list(APPEND QUARVEL_SOURCES ${CMAKE_CURRENT_LIST_DIR}/webroom.cpp)
  list(APPEND QUARVEL_LIBRARIES enet_web)
else()
  pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
  list(APPEND QUARVEL_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/room.cpp
    ${CMAKE_CURRENT_LIST_DIR}/serverlink.cpp
  )
  # The WebSocket to a match server: Boost.Beast, header-only (Debian's libboost-dev).
  find_package(Boost 1.74 REQUIRED)
  list(APPEND QUARVEL_LIBRARIES PkgConfig::ENET Boost::headers)
endif()
