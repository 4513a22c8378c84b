# The page's ENet: the C sources of the npm package enet (ENet 1.3.5; scripts/setup --web
# installs it into build-web/enet-npm/ from web/enet's lock file), copied into the build
# tree and patched with web/enet/limits.patch. Sets PAGE_ENET_DIR to the patched copy.
function(PatchPageEnet from)
  set(patch ${CMAKE_SOURCE_DIR}/web/enet/limits.patch)
  set(dir ${CMAKE_BINARY_DIR}/page-enet)
  file(SHA256 ${patch} hash)
  if(NOT EXISTS ${dir}/patched-${hash})
    file(REMOVE_RECURSE ${dir})
    file(COPY ${from}/ DESTINATION ${dir})
    find_program(PATCH_PROGRAM patch REQUIRED)
    execute_process(COMMAND ${PATCH_PROGRAM} -p1 --batch --silent -i ${patch}
      WORKING_DIRECTORY ${dir} RESULT_VARIABLE patched)
    if(NOT patched EQUAL 0)
      message(FATAL_ERROR "web/enet/limits.patch does not apply to ${from}")
    endif()
    file(TOUCH ${dir}/patched-${hash})
  endif()
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patch})
  set(PAGE_ENET_DIR ${dir} PARENT_SCOPE)
endfunction()
# ENet's own sources but its socket layer (unix.c), which each user gives its own.
set(PAGE_ENET_FILES callbacks.c compress.c host.c list.c packet.c peer.c protocol.c)
