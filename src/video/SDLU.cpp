// The surface layer's surfaces: off-screen surfaces of the game's depths, the
// conversions between depths, and the drawing-surface stack.
#include "video/SDLU.h"

#include <cstring>


#include "foundation/error.h"
#include "video/SDLUPrivate.h"

namespace {

constexpr int k_acquireMax = 10;
SDL_Surface* s_acquireList[k_acquireMax];
int s_acquireHead = -1;

bool IsMask(const SDL_Surface* s) { return s->format->BitsPerPixel == 1; }

// Clipping shared by the 15-to-16, 16-to-15 and dithering converters. Returns false
// (and empties the destination rectangle) when nothing is to be copied; otherwise gives
// the source origin, the destination origin and the size, and leaves the destination
// rectangle as the area written.
struct ClippedCopy {
  int sx, sy, dx, dy, w, h;
};

bool ClipConversion(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect, ClippedCopy* out) {
  int sx = srcRect ? srcRect->x : 0, sy = srcRect ? srcRect->y : 0;
  int sw = srcRect ? srcRect->w : src->w, sh = srcRect ? srcRect->h : src->h;
  int dx = dstRect ? dstRect->x : 0, dy = dstRect ? dstRect->y : 0;
  int dw = dstRect ? dstRect->w : dst->w, dh = dstRect ? dstRect->h : dst->h;

  if (sx < 0) { sw += sx; dw += sx; dx -= sx; sx = 0; }
  if (sy < 0) { sh += sy; dh += sy; dy -= sy; sy = 0; }
  if (sx + sw > src->w) sw = src->w - sx;
  if (sy + sh > src->h) sh = src->h - sy;
  if (dx < 0) { dw += dx; sw += dx; sx -= dx; dx = 0; }
  if (dy < 0) { dh += dy; sh += dy; sy -= dy; dy = 0; }
  if (dx + dw > dst->w) dw = dst->w - dx;
  if (dy + dh > dst->h) dh = dst->h - dy;

  const int w = dw < sw ? dw : sw;
  const int h = dh < sh ? dh : sh;
  if (w <= 0 || h <= 0) {
    if (dstRect) dstRect->w = dstRect->h = 0;
    return false;
  }
  if (dstRect) {
    dstRect->x = static_cast<Sint16>(dx);
    dstRect->y = static_cast<Sint16>(dy);
    dstRect->w = static_cast<Uint16>(w);
    dstRect->h = static_cast<Uint16>(h);
  }
  *out = {sx, sy, dx, dy, w, h};
  return true;
}

// A plain copy between two surfaces of the same 2-byte format, done here with SDL's
// own clipping (the source rectangle cut to the source, then the destination cut to
// its clip rectangle; the destination rectangle's size is ignored and left as the
// area written). Erasing a sprite is such a copy of one cell, and SDL's general blit
// costs several times the copy itself on areas this small. Returns false, copying
// nothing, for any blit this does not cover: colour keys, surface alpha, locking.
bool CopySameFormat(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect) {
  const SDL_PixelFormat *a = src->format, *b = dst->format;
  constexpr Uint32 kSpecialBlits = SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCEL;
  if (a->BytesPerPixel != 2 || b->BytesPerPixel != 2 || a->Rmask != b->Rmask || a->Gmask != b->Gmask ||
      a->Bmask != b->Bmask || (src->flags & kSpecialBlits) || SDL_MUSTLOCK(src) || SDL_MUSTLOCK(dst))
    return false;
  SDL_Rect whole = {0, 0, 0, 0};
  if (!dstRect) dstRect = &whole;
  int sx = 0, sy = 0, w = src->w, h = src->h;
  if (srcRect) {
    sx = srcRect->x;
    sy = srcRect->y;
    w = srcRect->w;
    h = srcRect->h;
    if (sx < 0) { w += sx; dstRect->x = static_cast<Sint16>(dstRect->x - sx); sx = 0; }
    if (sy < 0) { h += sy; dstRect->y = static_cast<Sint16>(dstRect->y - sy); sy = 0; }
    if (w > src->w - sx) w = src->w - sx;
    if (h > src->h - sy) h = src->h - sy;
  }
  const SDL_Rect& clip = dst->clip_rect;
  int over = clip.x - dstRect->x;
  if (over > 0) { w -= over; dstRect->x = clip.x; sx += over; }
  over = dstRect->x + w - (clip.x + clip.w);
  if (over > 0) w -= over;
  over = clip.y - dstRect->y;
  if (over > 0) { h -= over; dstRect->y = clip.y; sy += over; }
  over = dstRect->y + h - (clip.y + clip.h);
  if (over > 0) h -= over;
  if (w <= 0 || h <= 0) {
    dstRect->w = dstRect->h = 0;
    return true;
  }
  dstRect->w = static_cast<Uint16>(w);
  dstRect->h = static_cast<Uint16>(h);
  const Uint8* from = static_cast<const Uint8*>(src->pixels) + sy * src->pitch + sx * 2;
  Uint8* to = static_cast<Uint8*>(dst->pixels) + dstRect->y * dst->pitch + dstRect->x * 2;
  const int fromPitch = src->pitch, toPitch = dst->pitch;
  const size_t bytes = static_cast<size_t>(w) * 2;
  for (int row = 0; row < h; row++, from += fromPitch, to += toPitch) std::memmove(to, from, bytes);
  return true;
}

}  // namespace

// ---- Surfaces and copies -----------------------------------------------------------

SDL_Surface* SDLU_InitSurface(SDL_Rect* rect, int depth) {
  SDL_Surface* surface = nullptr;
  switch (depth) {
    case 16:
      surface = SDL_CreateRGBSurface(SDL_SWSURFACE, rect->w, rect->h, 15, 0x7C00, 0x03E0, 0x001F, 0);
      if (surface) {
        SDL_Rect fill = *rect;
        SDL_FillRect(surface, &fill, 0x7FFF);
      }
      break;
    case 8:
      surface = SDL_CreateRGBSurface(SDL_SWSURFACE, rect->w, rect->h, 8, 0, 0, 0, 0);
      if (surface) {
        SDL_Color grays[256];
        for (int i = 0; i < 256; i++) {
          grays[i].r = grays[i].g = grays[i].b = static_cast<Uint8>(255 - i);
          grays[i].unused = 0;
        }
        SDL_SetColors(surface, grays, 0, 256);
        SDL_Rect fill = *rect;
        SDL_FillRect(surface, &fill, 0);
      }
      break;
    case 1:
      // A mask: one bit per pixel packed into rows of an 8-bit allocation (see SDLU.h).
      surface = SDL_CreateRGBSurface(SDL_SWSURFACE, rect->w, rect->h, 8, 0, 0, 0, 0);
      if (surface) {
        SDL_Color bw[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
        SDL_SetColors(surface, bw, 0, 2);
        std::memset(surface->pixels, 0, static_cast<size_t>(surface->pitch) * surface->h);
        surface->format->BitsPerPixel = 1;
      }
      break;
    default:
      break;
  }
  if (!surface) Error("SDLU_InitSurface: SDL_CreateRGBSurface");
  return surface;
}

void SDLU_ChangeSurfaceDepth(SDL_Surface** surface, int depth) {
  SDL_Rect rect = (*surface)->clip_rect;
  SDL_Surface* fresh = SDLU_InitSurface(&rect, depth);
  SDL_Rect from = rect, to = rect;
  SDLU_BlitSurfaceHQ(*surface, &from, fresh, &to);
  SDL_FreeSurface(*surface);
  *surface = fresh;
}

int SDLU_BlitSurface(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect) {
  const int from = src->format->BitsPerPixel, to = dst->format->BitsPerPixel;
  if (from == 8 && to == 1) {
    SDLUi_Blit8BitTo1Bit(src, srcRect, dst, dstRect);
    return 0;
  }
  if (from == 15 && to == 16) {
    SDLUi_Blit15BitTo16Bit(src, srcRect, dst, dstRect);
    return 0;
  }
  if (from == 16 && to == 15) {
    SDLUi_Blit16BitTo15Bit(src, srcRect, dst, dstRect);
    return 0;
  }
  if (IsMask(src) || IsMask(dst)) return -1;  // masks never go through SDL's blitter
  if (CopySameFormat(src, srcRect, dst, dstRect)) return 0;
  return SDL_UpperBlit(src, srcRect, dst, dstRect);
}

int SDLU_BlitSurfaceHQ(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect) {
  if (src->format->BitsPerPixel == 24 && dst->format->BitsPerPixel == 15) {
    SDLUi_Blit24BitTo15BitHQ(src, srcRect, dst, dstRect);
    return 0;
  }
  return SDLU_BlitSurface(src, srcRect, dst, dstRect);
}


void SDLU_GetPixel(SDL_Surface* s, int x, int y, SDL_Color* out) {
  Uint32 pixel = 0;
  const Uint8* at = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  switch (s->format->BytesPerPixel) {
    case 1: pixel = *at; break;
    case 2: pixel = *reinterpret_cast<const Uint16*>(at); break;
    case 4: pixel = *reinterpret_cast<const Uint32*>(at); break;
    default: pixel = 0; break;
  }
  SDL_GetRGB(pixel, s->format, &out->r, &out->g, &out->b);
}

SDL_Rect* SDLU_MRectToSDLRect(const MRect* in, SDL_Rect* out) {
  out->x = in->left;
  out->y = in->top;
  out->w = static_cast<Uint16>(in->right - in->left);
  out->h = static_cast<Uint16>(in->bottom - in->top);
  return out;
}

MRect* SDLU_SDLRectToMRect(const SDL_Rect* in, MRect* out) {
  out->top = in->y;
  out->left = in->x;
  out->bottom = static_cast<short>(in->y + in->h);
  out->right = static_cast<short>(in->x + in->w);
  return out;
}

void SDLUi_Blit8BitTo1Bit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect) {
  (void)srcRect;
  // Rows from the top-left of both surfaces; the destination rectangle gives the area.
  int w = dstRect ? dstRect->w : dst->w;
  int h = dstRect ? dstRect->h : dst->h;
  if (w > src->w) w = src->w;
  if (w > dst->w) w = dst->w;
  if (h > src->h) h = src->h;
  if (h > dst->h) h = dst->h;
  const SDL_Palette* palette = src->format->palette;
  bool inMask[256];
  for (int i = 0; i < 256; i++) inMask[i] = palette && i < palette->ncolors && palette->colors[i].r == 0;
  const int bytes = (w + 7) / 8;
  for (int y = 0; y < h; y++) {
    const Uint8* from = static_cast<const Uint8*>(src->pixels) + y * src->pitch;
    Uint8* to = static_cast<Uint8*>(dst->pixels) + y * dst->pitch;
    for (int b = 0; b < bytes; b++) {
      Uint8 bits = 0;
      for (int i = 0; i < 8; i++) {
        const int x = b * 8 + i;
        // Pixels past the source's width carry no meaning; leave them clear.
        if (x < src->w && inMask[from[x]]) bits |= static_cast<Uint8>(0x80 >> i);
      }
      to[b] = bits;
    }
  }
}

// Copies 16-bit words between two 2-byte surfaces through a per-pixel conversion,
// with the converters' clipping.
template <typename Convert>
static void ConvertWords(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect, Convert convert) {
  ClippedCopy clip;
  if (!ClipConversion(src, srcRect, dst, dstRect, &clip)) return;
  for (int row = 0; row < clip.h; row++) {
    const Uint16* from = SDLUi_RowOf(src, clip.sy + row) + clip.sx;
    Uint16* to = SDLUi_RowOf(dst, clip.dy + row) + clip.dx;
    for (int i = 0; i < clip.w; i++) to[i] = convert(from[i]);
  }
}

// Every board copied to the screen goes through this row.
QUARVEL_AVX2_CLONES static void Convert15To16Row(const Uint16* from, Uint16* to, int w) {
  for (int i = 0; i < w; i++) {
    const Uint16 c = from[i];
    to[i] = static_cast<Uint16>(((c << 1) & ~0x3F) | ((c >> 4) & 0x20) | (c & 0x1F));
  }
}

void SDLUi_Blit15BitTo16Bit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect) {
  ClippedCopy clip;
  if (!ClipConversion(src, srcRect, dst, dstRect, &clip)) return;
  for (int row = 0; row < clip.h; row++)
    Convert15To16Row(SDLUi_RowOf(src, clip.sy + row) + clip.sx, SDLUi_RowOf(dst, clip.dy + row) + clip.dx, clip.w);
}

void SDLUi_Blit16BitTo15Bit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect) {
  ConvertWords(src, srcRect, dst, dstRect, [](Uint16 c) { return static_cast<Uint16>((c & 0x1F) | ((c >> 1) & 0x7FE0)); });
}

void SDLUi_Blit24BitTo15BitHQ(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect) {
  ClippedCopy clip;
  if (!ClipConversion(src, srcRect, dst, dstRect, &clip)) return;
  const int sx = clip.sx, sy = clip.sy, dx = clip.dx, dy = clip.dy, w = clip.w, h = clip.h;
  static Uint8 truncating[256], rounding[256];
  static bool tablesReady = false;
  if (!tablesReady) {
    for (int v = 0; v < 256; v++) {
      truncating[v] = static_cast<Uint8>(v / 8);
      rounding[v] = static_cast<Uint8>((v + 4) / 8 > 31 ? 31 : (v + 4) / 8);
    }
    tablesReady = true;
  }
  for (int i = 0; i < h; i++) {
    const Uint8* from = static_cast<const Uint8*>(src->pixels) + (sy + i) * src->pitch + sx * 3;
    Uint16* to = SDLUi_RowOf(dst, dy + i) + dx;
    for (int j = 0; j < w; j++, from += 3) {
      const Uint8* table = ((i + j) & 1) == 0 ? rounding : truncating;
      to[j] = static_cast<Uint16>((table[from[0]] << 10) | (table[from[1]] << 5) | table[from[2]]);
    }
  }
}

// ---- Drawing-surface stack ---------------------------------------------------------

void SDLU_AcquireSurface(SDL_Surface* s) {
  if (s_acquireHead >= k_acquireMax - 1) Error("SDLU_AcquireSurface: overflow");
  s_acquireList[++s_acquireHead] = s;
}

SDL_Surface* SDLU_GetCurrentSurface() { return s_acquireHead >= 0 ? s_acquireList[s_acquireHead] : nullptr; }

void SDLU_ReleaseSurface(SDL_Surface* s) {
  if (s_acquireHead < 0) Error("SDLU_ReleaseSurface: underflow");
  if (s_acquireList[s_acquireHead] != s) Error("SDLU_ReleaseSurface: out of order");
  s_acquireHead--;
}

int SDLU_AcquireDepth() { return s_acquireHead + 1; }

