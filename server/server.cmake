# quarvel-server, the match server: rooms by code, relaying the game's packets
# between the two players of a match, over WebSocket and UDP, on Boost.Asio and
# Boost.Beast (header-only, from Debian's libboost-dev).
find_package(Boost 1.74 REQUIRED)
find_package(Threads REQUIRED)
add_library(quarvel_rooms STATIC ${CMAKE_CURRENT_LIST_DIR}/protocol.cpp ${CMAKE_CURRENT_LIST_DIR}/rooms.cpp)
target_include_directories(quarvel_rooms PUBLIC ${CMAKE_CURRENT_LIST_DIR})
add_library(quarvel_serve STATIC ${CMAKE_CURRENT_LIST_DIR}/serve.cpp)
target_link_libraries(quarvel_serve PUBLIC quarvel_rooms Boost::headers Threads::Threads)
target_compile_definitions(quarvel_serve PUBLIC BOOST_BEAST_USE_STD_STRING_VIEW BOOST_ASIO_NO_DEPRECATED)
add_executable(quarvel-server ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(quarvel-server PRIVATE quarvel_serve)
target_compile_definitions(quarvel-server PRIVATE QUARVEL_SERVER_VERSION="${PROJECT_VERSION}")
set_target_properties(quarvel-server PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# Beast's parser trips GCC's guess about uninitialised optionals inside Boost's own headers.
target_compile_options(quarvel_serve PUBLIC -Wno-maybe-uninitialized)

# Installed as the package quarvel-server: the program and its systemd unit.
install(TARGETS quarvel-server RUNTIME DESTINATION bin COMPONENT server)
# A stripped install (the package's) drops the compiler's notes too, as the game's does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/quarvel-server\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
" COMPONENT server)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/quarvel-server.service DESTINATION lib/systemd/system COMPONENT server)
install(FILES ${CMAKE_BINARY_DIR}/docs/changelog.gz ${CMAKE_SOURCE_DIR}/data/copyright
        DESTINATION share/doc/quarvel-server COMPONENT server)

# The manual page, with the version and release date of CMakeLists.txt, compressed
# without a time stamp as the game's is.
configure_file(${CMAKE_CURRENT_LIST_DIR}/quarvel-server.1.in ${CMAKE_BINARY_DIR}/docs/quarvel-server.1 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/docs/quarvel-server.1.gz
                   COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/docs/quarvel-server.1 > ${CMAKE_BINARY_DIR}/docs/quarvel-server.1.gz
                   DEPENDS ${CMAKE_BINARY_DIR}/docs/quarvel-server.1 VERBATIM)
add_custom_target(quarvel_server_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/docs/quarvel-server.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/docs/quarvel-server.1.gz DESTINATION share/man/man1 COMPONENT server)
