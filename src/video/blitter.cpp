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

#include "foundation/main.h"
#include "video/SDLU.h"
#include "video/gworld.h"

namespace {

bool update[2][kGridAcross][kGridDown];
bool refresh[2];

constexpr uint32_t kSpreadMask = 0x03E07C1Fu;

inline uint32_t Spread(uint32_t p) { return (p | (p << 16)) & kSpreadMask; }
inline uint16_t Pack(uint32_t x) {
  x &= kSpreadMask;
  return static_cast<uint16_t>(x | (x >> 16));
}

inline uint16_t* Row16(SDL_Surface* s, int y) {
  return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
}
inline const uint8_t* Row8(SDL_Surface* s, int y) {
  return static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
}

// The visible part of a composite, as offsets into its rectangles.
struct Walk {
  int x0, x1, y0, y1;
};

// The shared rectangle walk. W and H are the size rectangle's width and height.
// Besides the clip rectangle's own rule, the range never lets the destination
// rectangle be written past the clip rectangle when it is smaller than the size
// rectangle, so a mismatched pair of rectangles cannot write outside the surface.
bool WalkRect(SDL_Surface* dest, const MRect* d, int W, int H, Walk* w) {
  const SDL_Rect& c = dest->clip_rect;
  const int clipLeft = c.x, clipTop = c.y, clipRight = c.x + c.w, clipBottom = c.y + c.h;
  if (d->left > clipRight || d->right < clipLeft || d->top > clipBottom || d->bottom < clipTop) return false;
  w->x0 = d->left < clipLeft ? clipLeft - d->left : 0;
  w->x1 = d->right > clipRight ? W - (d->right - clipRight) : W;
  w->y0 = d->top < clipTop ? clipTop - d->top : 0;
  w->y1 = d->bottom > clipBottom ? H - (d->bottom - clipBottom) : H;
  if (w->x1 > clipRight - d->left) w->x1 = clipRight - d->left;
  if (w->y1 > clipBottom - d->top) w->y1 = clipBottom - d->top;
  return w->x1 > w->x0 && w->y1 > w->y0;
}

// Keeps a source's reads inside its surface. Callers keep their source
// rectangles inside; this only stops a wrong one from reading past the pixels.
bool BoundSource(Walk* w, SDL_Surface* s, int left, int top) {
  if (left + w->x0 < 0) w->x0 = -left;
  if (left + w->x1 > s->w) w->x1 = s->w - left;
  if (top + w->y0 < 0) w->y0 = -top;
  if (top + w->y1 > s->h) w->y1 = s->h - top;
  return w->x1 > w->x0 && w->y1 > w->y0;
}

// Masks are addressed in whole bytes from the rectangle's left edge, so the bit
// of offset x is bit x of the row counted from byte left / 8.
inline int MaskBase(const MRect* m) { return (m->left >> 3) << 3; }

// Calls draw(x, n) for every run of n set mask bits starting at offset x of the
// walk's columns, reading the mask a byte at a time: empty bytes are skipped,
// full bytes become one run of eight.
template <typename Draw>
inline void ForMaskRuns(const uint8_t* maskRow, int bit, int x0, int x1, Draw draw) {
  int x = x0;
  int runStart = -1;
  while (x < x1) {
    const int b = bit & 7;
    const int take = (8 - b) < (x1 - x) ? (8 - b) : (x1 - x);
    uint8_t byte = static_cast<uint8_t>(maskRow[bit >> 3] << b);
    if (take < 8) byte &= static_cast<uint8_t>(0xFF00 >> take);
    if (byte == 0) {
      if (runStart >= 0) {
        draw(runStart, x - runStart);
        runStart = -1;
      }
    } else if (byte == 0xFF) {
      if (runStart < 0) runStart = x;
    } else {
      for (int i = 0; i < take; i++, byte = static_cast<uint8_t>(byte << 1)) {
        if (byte & 0x80) {
          if (runStart < 0) runStart = x + i;
        } else if (runStart >= 0) {
          draw(runStart, x + i - runStart);
          runStart = -1;
        }
      }
    }
    x += take;
    bit += take;
  }
  if (runStart >= 0) draw(runStart, x1 - runStart);
}

inline bool MaskWalk(Walk* w, SDL_Surface* mask, const MRect* m) {
  return BoundSource(w, mask, MaskBase(m), m->top);
}

}  // namespace

// ---- Compositing -------------------------------------------------------------------

void SurfaceBlitMask(SDL_Surface* object, SDL_Surface* mask, SDL_Surface* dest, const MRect* objectRect,
                     const MRect* maskRect, const MRect* destRect) {
  Walk w;
  if (!WalkRect(dest, destRect, objectRect->right - objectRect->left, objectRect->bottom - objectRect->top, &w))
    return;
  if (!BoundSource(&w, object, objectRect->left, objectRect->top) || !MaskWalk(&w, mask, maskRect)) return;
  const int maskBit = MaskBase(maskRect);
  for (int y = w.y0; y < w.y1; y++) {
    const uint16_t* s = Row16(object, objectRect->top + y) + objectRect->left;
    uint16_t* d = Row16(dest, destRect->top + y) + destRect->left;
    const uint8_t* m = Row8(mask, maskRect->top + y);
    ForMaskRuns(m, maskBit + w.x0, w.x0, w.x1,
                [&](int x, int n) { std::memcpy(d + x, s + x, static_cast<size_t>(n) * 2); });
  }
}

void SurfaceBlitBlob(const MRect* srcRect, const MRect* destRect) {
  SurfaceBlitMask(blobSurface, maskSurface, SDLU_GetCurrentSurface(), srcRect, srcRect, destRect);
}

void SurfaceBlitColor(SDL_Surface* mask, SDL_Surface* dest, const MRect* maskRect, const MRect* destRect, int r,
                      int g, int b, int w) {
  Walk k;
  if (!WalkRect(dest, destRect, maskRect->right - maskRect->left, maskRect->bottom - maskRect->top, &k)) return;
  if (!MaskWalk(&k, mask, maskRect)) return;
  const uint32_t keep = static_cast<uint32_t>(32 - w);
  const uint32_t add = Spread(static_cast<uint32_t>((r << 10) | (g << 5) | b)) * static_cast<uint32_t>(w);
  const int maskBit = MaskBase(maskRect);
  for (int y = k.y0; y < k.y1; y++) {
    uint16_t* d = Row16(dest, destRect->top + y) + destRect->left;
    const uint8_t* m = Row8(mask, maskRect->top + y);
    ForMaskRuns(m, maskBit + k.x0, k.x0, k.x1, [&](int x, int n) {
      for (uint16_t *p = d + x, *end = d + x + n; p < end; p++) *p = Pack((Spread(*p) * keep + add) >> 5);
    });
  }
}

void SurfaceBlitAlpha(SDL_Surface* whiteSide, SDL_Surface* blackSide, SDL_Surface* alpha, SDL_Surface* dest,
                      const MRect* whiteRect, const MRect* blackRect, const MRect* alphaRect,
                      const MRect* destRect) {
  Walk w;
  if (!WalkRect(dest, destRect, blackRect->right - blackRect->left, blackRect->bottom - blackRect->top, &w))
    return;
  if (!BoundSource(&w, whiteSide, whiteRect->left, whiteRect->top) ||
      !BoundSource(&w, blackSide, blackRect->left, blackRect->top) ||
      !BoundSource(&w, alpha, alphaRect->left, alphaRect->top))
    return;
  for (int y = w.y0; y < w.y1; y++) {
    const uint16_t* ws = Row16(whiteSide, whiteRect->top + y) + whiteRect->left;
    const uint16_t* bs = Row16(blackSide, blackRect->top + y) + blackRect->left;
    const uint16_t* as = Row16(alpha, alphaRect->top + y) + alphaRect->left;
    uint16_t* d = Row16(dest, destRect->top + y) + destRect->left;
    for (int x = w.x0; x < w.x1; x++) {
      const uint32_t a = as[x];
      if (a == 0x7FFF) {
        d[x] = ws[x];
      } else if (a == 0) {
        d[x] = bs[x];
      } else {
        const uint32_t wp = ws[x], bp = bs[x];
        const uint32_t ar = a >> 10, ag = (a >> 5) & 31, ab = a & 31;
        const uint32_t rr = ((bp >> 10) * (31 - ar) + (wp >> 10) * ar) >> 5;
        const uint32_t rg = (((bp >> 5) & 31) * (31 - ag) + ((wp >> 5) & 31) * ag) >> 5;
        const uint32_t rb = ((bp & 31) * (31 - ab) + (wp & 31) * ab) >> 5;
        d[x] = static_cast<uint16_t>((rr << 10) | (rg << 5) | rb);
      }
    }
  }
}

void SurfaceBlitWeightedDualAlpha(SDL_Surface* back, SDL_Surface* overlay, SDL_Surface* mask, SDL_Surface* alpha,
                                  SDL_Surface* dest, const MRect* backRect, const MRect* overlayRect,
                                  const MRect* maskRect, const MRect* alphaRect, const MRect* destRect, int w) {
  Walk k;
  if (!WalkRect(dest, destRect, overlayRect->right - overlayRect->left, overlayRect->bottom - overlayRect->top,
                &k))
    return;
  if (!BoundSource(&k, back, backRect->left, backRect->top) ||
      !BoundSource(&k, overlay, overlayRect->left, overlayRect->top) || !MaskWalk(&k, mask, maskRect) ||
      !BoundSource(&k, alpha, alphaRect->left, alphaRect->top))
    return;
  const int maskBit = MaskBase(maskRect);
  const uint32_t weight = static_cast<uint32_t>(w);
  for (int y = k.y0; y < k.y1; y++) {
    const uint16_t* bs = Row16(back, backRect->top + y) + backRect->left;
    const uint16_t* os = Row16(overlay, overlayRect->top + y) + overlayRect->left;
    const uint16_t* as = Row16(alpha, alphaRect->top + y) + alphaRect->left;
    uint16_t* d = Row16(dest, destRect->top + y) + destRect->left;
    const uint8_t* m = Row8(mask, maskRect->top + y);
    ForMaskRuns(m, maskBit + k.x0, k.x0, k.x1, [&](int x0, int n) {
      for (int x = x0; x < x0 + n; x++) {
        const uint32_t a = as[x];
        const uint32_t sr = (a >> 10) * weight >> 5, sg = ((a >> 5) & 31) * weight >> 5, sb = (a & 31) * weight >> 5;
        if ((sr | sg | sb) == 0) {
          d[x] = bs[x];
        } else if (sr == 31 && sg == 31 && sb == 31) {
          d[x] = os[x];
        } else {
          const uint32_t op = os[x], bp = bs[x];
          const uint32_t rr = ((op >> 10) * sr + (bp >> 10) * (31 - sr)) >> 5;
          const uint32_t rg = (((op >> 5) & 31) * sg + ((bp >> 5) & 31) * (31 - sg)) >> 5;
          const uint32_t rb = ((op & 31) * sb + (bp & 31) * (31 - sb)) >> 5;
          d[x] = static_cast<uint16_t>((rr << 10) | (rg << 5) | rb);
        }
      }
    });
  }
}

void SurfaceBlitColorOver(SDL_Surface* src, SDL_Surface* dest, const MRect* srcRect, const MRect* destRect, int r,
                          int g, int b, int w) {
  Walk k;
  if (!WalkRect(dest, destRect, destRect->right - destRect->left, destRect->bottom - destRect->top, &k)) return;
  if (!BoundSource(&k, src, srcRect->left, srcRect->top)) return;
  const uint32_t keep = static_cast<uint32_t>(32 - w);
  const uint32_t add = Spread(static_cast<uint32_t>((r << 10) | (g << 5) | b)) * static_cast<uint32_t>(w);
  for (int y = k.y0; y < k.y1; y++) {
    const uint16_t* s = Row16(src, srcRect->top + y) + srcRect->left;
    uint16_t* d = Row16(dest, destRect->top + y) + destRect->left;
    for (int x = k.x0; x < k.x1; x++) d[x] = Pack((Spread(s[x]) * keep + add) >> 5);
  }
}

void SurfaceBlitBlendOver(SDL_Surface* src, SDL_Surface* dest, const MRect* srcRect, const MRect* destRect, int r1,
                          int g1, int b1, int r2, int g2, int b2, int r3, int g3, int b3, int r4, int g4, int b4,
                          int w) {
  Walk k;
  if (!WalkRect(dest, destRect, destRect->right - destRect->left, destRect->bottom - destRect->top, &k)) return;
  const int cols = k.x1 - k.x0, rows = k.y1 - k.y0;
  // The gradient spans what is drawn; reads stay inside the source.
  Walk bounded = k;
  if (!BoundSource(&bounded, src, srcRect->left, srcRect->top)) return;

  const int S = w * 65536;
  int left[3] = {r1 * S, g1 * S, b1 * S};
  int right[3] = {r2 * S, g2 * S, b2 * S};
  const int dL[3] = {(r3 * S - left[0]) / rows, (g3 * S - left[1]) / rows, (b3 * S - left[2]) / rows};
  const int dR[3] = {(r4 * S - right[0]) / rows, (g4 * S - right[1]) / rows, (b4 * S - right[2]) / rows};
  const int keep = (32 - w) * 65536;
  const int pairs = cols / 2;
  const bool odd = (cols & 1) != 0;

  for (int i = k.y0; i < k.y1; i++) {
    int step[3], even[3], second[3];
    for (int c = 0; c < 3; c++) {
      step[c] = 2 * (right[c] - left[c]) / cols;
      int lowered = left[c] - S / 2;
      if (lowered < 0) lowered = 0;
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
        for (int c = 0; c < 3; c++) out[c] = (pc[c] * keep + (a[c] < 0 ? 0 : a[c])) >> 21;
        d[x] = static_cast<uint16_t>((out[0] << 10) | (out[1] << 5) | out[2]);
      };
      int x = k.x0;
      for (int p = 0; p < pairs; p++, x += 2) {
        if (x >= bounded.x0 && x < bounded.x1) shade(x, even);
        for (int c = 0; c < 3; c++) even[c] += step[c];
        if (x + 1 >= bounded.x0 && x + 1 < bounded.x1) shade(x + 1, second);
        for (int c = 0; c < 3; c++) second[c] += step[c];
      }
      if (odd && x >= bounded.x0 && x < bounded.x1) shade(x, even);
    }
    for (int c = 0; c < 3; c++) {
      left[c] += dL[c];
      right[c] += dR[c];
    }
  }
}

// ---- Dirty cells -------------------------------------------------------------------

void InitBlitter() {
  std::memset(update, 0, sizeof update);
  std::memset(refresh, 0, sizeof refresh);
}

static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

void SetUpdateRect(int player, const MRect* r) {
  const int x1 = Clamp(r->left / kBlobHorizSize, 0, kGridAcross - 1);
  const int x2 = Clamp((r->right + kBlobHorizSize - 1) / kBlobHorizSize, 0, kGridAcross);
  const int y1 = Clamp(r->top / kBlobVertSize, 0, kGridDown - 1);
  const int y2 = Clamp((r->bottom + kBlobVertSize - 1) / kBlobVertSize, 0, kGridDown);
  for (int x = x1; x < x2; x++)
    for (int y = y1; y < y2; y++) update[player][x][y] = true;
  refresh[player] = true;
}

void UpdatePlayerWindow(int player) {
  if (control[player] == kNobodyControl || !playerWindowVisible[player] || !refresh[player]) return;
  bool any = false;
  MRect bounds = {0, 0, 0, 0};
  for (int x = 0; x < kGridAcross; x++) {
    for (int y = 1; y < kGridDown; y++) {
      if (!update[player][x][y]) continue;
      update[player][x][y] = false;
      const MRect cell = {static_cast<short>(y * kBlobVertSize), static_cast<short>(x * kBlobHorizSize),
                          static_cast<short>((y + 1) * kBlobVertSize), static_cast<short>((x + 1) * kBlobHorizSize)};
      if (any) {
        UnionMRect(&bounds, &cell, &bounds);
      } else {
        bounds = cell;
        any = true;
      }
    }
  }
  if (!any) return;
  MRect to = bounds;
  OffsetMRect(&to, playerWindowRect[player].left, playerWindowRect[player].top - kBlobVertSize);
  SDL_Rect from, dest;
  SDLU_MRectToSDLRect(&bounds, &from);
  SDLU_MRectToSDLRect(&to, &dest);
  SDLU_BlitFrontSurface(playerSpriteSurface[player], &from, &dest);
}
