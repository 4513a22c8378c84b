# SDL 1.2 for WebAssembly, compiled from Debian's source package of the library
# (unpacked by scripts/setup --web into SDL_SOURCE_DIR) with our own
# configuration and browser drivers (web/sdl/). The game draws into 15-bit,
# 8-bit and 1-bit software surfaces of its own, so it needs SDL's real C
# surfaces and blitters, the same code the desktop's SDL 1.2 runs.
if(NOT EXISTS ${SDL_SOURCE_DIR}/src/video/SDL_surface.c)
  message(FATAL_ERROR "No SDL 1.2 sources in ${SDL_SOURCE_DIR}: run scripts/setup --web")
endif()
set(s ${SDL_SOURCE_DIR}/src)
file(GLOB sdl_sources
  ${s}/SDL.c ${s}/SDL_error.c ${s}/SDL_fatal.c
  ${s}/audio/SDL_audio.c ${s}/audio/SDL_audiocvt.c ${s}/audio/SDL_mixer.c ${s}/audio/SDL_wave.c
  ${s}/cdrom/SDL_cdrom.c ${s}/cdrom/dummy/*.c
  ${s}/cpuinfo/SDL_cpuinfo.c
  ${s}/events/*.c
  ${s}/file/SDL_rwops.c
  ${s}/joystick/SDL_joystick.c
  ${s}/loadso/dummy/*.c
  ${s}/stdlib/*.c
  ${s}/thread/SDL_thread.c ${s}/thread/generic/*.c
  ${s}/timer/SDL_timer.c
  ${s}/video/SDL_RLEaccel.c ${s}/video/SDL_blit.c ${s}/video/SDL_blit_0.c ${s}/video/SDL_blit_1.c
  ${s}/video/SDL_blit_A.c ${s}/video/SDL_blit_N.c ${s}/video/SDL_bmp.c ${s}/video/SDL_cursor.c
  ${s}/video/SDL_gamma.c ${s}/video/SDL_pixels.c ${s}/video/SDL_stretch.c ${s}/video/SDL_surface.c
  ${s}/video/SDL_video.c ${s}/video/SDL_yuv.c ${s}/video/SDL_yuv_sw.c)
# The generated configuration of the package's own build must not be found.
set(sdl_web_include ${CMAKE_BINARY_DIR}/sdl-include)
file(MAKE_DIRECTORY ${sdl_web_include})
file(GLOB sdl_headers ${SDL_SOURCE_DIR}/include/*.h)
foreach(h ${sdl_headers})
  get_filename_component(name ${h} NAME)
  if(NOT name STREQUAL "SDL_config.h")
    configure_file(${h} ${sdl_web_include}/${name} COPYONLY)
  endif()
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/web/sdl/SDL_config.h ${sdl_web_include}/SDL_config.h COPYONLY)
file(GLOB sdl_drivers ${CMAKE_SOURCE_DIR}/web/sdl/*.c)
add_library(sdl_web STATIC ${sdl_sources} ${sdl_drivers})
target_include_directories(sdl_web PUBLIC ${sdl_web_include})
target_include_directories(sdl_web PRIVATE ${s} ${s}/video ${s}/events ${s}/audio)
# The drivers sit beside SDL's own sources so their relative includes resolve.
set_source_files_properties(${sdl_drivers} PROPERTIES
  COMPILE_OPTIONS "-iquote;${s}/audio")
target_compile_options(sdl_web PRIVATE -O2 -w)
