# ENet for WebAssembly (cmake/enet-page.cmake): the page's copy, so that it offers what
# the game's transport uses of 1.3.17. ENet's own socket layer (unix.c) stays out: on
# the page its sockets are the room of the match server (src/net/webroom.cpp).
include(${CMAKE_SOURCE_DIR}/cmake/enet-page.cmake)
set(ENET_NPM_DIR "" CACHE PATH "The npm package enet, installed (its folder holding src/enet)")
if(NOT EXISTS ${ENET_NPM_DIR}/src/enet/protocol.c)
  message(FATAL_ERROR "No ENet sources in ${ENET_NPM_DIR}/src/enet: run scripts/build-web")
endif()
PatchPageEnet(${ENET_NPM_DIR}/src/enet)
list(TRANSFORM PAGE_ENET_FILES PREPEND ${PAGE_ENET_DIR}/ OUTPUT_VARIABLE enet_sources)
add_library(enet_web STATIC ${enet_sources})
target_include_directories(enet_web PUBLIC ${PAGE_ENET_DIR}/include)
target_compile_options(enet_web PRIVATE -O2 -w)
