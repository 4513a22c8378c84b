# ENet for WebAssembly: the C sources of the npm package enet (ENet 1.3.5, installed by
# scripts/build-web from web/enet's lock file into ENET_NPM_DIR), copied into the build
# tree and patched with web/enet/limits.patch so that they offer what the game's
# transport uses of 1.3.17. ENet's own socket layer (unix.c) stays out: on the page
# its sockets are the room of the match server (src/net/webroom.cpp).
set(ENET_NPM_DIR "" CACHE PATH "The npm package enet, installed (its folder holding src/enet)")
set(enet_from ${ENET_NPM_DIR}/src/enet)
if(NOT EXISTS ${enet_from}/protocol.c)
  message(FATAL_ERROR "No ENet sources in ${enet_from}: run scripts/build-web")
endif()
set(enet_patch ${CMAKE_SOURCE_DIR}/web/enet/limits.patch)
set(enet_dir ${CMAKE_BINARY_DIR}/enet)
file(SHA256 ${enet_patch} enet_patch_hash)
if(NOT EXISTS ${enet_dir}/patched-${enet_patch_hash})
  file(REMOVE_RECURSE ${enet_dir})
  file(COPY ${enet_from}/ DESTINATION ${enet_dir})
  find_program(PATCH_PROGRAM patch REQUIRED)
  execute_process(COMMAND ${PATCH_PROGRAM} -p1 --batch --silent -i ${enet_patch}
    WORKING_DIRECTORY ${enet_dir} RESULT_VARIABLE patched)
  if(NOT patched EQUAL 0)
    message(FATAL_ERROR "web/enet/limits.patch does not apply to ${enet_from}")
  endif()
  file(TOUCH ${enet_dir}/patched-${enet_patch_hash})
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${enet_patch})
add_library(enet_web STATIC
  ${enet_dir}/callbacks.c ${enet_dir}/compress.c ${enet_dir}/host.c ${enet_dir}/list.c
  ${enet_dir}/packet.c ${enet_dir}/peer.c ${enet_dir}/protocol.c)
target_include_directories(enet_web PUBLIC ${enet_dir}/include)
target_compile_options(enet_web PRIVATE -O2 -w)
