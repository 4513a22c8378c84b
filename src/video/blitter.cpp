// The software blitter. Every routine walks its rectangle the same way (Walk):
// the destination is tested against the destination surface's clip rectangle,
// touching edges counting as overlap, and the visible columns and rows become a
// range [x0, x1) x [y0, y1) of offsets that index every source rectangle and the
// destination rectangle alike. The inner loops then run over 16-bit words with
// row pointers computed once per row.
//
// Channels are packed three to a 32-bit word as 000000gggggg00000rrrrr00000bbbbb
// shifted apart (Spread), so a whole pixel scales by one weight with a single
// multiply: each channel has ten bits of room, and 31 x 32 = 992 fits.
#include "video/blitter.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/gworld.h"

namespace {

// Composites pixels in two stages and also tracks which board cells need copying. A routine first
// has WalkRect fill a range of offsets, then BoundSource and MaskWalk narrow it for the surfaces
// read, so the row loops need few further bounds tests. Those loops take pixels in groups where
// vector code is available and singly at the edges, and both forms of a rule must give equal
// results or seams would show. Separately, SetUpdateRect marks cells in this array, indexed by
// player, column and row, and UpdatePlayerWindow later clears the marks and copies the area around
// them.
bool update[2][kGridAcross][kGridDown];
// Set by SetUpdateRect and cleared by InitBlitter. While it is false, UpdatePlayerWindow returns
// without scanning the grid.
bool refresh[2];

// Blue stays in bits 0..4, red in bits 10..14, and green moves up to bits 21..25. The gaps above
// them take the growth when a weight is multiplied in.
constexpr uint32_t kSpreadMask = 0x03E07C1Fu;

// The word is doubled so that green can be taken from the upper copy, red and blue from the lower.
// White, 0x7FFF, becomes 0x03E07C1F; bit 15 of the pixel is dropped.
inline uint32_t Spread(uint32_t p) { return (p | (p << 16)) & kSpreadMask; }
// Masking first matters: after a weighted sum is shifted down by 5, the fraction bits of one
// channel lie just below its field and would otherwise leak into the pixel.
inline uint16_t Pack(uint32_t x) {
  x &= kSpreadMask;
  return static_cast<uint16_t>(x | (x >> 16));
}

// The pitch counts bytes and may include padding, so the row is found in bytes before the cast.
// The surface must have 2-byte pixels, which WalkRect and BoundSource check beforehand.
inline uint16_t* Row16(SDL_Surface* s, int y) {
  return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
}
// Returns the start of a mask row. MaskedRow adds the byte offset itself, because a column need
// not begin on a byte.
inline const uint8_t* Row8(SDL_Surface* s, int y) {
  return static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
}

// The visible part of a composite, as offsets into its rectangles.
struct Walk {
  // Half-open ranges, relative to the rectangles' top left corners and not to a surface. Cutting
  // an offset for one surface therefore cuts it for the others too, which keeps the pictures in
  // register.
  int x0, x1, y0, y1;
};

// The shared rectangle walk. W and H are the size rectangle's width and height.
// Besides the clip rectangle's own rule, the range never lets the destination
// rectangle be written past the clip rectangle when it is smaller than the size
// rectangle, so a mismatched pair of rectangles cannot write outside the surface.
bool WalkRect(SDL_Surface* dest, const MRect* d, int W, int H, Walk* w) {
  if (dest->format->BytesPerPixel != 2) return false;  // only ever 15-bit surfaces
  const SDL_Rect& c = dest->clip_rect;
  const int clipLeft = c.x, clipTop = c.y, clipRight = c.x + c.w, clipBottom = c.y + c.h;
  // A rectangle that only touches the clip edge passes here. With left equal to clipRight, for
  // instance, x1 becomes 0 below and the last test rejects the empty range.
  if (d->left > clipRight || d->right < clipLeft || d->top > clipBottom || d->bottom < clipTop) return false;
  // With a clip from 0 to 640 and W = 24, a destination from -5 to 19 gives x0 = 5 and x1 = 24,
  // and one from 630 to 654 gives x0 = 0 and x1 = 24 - 14 = 10.
  w->x0 = d->left < clipLeft ? clipLeft - d->left : 0;
  w->x1 = d->right > clipRight ? W - (d->right - clipRight) : W;
  w->y0 = d->top < clipTop ? clipTop - d->top : 0;
  w->y1 = d->bottom > clipBottom ? H - (d->bottom - clipBottom) : H;
  // This cap acts when the destination is narrower than W. From 630 to 645 with W = 24, the line
  // for x1 leaves 19, which would reach column 649; the cap brings it down to 10.
  if (w->x1 > clipRight - d->left) w->x1 = clipRight - d->left;
  if (w->y1 > clipBottom - d->top) w->y1 = clipBottom - d->top;
  // Callers rely on true meaning at least one row and one column; SurfaceBlitBlendOver divides by
  // both counts.
  return w->x1 > w->x0 && w->y1 > w->y0;
}

// Keeps a source's reads inside its surface. Callers keep their source
// rectangles inside; this only stops a wrong one from reading past the pixels.
bool BoundSource(Walk* w, SDL_Surface* s, int left, int top) {
  // The range is only ever narrowed here, so calls for several sources can follow one another in
  // any order and leave the part common to all. It must already have been filled by WalkRect.
  if (s->format->BytesPerPixel != 2) return false;
  if (left + w->x0 < 0) w->x0 = -left;
  if (left + w->x1 > s->w) w->x1 = s->w - left;
  if (top + w->y0 < 0) w->y0 = -top;
  if (top + w->y1 > s->h) w->y1 = s->h - top;
  return w->x1 > w->x0 && w->y1 > w->y0;
}

// Masks are addressed in whole bytes from the rectangle's left edge, so the bit
// of offset x is bit x of the row counted from byte left / 8.
inline int MaskBase(const MRect* m) { return (m->left >> 3) << 3; }

// Does for a 1-bit mask what BoundSource does for pixels, but measures columns from MaskBase,
// because that is where MaskedRow starts counting bits.
inline bool MaskWalk(Walk* w, SDL_Surface* mask, const MRect* m) {
  if (mask->format->BitsPerPixel != 1) return false;
  const int left = MaskBase(m), top = m->top;
  if (left + w->x0 < 0) w->x0 = -left;
  if (left + w->x1 > mask->w) w->x1 = mask->w - left;
  if (top + w->y0 < 0) w->y0 = -top;
  if (top + w->y1 > mask->h) w->y1 = mask->h - top;
  return w->x1 > w->x0 && w->y1 > w->y0;
}

// Walks one row of a masked composite from offset x0 to x1. Pixels before the
// first whole mask byte and after the last one go one at a time through one(x);
// every whole byte in between that has any bit set goes to eight(x, byte), eight
// pixels at once (the leftmost pixel is the byte's top bit).
template <typename One, typename Eight>
inline void MaskedRow(const uint8_t* maskRow, int base, int x0, int x1, One one, Eight eight) {
  // For base 0, x0 = 5 and x1 = 30, offsets 5, 6 and 7 go singly, 8 and 16 start whole bytes, and
  // 24 to 29 go singly again, since a group at 24 would run past x1.
  int x = x0;
  auto bitSet = [&](int at) { return (maskRow[(base + at) >> 3] & (0x80 >> ((base + at) & 7))) != 0; };
  // Leaves x on a byte boundary, or at x1 if the range ends sooner. The byte loop depends on this,
  // as it reads one mask byte for eight offsets.
  for (; x < x1 && ((base + x) & 7); x++)
    if (bitSet(x)) one(x);
  for (; x + 8 <= x1; x += 8) {
    const unsigned byte = maskRow[(base + x) >> 3];
    // Empty bytes are skipped without touching the pixels. The callback may therefore take the
    // byte to be nonzero, but must still test for a partly set one.
    if (byte) eight(x, byte);
  }
  for (; x < x1; x++)
    if (bitSet(x)) one(x);
}

// Channels of a pixel, each 0..31.
inline uint32_t Red(uint32_t p) { return (p >> 10) & 31; }
inline uint32_t Green(uint32_t p) { return (p >> 5) & 31; }
inline uint32_t Blue(uint32_t p) { return p & 31; }
// The masks keep an oversized value from spilling into the neighbouring channel; it wraps within
// its five bits instead of saturating.
inline uint16_t Join(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>(((r & 31) << 10) | ((g & 31) << 5) | (b & 31));
}

// ---- The per-pixel rules, one pixel at a time ----------------------------------------

inline uint16_t TintPixel(uint32_t p, uint32_t keep, uint32_t add) { return Pack((Spread(p) * keep + add) >> 5); }

// The weights add up to 31 but the shift divides by 32, so the formula alone would turn full white
// into (31 x 31) >> 5 = 30. The two early returns keep fully white and fully black alpha exact; in
// between, results come out slightly dark.
inline uint16_t AlphaPixel(uint32_t white, uint32_t black, uint32_t a) {
  if (a == 0x7FFF) return static_cast<uint16_t>(white);
  if (a == 0) return static_cast<uint16_t>(black);
  const uint32_t ar = Red(a), ag = Green(a), ab = Blue(a);
  return Join((Red(black) * (31 - ar) + Red(white) * ar) >> 5, (Green(black) * (31 - ag) + Green(white) * ag) >> 5,
              (Blue(black) * (31 - ab) + Blue(white) * ab) >> 5);
}

// The overlay's share per channel is alpha x w / 32, so alpha 20 with w = 16 gives 10. As in
// AlphaPixel, the ends are copied exactly. With w = 31 even white alpha gives only 30, so the
// exact overlay needs w = 32.
inline uint16_t DualAlphaPixel(uint32_t back, uint32_t overlay, uint32_t a, uint32_t w) {
  const uint32_t sr = (Red(a) * w) >> 5, sg = (Green(a) * w) >> 5, sb = (Blue(a) * w) >> 5;
  if ((sr | sg | sb) == 0) return static_cast<uint16_t>(back);
  if (sr == 31 && sg == 31 && sb == 31) return static_cast<uint16_t>(overlay);
  return Join((Red(overlay) * sr + Red(back) * (31 - sr)) >> 5, (Green(overlay) * sg + Green(back) * (31 - sg)) >> 5,
              (Blue(overlay) * sb + Blue(back) * (31 - sb)) >> 5);
}

#if defined(__SSE2__)
// ---- The same rules eight pixels at a time -------------------------------------------

inline __m128i Load8(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store8(uint16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// Works bit by bit, so m must hold lanes of all ones or all zeros; a lane with mixed bits would
// splice two pixels together.
inline __m128i Select8(__m128i m, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(m, yes), _mm_andnot_si128(m, no));
}
// All-ones lanes where the mask byte's bit is set; lane 0 is the top bit.
inline __m128i LaneMask(unsigned byte) {
  // The intrinsic lists the highest lane first, so 0x80 lands in lane 0, the leftmost pixel. A
  // byte of 0xA0 selects lanes 0 and 2.
  const __m128i bits = _mm_set_epi16(0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80);
  return _mm_cmpeq_epi16(_mm_and_si128(_mm_set1_epi16(static_cast<short>(byte)), bits), bits);
}
inline __m128i Red8(__m128i p) { return _mm_and_si128(_mm_srli_epi16(p, 10), _mm_set1_epi16(31)); }
inline __m128i Green8(__m128i p) { return _mm_and_si128(_mm_srli_epi16(p, 5), _mm_set1_epi16(31)); }
inline __m128i Blue8(__m128i p) { return _mm_and_si128(p, _mm_set1_epi16(31)); }
inline __m128i Join8(__m128i r, __m128i g, __m128i b) {
  const __m128i k31 = _mm_set1_epi16(31);
  return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(r, k31), 10), _mm_slli_epi16(_mm_and_si128(g, k31), 5)),
                      _mm_and_si128(b, k31));
}
// (a x wa + b x wb) >> 5 per lane.
inline __m128i Mix8(__m128i a, __m128i wa, __m128i b, __m128i wb) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, wa), _mm_mullo_epi16(b, wb)), 5);
}

// TintPixel's rule with a 16-bit lane for each channel value, so no spreading is needed. The
// colour's share is worked out once in the constructor and reused for the whole call; keepWeight
// and w must add up to 32 to match the scalar rule.
struct Tint8 {
  __m128i keep, addR, addG, addB;
  Tint8(int keepWeight, int r, int g, int b, int w)
      : keep(_mm_set1_epi16(static_cast<short>(keepWeight))),
        addR(_mm_set1_epi16(static_cast<short>(r * w))),
        addG(_mm_set1_epi16(static_cast<short>(g * w))),
        addB(_mm_set1_epi16(static_cast<short>(b * w))) {}
  __m128i operator()(__m128i p) const {
    return Join8(_mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(Red8(p), keep), addR), 5),
                 _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(Green8(p), keep), addG), 5),
                 _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(Blue8(p), keep), addB), 5));
  }
};

// Lanes cannot return early as AlphaPixel does, so the blend is computed for all eight and the
// exact white and black cases are then laid over it.
inline __m128i Alpha8(__m128i white, __m128i black, __m128i a) {
  const __m128i k31 = _mm_set1_epi16(31);
  const __m128i ar = Red8(a), ag = Green8(a), ab = Blue8(a);
  __m128i out = Join8(Mix8(Red8(black), _mm_sub_epi16(k31, ar), Red8(white), ar),
                      Mix8(Green8(black), _mm_sub_epi16(k31, ag), Green8(white), ag),
                      Mix8(Blue8(black), _mm_sub_epi16(k31, ab), Blue8(white), ab));
  out = Select8(_mm_cmpeq_epi16(a, _mm_set1_epi16(0x7FFF)), white, out);
  return Select8(_mm_cmpeq_epi16(a, _mm_setzero_si128()), black, out);
}

// Matches DualAlphaPixel lane for lane. The masks none and full cannot both hold in a lane, so the
// order of the two selections does not change the result.
inline __m128i DualAlpha8(__m128i back, __m128i overlay, __m128i a, __m128i w) {
  const __m128i k31 = _mm_set1_epi16(31);
  const __m128i sr = _mm_srli_epi16(_mm_mullo_epi16(Red8(a), w), 5);
  const __m128i sg = _mm_srli_epi16(_mm_mullo_epi16(Green8(a), w), 5);
  const __m128i sb = _mm_srli_epi16(_mm_mullo_epi16(Blue8(a), w), 5);
  __m128i out = Join8(Mix8(Red8(overlay), sr, Red8(back), _mm_sub_epi16(k31, sr)),
                      Mix8(Green8(overlay), sg, Green8(back), _mm_sub_epi16(k31, sg)),
                      Mix8(Blue8(overlay), sb, Blue8(back), _mm_sub_epi16(k31, sb)));
  const __m128i none = _mm_cmpeq_epi16(_mm_or_si128(_mm_or_si128(sr, sg), sb), _mm_setzero_si128());
  const __m128i full = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi16(sr, k31), _mm_cmpeq_epi16(sg, k31)),
                                     _mm_cmpeq_epi16(sb, k31));
  out = Select8(full, overlay, out);
  return Select8(none, back, out);
}
#endif

#if defined(__x86_64__)
// ---- The alpha rule sixteen pixels at a time, where the processor has AVX2 ----------

#define QUARVEL_AVX2 __attribute__((target("avx2")))
// The target attribute lets this compile in a build for plain x86-64. It and its callers may run
// only after kHasAVX2 has been tested.
QUARVEL_AVX2 inline __m256i Mix16(__m256i a, __m256i wa, __m256i b, __m256i wb) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, wa), _mm256_mullo_epi16(b, wb)), 5);
}
// The same steps as Alpha8. The blend instruction chooses by the top bit of each byte, which works
// for whole pixels because the comparisons fill a lane with ones or zeros.
QUARVEL_AVX2 inline __m256i Alpha16(__m256i white, __m256i black, __m256i a) {
  const __m256i k31 = _mm256_set1_epi16(31);
  const __m256i ar = _mm256_and_si256(_mm256_srli_epi16(a, 10), k31), ag = _mm256_and_si256(_mm256_srli_epi16(a, 5), k31),
                ab = _mm256_and_si256(a, k31);
  const __m256i r = Mix16(_mm256_and_si256(_mm256_srli_epi16(black, 10), k31), _mm256_sub_epi16(k31, ar),
                          _mm256_and_si256(_mm256_srli_epi16(white, 10), k31), ar);
  const __m256i g = Mix16(_mm256_and_si256(_mm256_srli_epi16(black, 5), k31), _mm256_sub_epi16(k31, ag),
                          _mm256_and_si256(_mm256_srli_epi16(white, 5), k31), ag);
  const __m256i b =
      Mix16(_mm256_and_si256(black, k31), _mm256_sub_epi16(k31, ab), _mm256_and_si256(white, k31), ab);
  __m256i out = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(r, k31), 10),
                                                _mm256_slli_epi16(_mm256_and_si256(g, k31), 5)),
                                _mm256_and_si256(b, k31));
  out = _mm256_blendv_epi8(out, white, _mm256_cmpeq_epi16(a, _mm256_set1_epi16(0x7FFF)));
  return _mm256_blendv_epi8(out, black, _mm256_cmpeq_epi16(a, _mm256_setzero_si256()));
}
// One row of SurfaceBlitAlpha from x up to the last whole sixteen; returns where it stopped.
QUARVEL_AVX2 int AlphaRowAVX2(const uint16_t* ws, const uint16_t* bs, const uint16_t* as, uint16_t* d, int x,
                              int x1) {
  // With fewer than sixteen pixels left, x comes back unchanged and the caller's narrower loops
  // finish the row.
  for (; x + 16 <= x1; x += 16) {
    const __m256i white = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ws + x));
    const __m256i black = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bs + x));
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(as + x));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), Alpha16(white, black, a));
  }
  return x;
}
// Asked of the processor once, at program start, so the row loop tests only a constant. Without
// AVX2 those instructions would stop the program.
const bool kHasAVX2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

// ---- Compositing -------------------------------------------------------------------

void SurfaceBlitMask(SDL_Surface* object, SDL_Surface* mask, SDL_Surface* dest, const MRect* objectRect,
                     const MRect* maskRect, const MRect* destRect) {
  Walk w;
  // WalkRect has to come first because it fills w; the calls after it only shrink it. Any failure
  // means nothing is visible or a format does not fit, and the destination stays untouched.
  if (!WalkRect(dest, destRect, objectRect->right - objectRect->left, objectRect->bottom - objectRect->top, &w))
    return;
  if (!BoundSource(&w, object, objectRect->left, objectRect->top) || !MaskWalk(&w, mask, maskRect)) return;
  const int base = MaskBase(maskRect);
  for (int y = w.y0; y < w.y1; y++) {
    // Both pointers are moved to their rectangle's left edge, so a single offset x addresses
    // source and destination alike.
    const uint16_t* s = Row16(object, objectRect->top + y) + objectRect->left;
    uint16_t* d = Row16(dest, destRect->top + y) + destRect->left;
    MaskedRow(
        Row8(mask, maskRect->top + y), base, w.x0, w.x1, [&](int x) { d[x] = s[x]; },
        [&](int x, unsigned byte) {
#if defined(__SSE2__)
          // A full byte needs no read of the destination. Otherwise all eight pixels are stored,
          // those with clear bits getting back the value just loaded.
          if (byte == 0xFF)
            Store8(d + x, Load8(s + x));
          else
            Store8(d + x, Select8(LaneMask(byte), Load8(s + x), Load8(d + x)));
#else
          for (int i = 0; i < 8; i++)
            if (byte & (0x80 >> i)) d[x + i] = s[x + i];
#endif
        });
  }
}

// The same rectangle serves picture and mask, so blobSurface and maskSurface must share one
// layout. The target is whichever surface is current at the time of the call.
void SurfaceBlitBlob(const MRect* srcRect, const MRect* destRect) {
  SurfaceBlitMask(blobSurface, maskSurface, SDLU_GetCurrentSurface(), srcRect, srcRect, destRect);
}

// Reads and writes the destination in place, so a second call tints further. Pure red with w = 16
// over white keeps red at 31 and brings green and blue to (31 x 16) >> 5 = 15.
void SurfaceBlitColor(SDL_Surface* mask, SDL_Surface* dest, const MRect* maskRect, const MRect* destRect, int r,
                      int g, int b, int w) {
  Walk k;
  if (!WalkRect(dest, destRect, maskRect->right - maskRect->left, maskRect->bottom - maskRect->top, &k)) return;
  if (!MaskWalk(&k, mask, maskRect)) return;
  const uint32_t keep = static_cast<uint32_t>(32 - w);
  // Channels must lie in 0..31 and w in 0..32. A larger channel would run into its neighbour while
  // the 15-bit word is built, before Spread can separate them.
  const uint32_t add = Spread(static_cast<uint32_t>((r << 10) | (g << 5) | b)) * static_cast<uint32_t>(w);
#if defined(__SSE2__)
  const Tint8 tint(32 - w, r, g, b, w);
#endif
  const int base = MaskBase(maskRect);
  for (int y = k.y0; y < k.y1; y++) {
    uint16_t* d = Row16(dest, destRect->top + y) + destRect->left;
    MaskedRow(
        Row8(mask, maskRect->top + y), base, k.x0, k.x1, [&](int x) { d[x] = TintPixel(d[x], keep, add); },
        [&](int x, unsigned byte) {
#if defined(__SSE2__)
          const __m128i old = Load8(d + x);
          Store8(d + x, byte == 0xFF ? tint(old) : Select8(LaneMask(byte), tint(old), old));
#else
          for (int i = 0; i < 8; i++)
            if (byte & (0x80 >> i)) d[x + i] = TintPixel(d[x + i], keep, add);
#endif
        });
  }
}

void SurfaceBlitAlpha(SDL_Surface* whiteSide, SDL_Surface* blackSide, SDL_Surface* alpha, SDL_Surface* dest,
                      const MRect* whiteRect, const MRect* blackRect, const MRect* alphaRect,
                      const MRect* destRect) {
  Walk w;
  if (!WalkRect(dest, destRect, blackRect->right - blackRect->left, blackRect->bottom - blackRect->top, &w))
    return;
  // All three sources cut the same range, so a pixel is drawn only where both pictures and the
  // alpha have one.
  if (!BoundSource(&w, whiteSide, whiteRect->left, whiteRect->top) ||
      !BoundSource(&w, blackSide, blackRect->left, blackRect->top) ||
      !BoundSource(&w, alpha, alphaRect->left, alphaRect->top))
    return;
  for (int y = w.y0; y < w.y1; y++) {
    const uint16_t* ws = Row16(whiteSide, whiteRect->top + y) + whiteRect->left;
    const uint16_t* bs = Row16(blackSide, blackRect->top + y) + blackRect->left;
    const uint16_t* as = Row16(alpha, alphaRect->top + y) + alphaRect->left;
    uint16_t* d = Row16(dest, destRect->top + y) + destRect->left;
    int x = w.x0;
#if defined(__x86_64__)
    // The three loops share x, each taking up where the last one stopped. A row of 29 pixels goes
    // as 16, then 8, then 5 single ones.
    if (kHasAVX2) x = AlphaRowAVX2(ws, bs, as, d, x, w.x1);
#endif
#if defined(__SSE2__)
    for (; x + 8 <= w.x1; x += 8) Store8(d + x, Alpha8(Load8(ws + x), Load8(bs + x), Load8(as + x)));
#endif
    for (; x < w.x1; x++) d[x] = AlphaPixel(ws[x], bs[x], as[x]);
  }
}

void SurfaceBlitWeightedDualAlpha(SDL_Surface* back, SDL_Surface* overlay, SDL_Surface* mask, SDL_Surface* alpha,
                                  SDL_Surface* dest, const MRect* backRect, const MRect* overlayRect,
                                  const MRect* maskRect, const MRect* alphaRect, const MRect* destRect, int w) {
  Walk k;
  if (!WalkRect(dest, destRect, overlayRect->right - overlayRect->left, overlayRect->bottom - overlayRect->top,
                &k))
    return;
  // Where the mask is clear the destination keeps its own pixel, not the one from back. Where the
  // mask is set but the weighted alpha is zero, back is copied.
  if (!BoundSource(&k, back, backRect->left, backRect->top) ||
      !BoundSource(&k, overlay, overlayRect->left, overlayRect->top) || !MaskWalk(&k, mask, maskRect) ||
      !BoundSource(&k, alpha, alphaRect->left, alphaRect->top))
    return;
  const int base = MaskBase(maskRect);
  const uint32_t weight = static_cast<uint32_t>(w);
#if defined(__SSE2__)
  const __m128i weight8 = _mm_set1_epi16(static_cast<short>(w));
#endif
  for (int y = k.y0; y < k.y1; y++) {
    const uint16_t* bs = Row16(back, backRect->top + y) + backRect->left;
    const uint16_t* os = Row16(overlay, overlayRect->top + y) + overlayRect->left;
    const uint16_t* as = Row16(alpha, alphaRect->top + y) + alphaRect->left;
    uint16_t* d = Row16(dest, destRect->top + y) + destRect->left;
    MaskedRow(
        Row8(mask, maskRect->top + y), base, k.x0, k.x1,
        [&](int x) { d[x] = DualAlphaPixel(bs[x], os[x], as[x], weight); },
        [&](int x, unsigned byte) {
#if defined(__SSE2__)
          const __m128i out = DualAlpha8(Load8(bs + x), Load8(os + x), Load8(as + x), weight8);
          Store8(d + x, byte == 0xFF ? out : Select8(LaneMask(byte), out, Load8(d + x)));
#else
          for (int i = 0; i < 8; i++)
            if (byte & (0x80 >> i)) d[x + i] = DualAlphaPixel(bs[x + i], os[x + i], as[x + i], weight);
#endif
        });
  }
}

void SurfaceBlitColorOver(SDL_Surface* src, SDL_Surface* dest, const MRect* srcRect, const MRect* destRect, int r,
                          int g, int b, int w) {
  Walk k;
  // The size is the destination's, so only the left and top of srcRect are used.
  if (!WalkRect(dest, destRect, destRect->right - destRect->left, destRect->bottom - destRect->top, &k)) return;
  if (!BoundSource(&k, src, srcRect->left, srcRect->top)) return;
  const uint32_t keep = static_cast<uint32_t>(32 - w);
  const uint32_t add = Spread(static_cast<uint32_t>((r << 10) | (g << 5) | b)) * static_cast<uint32_t>(w);
#if defined(__SSE2__)
  const Tint8 tint(32 - w, r, g, b, w);
#endif
  for (int y = k.y0; y < k.y1; y++) {
    const uint16_t* s = Row16(src, srcRect->top + y) + srcRect->left;
    uint16_t* d = Row16(dest, destRect->top + y) + destRect->left;
    int x = k.x0;
#if defined(__SSE2__)
    for (; x + 8 <= k.x1; x += 8) Store8(d + x, tint(Load8(s + x)));
#endif
    for (; x < k.x1; x++) d[x] = TintPixel(s[x], keep, add);
  }
}

void SurfaceBlitBlendOver(SDL_Surface* src, SDL_Surface* dest, const MRect* srcRect, const MRect* destRect, int r1,
                          int g1, int b1, int r2, int g2, int b2, int r3, int g3, int b3, int r4, int g4, int b4,
                          int w) {
  Walk k;
  if (!WalkRect(dest, destRect, destRect->right - destRect->left, destRect->bottom - destRect->top, &k)) return;
  // Both counts are at least 1 once WalkRect has returned true, which the divisions below depend
  // on. Being counts of visible pixels, they squeeze the whole gradient into what the clip leaves.
  const int cols = k.x1 - k.x0, rows = k.y1 - k.y0;
  // The gradient spans what is drawn; reads stay inside the source.
  Walk bounded = k;
  if (!BoundSource(&bounded, src, srcRect->left, srcRect->top)) return;

  // One colour level at weight w, with 16 fraction bits. The largest sum, 31 x 32 x 65536, is
  // about 65 million and fits an int; the shift by 21 later removes the fraction and divides by
  // 32.
  const int S = w * 65536;
  int left[3] = {r1 * S, g1 * S, b1 * S};
  int right[3] = {r2 * S, g2 * S, b2 * S};
  // Each edge moves from its top colour toward its bottom one in as many steps as there are rows,
  // so the last row stops one step short of the bottom colour.
  const int dL[3] = {(r3 * S - left[0]) / rows, (g3 * S - left[1]) / rows, (b3 * S - left[2]) / rows};
  const int dR[3] = {(r4 * S - right[0]) / rows, (g4 * S - right[1]) / rows, (b4 * S - right[2]) / rows};
  const int keep = (32 - w) * 65536;
  const int pairs = cols / 2;
  const bool odd = (cols & 1) != 0;
#if defined(__SSE2__)
  // The vector loop does not test columns against the source, so it may run only when BoundSource
  // removed none.
  const bool wholeRow = bounded.x0 == k.x0 && bounded.x1 == k.x1;
#endif

  for (int i = k.y0; i < k.y1; i++) {
    int step[3], even[3], second[3];
    for (int c = 0; c < 3; c++) {
      // The step covers a pair of columns, hence the factor of 2. Both pixels of a pair have their
      // own accumulator, and both advance by this amount.
      step[c] = 2 * (right[c] - left[c]) / cols;
      // Half a level less on alternate pixels makes the dither. With w = 32, a level of 10.25
      // yields 10 and 9 side by side, while 10.75 yields 10 for both.
      int lowered = left[c] - S / 2;
      if (lowered < 0) lowered = 0;
      // The lowered value changes places with the plain one from row to row, which turns the
      // pattern into a checkerboard instead of vertical stripes.
      even[c] = (i & 1) ? left[c] : lowered;
      second[c] = (i & 1) ? lowered : left[c];
    }
    if (i >= bounded.y0 && i < bounded.y1) {
      const uint16_t* s = Row16(src, srcRect->top + i) + srcRect->left;
      uint16_t* d = Row16(dest, destRect->top + i) + destRect->left;
      auto shade = [&](int x, const int* a) {
        const uint32_t p = s[x];
        const int pc[3] = {static_cast<int>(p >> 10), static_cast<int>((p >> 5) & 31), static_cast<int>(p & 31)};
        int out[3];
        // An accumulator that was lowered and then fades toward a dark right edge can fall below
        // zero, and counts as zero here.
        for (int c = 0; c < 3; c++) out[c] = (pc[c] * keep + (a[c] < 0 ? 0 : a[c])) >> 21;
        d[x] = static_cast<uint16_t>((out[0] << 10) | (out[1] << 5) | out[2]);
      };
      int x = k.x0;
      int p = 0;
#if defined(__SSE2__)
      // Two pairs at a time: the lanes hold the accumulators E, O, E + step, O + step.
      if (wholeRow) {
        __m128i acc[3], advance[3];
        for (int c = 0; c < 3; c++) {
          acc[c] = _mm_setr_epi32(even[c], second[c], even[c] + step[c], second[c] + step[c]);
          // A pass of the loop covers two pairs, so the lanes move on by two steps.
          advance[c] = _mm_set1_epi32(2 * step[c]);
        }
        const __m128i keep8 = _mm_set1_epi32(32 - w), k31 = _mm_set1_epi32(31);
        for (; p + 2 <= pairs; p += 2, x += 4) {
          const __m128i px = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + x)), _mm_setzero_si128());
          const __m128i channel[3] = {_mm_and_si128(_mm_srli_epi32(px, 10), k31), _mm_and_si128(_mm_srli_epi32(px, 5), k31),
                                      _mm_and_si128(px, k31)};
          __m128i out[3];
          for (int c = 0; c < 3; c++) {
            // The 16-bit multiply suffices in these 32-bit lanes, as the product is at most 992
            // and the upper halves are zero. Shifting it by 16 then matches the scalar keep, which
            // carries the 65536 already.
            const __m128i source = _mm_slli_epi32(_mm_mullo_epi16(channel[c], keep8), 16);
            const __m128i a = _mm_andnot_si128(_mm_srai_epi32(acc[c], 31), acc[c]);  // below 0 counts as 0
            out[c] = _mm_srli_epi32(_mm_add_epi32(source, a), 21);
            acc[c] = _mm_add_epi32(acc[c], advance[c]);
          }
          const __m128i joined =
              _mm_or_si128(_mm_or_si128(_mm_slli_epi32(out[0], 10), _mm_slli_epi32(out[1], 5)), out[2]);
          // The pack saturates at 32767, which a 15-bit pixel cannot exceed. Only the lower half
          // is stored, four pixels.
          _mm_storel_epi64(reinterpret_cast<__m128i*>(d + x), _mm_packs_epi32(joined, joined));
        }
        // Lanes 0 and 1 now hold the values of the next pair. The scalar loop goes on from them
        // for the one pair that may remain.
        for (int c = 0; c < 3; c++) {
          even[c] = _mm_cvtsi128_si32(acc[c]);
          second[c] = _mm_cvtsi128_si32(_mm_srli_si128(acc[c], 4));
        }
      }
#endif
      for (; p < pairs; p++, x += 2) {
        // A pixel outside the source is skipped, but its accumulator still advances, so the
        // colours of later pixels do not shift.
        if (x >= bounded.x0 && x < bounded.x1) shade(x, even);
        for (int c = 0; c < 3; c++) even[c] += step[c];
        if (x + 1 >= bounded.x0 && x + 1 < bounded.x1) shade(x + 1, second);
        for (int c = 0; c < 3; c++) second[c] += step[c];
      }
      // An odd width leaves one column without a partner; it takes the first value of what would
      // have been the next pair.
      if (odd && x >= bounded.x0 && x < bounded.x1) shade(x, even);
    }
    // Done for rows outside the source as well, so the gradient keeps its place when the first
    // rows are skipped.
    for (int c = 0; c < 3; c++) {
      left[c] += dL[c];
      right[c] += dR[c];
    }
  }
}

// ---- Dirty cells -------------------------------------------------------------------

MRect playerWindowRect[2];
bool playerWindowVisible[2] = {true, true};
// While this is null, UpdatePlayerWindow treats both boards as played.
bool (*boardIsPlayedHook)(int player) = nullptr;

// Drops all pending marks, so nothing is copied until SetUpdateRect is called again. Window
// positions, visibility and the hook are left as they are.
void InitBlitter() {
  std::memset(update, 0, sizeof update);
  std::memset(refresh, 0, sizeof refresh);
}

static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

void SetUpdateRect(int player, const MRect* r) {
  // Left and top round down, right and bottom round up and are exclusive. With 24-pixel cells, a
  // span from 30 to 50 gives 1 and (50 + 23) / 24 = 3, marking columns 1 and 2, while a right edge
  // of 48 marks column 1 alone. Clamping keeps the indexes inside the grid.
  const int x1 = Clamp(r->left / kBlobHorizSize, 0, kGridAcross - 1);
  const int x2 = Clamp((r->right + kBlobHorizSize - 1) / kBlobHorizSize, 0, kGridAcross);
  const int y1 = Clamp(r->top / kBlobVertSize, 0, kGridDown - 1);
  const int y2 = Clamp((r->bottom + kBlobVertSize - 1) / kBlobVertSize, 0, kGridDown);
  for (int x = x1; x < x2; x++)
    for (int y = y1; y < y2; y++) update[player][x][y] = true;
  refresh[player] = true;
}

void UpdatePlayerWindow(int player) {
  // Returning before the scan keeps the marks, so changes made while a board is hidden are copied
  // once it shows again.
  if ((boardIsPlayedHook && !boardIsPlayedHook(player)) || !playerWindowVisible[player] || !refresh[player]) return;
  bool any = false;
  MRect bounds = {0, 0, 0, 0};
  for (int x = 0; x < kGridAcross; x++) {
    // Row 0 is hidden above the window, so its marks are neither copied nor cleared here.
    for (int y = 1; y < kGridDown; y++) {
      if (!update[player][x][y]) continue;
      update[player][x][y] = false;
      // MRect is filled in the order top, left, bottom, right, so the row comes before the column.
      const MRect cell = {static_cast<short>(y * kBlobVertSize), static_cast<short>(x * kBlobHorizSize),
                          static_cast<short>((y + 1) * kBlobVertSize), static_cast<short>((x + 1) * kBlobHorizSize)};
      if (any) {
        UnionMRect(&bounds, &cell, &bounds);
      } else {
        // The first cell replaces the zero rectangle, which would otherwise enter the union and
        // could stretch it to the corner of the board.
        bounds = cell;
        any = true;
      }
    }
  }
  if (!any) return;
  MRect to = bounds;
  // Taking off one cell height makes up for the hidden row: with the window's top at 100, row 1
  // starts at 24 on the board and lands at 24 + 100 - 24 = 100.
  OffsetMRect(&to, playerWindowRect[player].left, playerWindowRect[player].top - kBlobVertSize);
  SDL_Rect from, dest;
  SDLU_MRectToSDLRect(&bounds, &from);
  SDLU_MRectToSDLRect(&to, &dest);
  // One copy covers the whole bounding rectangle, unmarked cells included. Two marks in opposite
  // corners therefore copy nearly the full board.
  SDLU_BlitFrontSurface(playerSpriteSurface[player], &from, &dest);
}
