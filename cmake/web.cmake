# The web build: the same game and the same generated data as a WebAssembly page.
# Configured with emcmake (scripts/build-web), into build-web/. SDL 1.2 and
# libopenmpt come from Debian's source packages, compiled here once and kept in
# the build tree; the page is ours (web/).
set(QUARVEL_WEB_DATA "" CACHE PATH "The Quarvel-Data folder made by the native build's generator")
set(SDL_SOURCE_DIR "" CACHE PATH "Debian's SDL 1.2 sources, unpacked")
set(OPENMPT_SOURCE_DIR "" CACHE PATH "Debian's libopenmpt sources, unpacked")
set(ZSTD_SOURCE_DIR "" CACHE PATH "Debian's zstd sources, unpacked")
if(NOT IS_DIRECTORY "${QUARVEL_WEB_DATA}")
  message(FATAL_ERROR "QUARVEL_WEB_DATA must name the generated Quarvel-Data folder")
endif()

include(${CMAKE_SOURCE_DIR}/cmake/sdl-web.cmake)
include(${CMAKE_SOURCE_DIR}/cmake/openmpt-web.cmake)
include(${CMAKE_SOURCE_DIR}/cmake/enet-web.cmake)

# The game's modules, as on the desktop; each folder's list picks its own web
# variants where the browser differs (the online game's rooms go through the page's
# WebSocket, src/net/net.cmake).
set(QUARVEL_SOURCES)
set(QUARVEL_RULES_SOURCES)
set(QUARVEL_LIBRARIES)
file(GLOB source_lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*/*.cmake)
list(SORT source_lists)
foreach(list_file ${source_lists})
  include(${list_file})
endforeach()
add_library(quarvel_rules STATIC ${QUARVEL_RULES_SOURCES})
configure_file(${CMAKE_SOURCE_DIR}/src/foundation/version.h.in ${CMAKE_BINARY_DIR}/generated/foundation/version.h @ONLY)
target_include_directories(quarvel_rules PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
target_compile_options(quarvel_rules PRIVATE -O2)
add_library(quarvel_game STATIC ${QUARVEL_SOURCES})
target_include_directories(quarvel_game PUBLIC ${CMAKE_SOURCE_DIR}/web/sdl)
target_link_libraries(quarvel_game PUBLIC quarvel_rules sdl_web openmpt_web ${QUARVEL_LIBRARIES})
target_compile_options(quarvel_game PRIVATE -O2)
add_library(sdl_image_web STATIC ${CMAKE_SOURCE_DIR}/web/sdl/IMG_web.c)
target_link_libraries(sdl_image_web PUBLIC sdl_web)
target_compile_options(sdl_image_web PRIVATE -O2)

set(site ${CMAKE_BINARY_DIR}/site)
file(MAKE_DIRECTORY ${site})
set(QUARVEL_ENTRY_SOURCE ${CMAKE_SOURCE_DIR}/src/app/entry.cpp)
add_executable(quarvel ${QUARVEL_ENTRY_SOURCE} ${CMAKE_SOURCE_DIR}/web/wait.c ${CMAKE_SOURCE_DIR}/web/keynames.c)
target_link_libraries(quarvel PRIVATE quarvel_game sdl_image_web)
set_target_properties(quarvel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site} SUFFIX ".js")
set(asyncify_imports "['emscripten_sleep','WebDecodePicture','WaitForFrame']")
target_link_options(quarvel PRIVATE
  -O2
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 "-sASYNCIFY_IMPORTS=${asyncify_imports}"
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
  -sFORCE_FILESYSTEM=1 -lidbfs.js -lwebsocket.js -Wl,--wrap=stat -Wl,--wrap=SDL_GetKeyName
  -sEXIT_RUNTIME=1
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','addRunDependency','removeRunDependency']"
  -sENVIRONMENT=web)

# The data in packs, in the order the game wants them, and the page itself, every
# file named by its content's hash (web/site.js).
find_program(NODE_PROGRAM node REQUIRED)
find_program(ZSTD zstd REQUIRED)
file(GLOB_RECURSE data_files CONFIGURE_DEPENDS ${QUARVEL_WEB_DATA}/*)
set(packs ${CMAKE_BINARY_DIR}/packs)
add_custom_command(
  OUTPUT ${packs}/packs.json
  COMMAND ${NODE_PROGRAM} ${CMAKE_SOURCE_DIR}/web/site.js pack ${QUARVEL_WEB_DATA} ${packs} ${ZSTD}
  DEPENDS ${data_files} ${CMAKE_SOURCE_DIR}/web/site.js
  COMMENT "Packing Quarvel-Data for the page")
set(page_files)
foreach(f page.js page.css)
  add_custom_command(OUTPUT ${site}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${f} ${site}/${f}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/${f})
  list(APPEND page_files ${site}/${f})
endforeach()
foreach(f Splash.bmp Icon_32.png Icon_64.png Icon_128.png Icon_256.png)
  add_custom_command(OUTPUT ${site}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${QUARVEL_WEB_DATA}/${f} ${site}/${f}
    DEPENDS ${QUARVEL_WEB_DATA}/${f})
  list(APPEND page_files ${site}/${f})
endforeach()
add_custom_command(
  OUTPUT ${site}/index.html ${site}/sw.js
  COMMAND ${NODE_PROGRAM} ${CMAKE_SOURCE_DIR}/web/site.js stamp ${site} ${packs} ${CMAKE_SOURCE_DIR}/web
  DEPENDS ${packs}/packs.json ${page_files} ${CMAKE_SOURCE_DIR}/web/site.js ${CMAKE_SOURCE_DIR}/web/index.html
          ${CMAKE_SOURCE_DIR}/web/sw.js quarvel quarvel_unpack
  COMMENT "Naming the page's files by their content")
add_custom_target(quarvel_site ALL DEPENDS ${site}/index.html ${site}/sw.js)
include(${CMAKE_SOURCE_DIR}/cmake/zstd-web.cmake)

# The toolchain's own check: a small program on Emscripten's built-in SDL 1.2 with
# Asyncify, which the tests run in headless Chromium before the game.
set(toolchain ${CMAKE_BINARY_DIR}/toolchain)
add_executable(toolchain_check ${CMAKE_SOURCE_DIR}/tests/web/toolchain.c)
set_target_properties(toolchain_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${toolchain} OUTPUT_NAME toolchain SUFFIX ".js")
target_link_options(toolchain_check PRIVATE -O2 -sASYNCIFY -sEXIT_RUNTIME=1 -sENVIRONMENT=web)
add_custom_command(TARGET toolchain_check POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/tests/web/toolchain.html ${toolchain}/index.html)
