/* Unpacks the page's data packs, which ship compressed with zstd's long-range mode:
   the songs share most of their instruments, further apart than gzip sees. */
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

/* Unpacks into `out` of `capacity` bytes, the frame made against `prefix` (its first
   `prefixLength` bytes, or none); the unpacked length, or -1. A pack's songs are
   packed against the songs of the packs before it, whose instruments they share. */
static double UnpackWith(void *out, size_t capacity, const void *packed, size_t length, const void *prefix,
                         size_t prefixLength)
{
	ZSTD_DCtx *context = ZSTD_createDCtx();
	if (!context) return -1;
	ZSTD_DCtx_setParameter(context, ZSTD_d_windowLogMax, 27);
	if (prefix && prefixLength > 0 && ZSTD_isError(ZSTD_DCtx_refPrefix(context, prefix, prefixLength))) {
		ZSTD_freeDCtx(context);
		return -1;
	}
	const size_t n = ZSTD_decompressDCtx(context, out, capacity, packed, length);
	ZSTD_freeDCtx(context);
	return ZSTD_isError(n) ? -1 : (double) n;
}

EMSCRIPTEN_KEEPALIVE double Unpack(void *out, size_t capacity, const void *packed, size_t length)
{
	return UnpackWith(out, capacity, packed, length, NULL, 0);
}

EMSCRIPTEN_KEEPALIVE double UnpackAfter(void *out, size_t capacity, const void *packed, size_t length,
                                        const void *prefix, size_t prefixLength)
{
	return UnpackWith(out, capacity, packed, length, prefix, prefixLength);
}
