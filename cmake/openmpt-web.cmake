# libopenmpt for WebAssembly, compiled from Debian's source package of the
# library (unpacked by scripts/setup --web into OPENMPT_SOURCE_DIR). The list of
# sources is the library's own, read from its Makefile.am, so the build follows
# whatever version Debian ships. The result is a static library inside the web
# build tree: a rerun compiles nothing unless the sources change.
if(NOT EXISTS ${OPENMPT_SOURCE_DIR}/Makefile.am)
  message(FATAL_ERROR "No libopenmpt sources in ${OPENMPT_SOURCE_DIR}: run scripts/setup --web")
endif()
file(STRINGS ${OPENMPT_SOURCE_DIR}/Makefile.am openmpt_lines
     REGEX "^(MPT_FILES_(SRC_MPT|SRC_OPENMPT|COMMON|SOUNDBASE|SOUNDLIB|SOUNDDSP)|libopenmpt_la_SOURCES) \\+= .*\\.cpp$")
set(openmpt_sources)
foreach(line ${openmpt_lines})
  string(REGEX REPLACE "^.* \\+= " "" file "${line}")
  list(APPEND openmpt_sources ${OPENMPT_SOURCE_DIR}/${file})
endforeach()
list(LENGTH openmpt_sources openmpt_count)
if(openmpt_count LESS 50)
  message(FATAL_ERROR "Read only ${openmpt_count} libopenmpt sources from its Makefile.am")
endif()
add_library(openmpt_web STATIC ${openmpt_sources})
target_compile_definitions(openmpt_web PRIVATE LIBOPENMPT_BUILD)
target_include_directories(openmpt_web PRIVATE
  ${OPENMPT_SOURCE_DIR} ${OPENMPT_SOURCE_DIR}/src ${OPENMPT_SOURCE_DIR}/common
  ${OPENMPT_SOURCE_DIR}/build/svn_version)
target_include_directories(openmpt_web SYSTEM INTERFACE ${OPENMPT_SOURCE_DIR})
target_compile_options(openmpt_web PRIVATE -O2 -w)
