# zstd's decoder for WebAssembly, compiled from Debian's source package (unpacked by
# scripts/build-web into ZSTD_SOURCE_DIR), as the page's own small module that
# unpacks the data package before the game's file system is filled.
if(NOT EXISTS ${ZSTD_SOURCE_DIR}/lib/decompress/zstd_decompress.c)
  message(FATAL_ERROR "No zstd sources in ${ZSTD_SOURCE_DIR}: run scripts/build-web")
endif()
set(z ${ZSTD_SOURCE_DIR}/lib)
add_executable(quarvel_unpack ${CMAKE_SOURCE_DIR}/web/unpack.c
  ${z}/common/entropy_common.c ${z}/common/error_private.c ${z}/common/fse_decompress.c
  ${z}/common/xxhash.c ${z}/common/zstd_common.c
  ${z}/decompress/huf_decompress.c ${z}/decompress/zstd_ddict.c
  ${z}/decompress/zstd_decompress.c ${z}/decompress/zstd_decompress_block.c)
target_include_directories(quarvel_unpack PRIVATE ${z} ${z}/common)
target_compile_definitions(quarvel_unpack PRIVATE ZSTD_DISABLE_ASM=1 ZSTD_LEGACY_SUPPORT=0 ZSTD_STRIP_ERROR_STRINGS=1)
target_compile_options(quarvel_unpack PRIVATE -O2 -w)
set_target_properties(quarvel_unpack PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site} OUTPUT_NAME unpack SUFFIX ".js")
target_link_options(quarvel_unpack PRIVATE -O2 -sMODULARIZE=1 -sEXPORT_NAME=QuarvelUnpack
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sFILESYSTEM=0
  "-sEXPORTED_FUNCTIONS=['_malloc','_free','_Unpack','_UnpackAfter','_UnpackedSize']")
