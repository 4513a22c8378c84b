/* Unpacks the page's data package, which ships compressed with zstd's long-range
   mode: the songs share most of their instruments, further apart than gzip sees. */
#include <emscripten.h>
#include <stdlib.h>

#include "zstd.h"

/* The unpacked size of a compressed frame, or 0 when it does not say. */
EMSCRIPTEN_KEEPALIVE double UnpackedSize(const void *packed, size_t length)
{
	const unsigned long long size = ZSTD_getFrameContentSize(packed, length);
	if (size == ZSTD_CONTENTSIZE_UNKNOWN || size == ZSTD_CONTENTSIZE_ERROR) return 0;
	return (double) size;
}

/* Unpacks into `out` of `capacity` bytes; the unpacked length, or -1. */
EMSCRIPTEN_KEEPALIVE double Unpack(void *out, size_t capacity, const void *packed, size_t length)
{
	ZSTD_DCtx *context = ZSTD_createDCtx();
	if (!context) return -1;
	ZSTD_DCtx_setParameter(context, ZSTD_d_windowLogMax, 27);
	const size_t n = ZSTD_decompressDCtx(context, out, capacity, packed, length);
	ZSTD_freeDCtx(context);
	return ZSTD_isError(n) ? -1 : (double) n;
}
