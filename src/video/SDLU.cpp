// The surface layer. The game draws into 15-bit off-screen surfaces and its own
// 640 x 480 16-bit screen (`frontSurface`); this layer converts between depths,
// presents the screen on the real display through the brightness ramp, pumps
// events into the game's own state and gives the game its time and keys.
#include "video/SDLU.h"

#include <cstdio>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
// The hottest rows are compiled twice, once for AVX2; the processor picks at start.
#define QUARVEL_WITH_AVX2 1
#define QUARVEL_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QUARVEL_WITH_AVX2 0
#define QUARVEL_AVX2_CLONES
#endif


#include "audio/fmodmusic.h"
#include "audio/fmodsoundfx.h"
#include "foundation/ending.h"
#include "foundation/gameticks.h"
#include "foundation/main.h"

namespace {

constexpr int k_acquireMax = 10;
constexpr int kKeyBufferSize = 16;

SDL_Surface* s_acquireList[k_acquireMax];
int s_acquireHead = -1;

bool s_isForeground = true;
int s_mouseButton = 0;
MPoint s_mousePosition = {0, 0};

bool s_interestedInTyping = false;
char s_keyBufferASCII[kKeyBufferSize];
SDLKey s_keyBufferSDL[kKeyBufferSize];
int s_keyBufferPullFrom = 0;
int s_keyBufferPutAt = 0;
int s_keyBufferFilled = 0;

// The real display and the brightness ramp applied when the screen is presented.
// The display is 32-bit whatever the screen's depth: SDL keeps the window's picture
// in a 32-bit texture, and from a 32-bit display its update of that texture costs it
// about half of what converting 16-bit pixels does, more than our own widening.
constexpr int kDisplayDepth = 32;
SDL_Surface* s_display = nullptr;
float s_brightness = 1.0f;
Uint16 s_gammaRamp[256];
Uint32 s_redWide[32], s_greenWide[64], s_blueWide[32];
Uint32 s_wideMasks[3];
bool s_wideLookupsStale = true;

// Scenario-test seams.
bool s_virtualClock = false;
Uint32 s_virtualMs = 0;
bool s_scriptedInput = false;
Uint8 s_scriptedKeys[SDLK_LAST];
Uint32 s_scriptedPads[kMaxPads];
void (*s_tickHook)() = nullptr;

// The window mode: the scale of the window, the scale in use now, and a switch asked
// for by Alt+Enter, made once the event pump has returned.
bool s_fullScreen = true;
int s_windowScale = 1;
int s_displayScale = 1;
bool s_switchRequested = false;
void (*s_displayModeHook)(bool) = nullptr;

// The gamepads opened at start, and the key state with a pad's Start shown as Escape.
SDL_Joystick* s_pads[kMaxPads];
int s_padCount = 0;
Uint8 s_mergedKeys[SDLK_LAST];
bool s_padStartWasDown = false;
constexpr Sint16 kStickThreshold = 16384;  // half the stick's travel

inline Uint16* RowOf(SDL_Surface* s, int y) {
  return reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
}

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

// The lookups from each of the screen's channels to a 4-byte display's pixel, through
// the ramp; rebuilt when the ramp or the display's format changed.
void BuildWideLookups(const SDL_PixelFormat* f) {
  if (!s_wideLookupsStale && f->Rmask == s_wideMasks[0] && f->Gmask == s_wideMasks[1] && f->Bmask == s_wideMasks[2])
    return;
  auto place = [](int v8, Uint8 loss, Uint8 shift) { return static_cast<Uint32>((s_gammaRamp[v8] >> 8) >> loss) << shift; };
  for (int v = 0; v < 32; v++) {
    const int v8 = (v << 3) | (v >> 2);
    s_redWide[v] = place(v8, f->Rloss, f->Rshift);
    s_blueWide[v] = place(v8, f->Bloss, f->Bshift);
  }
  for (int v = 0; v < 64; v++) s_greenWide[v] = place((v << 2) | (v >> 4), f->Gloss, f->Gshift);
  s_wideMasks[0] = f->Rmask;
  s_wideMasks[1] = f->Gmask;
  s_wideMasks[2] = f->Bmask;
  s_wideLookupsStale = false;
}

// The columns of a row that changed what the display showed, first to last, at the
// granularity of the vector loops (a superset of the changed pixels); empty if hi < lo.
struct ChangedSpan {
  int lo = kScreenWidth, hi = -1;
  void Add(int from, int to) {
    if (from < lo) lo = from;
    if (to > hi) hi = to;
  }
};

inline void StorePixel(Uint32* out, int i, Uint32 pixel, ChangedSpan* span) {
  if (out[i] != pixel) span->Add(i, i);
  out[i] = pixel;
}

// One row of the screen as a 4-byte display's pixels. At full brightness on the usual
// 0x00RRGGBB display each 5- or 6-bit channel widens to eight bits by repeating its
// top bits below it, as the lookups do: a channel times 0x21 (5 bits) or 0x41 (6 bits)
// shifted down. Sixteen pixels at a time where the processor has AVX2, else eight.
inline Uint32 WidenPixel(Uint32 c) {
  const Uint32 r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
  return (((r * 0x21) >> 2) << 16) | (((g * 0x41) >> 4) << 8) | ((b * 0x21) >> 2);
}

#if QUARVEL_WITH_AVX2
__attribute__((target("avx2"))) void WidenRowAVX2(const Uint16* from, Uint32* out, int w, ChangedSpan* span) {
  const __m256i low5 = _mm256_set1_epi16(0x1F), low6 = _mm256_set1_epi16(0x3F);
  const __m256i times21 = _mm256_set1_epi16(0x21), times41 = _mm256_set1_epi16(0x41);
  int i = 0;
  for (; i + 16 <= w; i += 16) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
    const __m256i r8 = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(c, 11), times21), 2);
    const __m256i g8 =
        _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(c, 5), low6), times41), 4);
    const __m256i b8 = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(c, low5), times21), 2);
    const __m256i gb = _mm256_or_si256(_mm256_slli_epi16(g8, 8), b8);
    // The unpacks work within each half: pixels 0-3 and 8-11, then 4-7 and 12-15.
    const __m256i low = _mm256_unpacklo_epi16(gb, r8), high = _mm256_unpackhi_epi16(gb, r8);
    const __m256i first = _mm256_permute2x128_si256(low, high, 0x20);
    const __m256i second = _mm256_permute2x128_si256(low, high, 0x31);
    __m256i* to = reinterpret_cast<__m256i*>(out + i);
    const __m256i diff = _mm256_or_si256(_mm256_xor_si256(_mm256_loadu_si256(to), first),
                                         _mm256_xor_si256(_mm256_loadu_si256(to + 1), second));
    if (!_mm256_testz_si256(diff, diff)) span->Add(i, i + 15);
    _mm256_storeu_si256(to, first);
    _mm256_storeu_si256(to + 1, second);
  }
  for (; i < w; i++) StorePixel(out, i, WidenPixel(from[i]), span);
}
#endif

void WidenRowSSE2(const Uint16* from, Uint32* out, int w, ChangedSpan* span) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i low5 = _mm_set1_epi16(0x1F), low6 = _mm_set1_epi16(0x3F);
  const __m128i times21 = _mm_set1_epi16(0x21), times41 = _mm_set1_epi16(0x41);
  for (; i + 8 <= w; i += 8) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i r8 = _mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(c, 11), times21), 2);
    const __m128i g8 = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(c, 5), low6), times41), 4);
    const __m128i b8 = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(c, low5), times21), 2);
    const __m128i gb = _mm_or_si128(_mm_slli_epi16(g8, 8), b8);
    const __m128i first = _mm_unpacklo_epi16(gb, r8), second = _mm_unpackhi_epi16(gb, r8);
    __m128i* to = reinterpret_cast<__m128i*>(out + i);
    const __m128i diff =
        _mm_or_si128(_mm_xor_si128(_mm_loadu_si128(to), first), _mm_xor_si128(_mm_loadu_si128(to + 1), second));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) != 0xFFFF) span->Add(i, i + 7);
    _mm_storeu_si128(to, first);
    _mm_storeu_si128(to + 1, second);
  }
#endif
  for (; i < w; i++) StorePixel(out, i, WidenPixel(from[i]), span);
}

// Each of these widens a row into the display's pixels and widens `span` by the
// columns whose pixels changed.
void WidenRowDirect(const Uint16* from, Uint32* out, int w, ChangedSpan* span) {
#if QUARVEL_WITH_AVX2
  static const bool hasAVX2 = __builtin_cpu_supports("avx2");
  if (hasAVX2) {
    WidenRowAVX2(from, out, w, span);
    return;
  }
#endif
  WidenRowSSE2(from, out, w, span);
}

void WidenRow(const Uint16* from, Uint32* out, int w, bool direct, ChangedSpan* span) {
  if (direct) {
    WidenRowDirect(from, out, w, span);
    return;
  }
  for (int i = 0; i < w; i++) {
    const Uint16 c = from[i];
    StorePixel(out, i, s_redWide[c >> 11] | s_greenWide[(c >> 5) & 0x3F] | s_blueWide[c & 0x1F], span);
  }
}

// Areas copied to the display and not yet shown in the window. Showing the window is
// a whole-screen present for SDL, so a frame's areas are shown together, once, when
// the game next waits or reads its input.
constexpr int kPendingAreas = 16;
SDL_Rect s_pendingAreas[kPendingAreas];
int s_pendingCount = 0;
bool s_exposed = false;
void (*s_showHook)(const SDL_Rect* areas, int count) = nullptr;

void ShowPendingAreas() {
  if (s_exposed && s_display) {
    // The window was uncovered: show the whole display again.
    s_exposed = false;
    s_pendingAreas[0] = {0, 0, static_cast<Uint16>(s_display->w), static_cast<Uint16>(s_display->h)};
    s_pendingCount = 1;
  }
  int shown = 0;
  for (int i = 0; s_display && i < s_pendingCount; i++) {
    // The display may have been opened afresh, at another size, since.
    SDL_Rect r = s_pendingAreas[i];
    if (r.x >= s_display->w || r.y >= s_display->h) continue;
    if (r.x + r.w > s_display->w) r.w = static_cast<Uint16>(s_display->w - r.x);
    if (r.y + r.h > s_display->h) r.h = static_cast<Uint16>(s_display->h - r.y);
    s_pendingAreas[shown++] = r;
  }
  s_pendingCount = 0;
  if (shown > 0) {
    if (s_showHook) s_showHook(s_pendingAreas, shown);
    SDL_UpdateRects(s_display, shown, s_pendingAreas);
  }
}

void QueueArea(int x, int y, int w, int h) {
  if (s_pendingCount == kPendingAreas) ShowPendingAreas();
  s_pendingAreas[s_pendingCount++] = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                                      static_cast<Uint16>(h)};
}

// Copies an area of the game's screen to the display, through the brightness ramp,
// each pixel as a square of the display's scale.
void PresentArea(int x, int y, int w, int h) {
  if (!s_display || !frontSurface || s_display == frontSurface) return;
  if (x < 0) { w += x; x = 0; }
  if (y < 0) { h += y; y = 0; }
  if (x + w > frontSurface->w) w = frontSurface->w - x;
  if (y + h > frontSurface->h) h = frontSurface->h - y;
  const int k = s_displayScale;
  if (x + w > s_display->w / k) w = s_display->w / k - x;
  if (y + h > s_display->h / k) h = s_display->h / k - y;
  if (w > kScreenWidth) w = kScreenWidth;  // the widest row a conversion holds
  if (w <= 0 || h <= 0) return;

  const bool identity = s_brightness >= 1.0f;
  const SDL_PixelFormat* f = s_display->format;
  const int bytes = f->BytesPerPixel;
  if (bytes == 4) BuildWideLookups(f);
  const bool directWide =
      bytes == 4 && identity && f->Rmask == 0xFF0000 && f->Gmask == 0x00FF00 && f->Bmask == 0x0000FF;
  // Only the part of the area whose pixels changed on the display is shown (none, for
  // a sprite drawn again where it stood): showing is a whole-window present for SDL,
  // and what it copies into its own picture first grows with the area.
  ChangedSpan columns;
  int firstRow = -1, lastRow = -1;
  if (SDL_MUSTLOCK(s_display)) SDL_LockSurface(s_display);
  for (int row = y; row < y + h; row++) {
    const Uint16* from = RowOf(frontSurface, row) + x;
    Uint8* to = static_cast<Uint8*>(s_display->pixels) + row * k * s_display->pitch + x * k * bytes;
    ChangedSpan span;
    if (bytes == 4 && k == 1) {
      WidenRow(from, reinterpret_cast<Uint32*>(to), w, directWide, &span);
    } else if (bytes == 4) {
      Uint32 wide[kScreenWidth];
      for (int i = 0; i < w; i++) wide[i] = reinterpret_cast<const Uint32*>(to)[i * k];
      WidenRow(from, wide, w, directWide, &span);
      Uint32* out = reinterpret_cast<Uint32*>(to);
      for (int i = 0; i < w; i++)
        for (int j = 0; j < k; j++) *out++ = wide[i];
    } else {
      // A display SDL did not give 32 bits: convert pixel by pixel through SDL's mapping.
      span.Add(0, w - 1);
      Uint8* out = to;
      for (int i = 0; i < w; i++) {
        const Uint16 c = from[i];
        int r = ((c >> 11) << 3) | (c >> 13), g = (((c >> 5) & 0x3F) << 2) | ((c >> 9) & 3),
            b = ((c & 0x1F) << 3) | ((c >> 2) & 7);
        r = s_gammaRamp[r] >> 8;
        g = s_gammaRamp[g] >> 8;
        b = s_gammaRamp[b] >> 8;
        const Uint32 pixel = SDL_MapRGB(s_display->format, static_cast<Uint8>(r), static_cast<Uint8>(g),
                                        static_cast<Uint8>(b));
        for (int j = 0; j < k; j++, out += bytes) {
          switch (bytes) {
            case 2: *reinterpret_cast<Uint16*>(out) = static_cast<Uint16>(pixel); break;
            case 3: std::memcpy(out, &pixel, 3); break;
            default: *out = static_cast<Uint8>(pixel); break;
          }
        }
      }
    }
    // The other rows of the square repeat the first.
    for (int j = 1; j < k; j++)
      std::memcpy(to + j * s_display->pitch, to, static_cast<size_t>(w) * k * bytes);
    if (span.hi >= span.lo) {
      columns.Add(span.lo, span.hi);
      if (firstRow < 0) firstRow = row;
      lastRow = row;
    }
  }
  if (SDL_MUSTLOCK(s_display)) SDL_UnlockSurface(s_display);
  if (firstRow < 0) return;
  const int left = x + columns.lo, right = x + (columns.hi < w ? columns.hi + 1 : w);
  QueueArea(left * k, firstRow * k, (right - left) * k, (lastRow + 1 - firstRow) * k);
}

// Opens the real display in one mode; sets the scale in use from what SDL gave.
SDL_Surface* OpenDisplay(bool fullScreen) {
  const int k = fullScreen ? 1 : s_windowScale;
  SDL_Surface* display = SDL_SetVideoMode(kScreenWidth * k, kScreenHeight * k, kDisplayDepth,
                                          SDL_SWSURFACE | (fullScreen ? SDL_FULLSCREEN : 0));
  // A window too large for the system still opens at the screen's own size.
  if (!display && k > 1) display = SDL_SetVideoMode(kScreenWidth, kScreenHeight, kDisplayDepth, SDL_SWSURFACE);
  if (!display) return nullptr;
  int scale = display->w / kScreenWidth;
  if (display->h / kScreenHeight < scale) scale = display->h / kScreenHeight;
  s_displayScale = scale < 1 ? 1 : scale;
  return display;
}

// A fresh press of Start on any pad is typed as Escape, as the key's press would be.
void TypePadStart() {
  if (s_padCount == 0 && !s_scriptedInput) return;
  bool down = false;
  for (int pad = 0; pad < kMaxPads; pad++) down = down || (SDLU_GetPadButtons(pad) & kPadStart) != 0;
  if (down && !s_padStartWasDown && s_interestedInTyping && s_keyBufferFilled < kKeyBufferSize) {
    s_keyBufferFilled++;
    s_keyBufferASCII[s_keyBufferPutAt] = 27;
    s_keyBufferSDL[s_keyBufferPutAt] = SDLK_ESCAPE;
    s_keyBufferPutAt = (s_keyBufferPutAt + 1) % kKeyBufferSize;
  }
  s_padStartWasDown = down;
}

// A switch asked for by Alt+Enter, made outside SDL's event pump.
void HandleDisplaySwitch() {
  if (!s_switchRequested) return;
  s_switchRequested = false;
  const int before = GameTickCount();
  const Uint32 start = SDLU_GetTicks();
  if (!SDLU_SetFullScreen(!s_fullScreen)) return;
  const Uint32 end = SDLU_GetTicks();
  std::printf("Quarvel: %s %d x %d; game tick %d before the switch and %d after; clock %u ms, the switch took %u ms\n",
              s_fullScreen ? "full screen" : "window", s_display->w, s_display->h, before, GameTickCount(),
              static_cast<unsigned>(end), static_cast<unsigned>(end - start));
  std::fflush(stdout);
  if (s_displayModeHook) s_displayModeHook(s_fullScreen);
}

void PollSDL() {
  ActOnEndSignal();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
  }
  TypePadStart();
  HandleDisplaySwitch();
  if (s_tickHook) s_tickHook();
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

void SDLU_BlitFrontSurface(SDL_Surface* src, SDL_Rect* srcRect, SDL_Rect* dstRect) {
  SDL_Rect dest = *dstRect;
  SDLU_BlitSurface(src, srcRect, frontSurface, &dest);
  *dstRect = dest;
  SDLU_UpdateRect(frontSurface, dest.x, dest.y, dest.w, dest.h);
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
    const Uint16* from = RowOf(src, clip.sy + row) + clip.sx;
    Uint16* to = RowOf(dst, clip.dy + row) + clip.dx;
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
    Convert15To16Row(RowOf(src, clip.sy + row) + clip.sx, RowOf(dst, clip.dy + row) + clip.dx, clip.w);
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
    Uint16* to = RowOf(dst, dy + i) + dx;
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

// ---- The screen --------------------------------------------------------------------

SDL_Surface* SDLU_OpenScreen(bool fullScreen) {
  s_fullScreen = fullScreen;
  s_display = OpenDisplay(fullScreen);
  if (!s_display && fullScreen) {
    // No full screen here: a window still plays.
    s_fullScreen = false;
    s_display = OpenDisplay(false);
  }
  if (!s_display) return nullptr;
  SDL_Rect all = {0, 0, kScreenWidth, kScreenHeight};
  SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, all.w, all.h, 16, 0xF800, 0x07E0, 0x001F, 0);
  if (!screen) Error("SDLU_OpenScreen: SDL_CreateRGBSurface");
  SDL_FillRect(screen, &all, 0);
  SDLU_SetBrightness(s_brightness);
  return screen;
}

void SDLU_UpdateRect(SDL_Surface* screen, int x, int y, int w, int h) {
  if (screen != frontSurface) return;
  if (w == 0 && h == 0 && x == 0 && y == 0) {
    w = screen->w;
    h = screen->h;
  }
  PresentArea(x, y, w, h);
}

void SDLU_Present() {
  if (frontSurface) PresentArea(0, 0, frontSurface->w, frontSurface->h);
}

void SDLU_SetBrightness(float b) {
  for (int i = 0; i < 256; i++) {
    const float value = static_cast<float>(i) * b * 257.0f;
    s_gammaRamp[i] = static_cast<Uint16>(value < 0.0f ? 0.0f : (value > 65535.0f ? 65535.0f : value));
  }
  s_brightness = b;
  s_wideLookupsStale = true;
  SDLU_Present();
}

float SDLU_GetBrightness() { return s_brightness; }
const Uint16* SDLU_GetGammaRamp() { return s_gammaRamp; }
SDL_Surface* SDLU_GetDisplaySurface() { return s_display; }
void SDLU_SetShowHook(void (*hook)(const SDL_Rect* areas, int count)) { s_showHook = hook; }

// ---- Window mode -------------------------------------------------------------------

int SDLU_ChooseWindowScale() {
  // Room is left for the desktop's panels and the window's title bar. Beyond three
  // times, a whole-screen present (every tick of a fade) would outlast a tick.
  constexpr int kDesktopMargin = 80;
  constexpr int kLargestScale = 3;
  const SDL_VideoInfo* info = SDL_GetVideoInfo();
  if (!info || info->current_w <= 0 || info->current_h <= 0) return 1;
  int scale = 1;
  while (scale < kLargestScale && kScreenWidth * (scale + 1) <= info->current_w &&
         kScreenHeight * (scale + 1) + kDesktopMargin <= info->current_h)
    scale++;
  return scale;
}

void SDLU_SetWindowScale(int scale) { s_windowScale = scale < 1 ? 1 : (scale > 8 ? 8 : scale); }
int SDLU_GetWindowScale() { return s_windowScale; }
int SDLU_GetDisplayScale() { return s_displayScale; }
bool SDLU_IsFullScreen() { return s_fullScreen; }

bool SDLU_SetFullScreen(bool on) {
  if (!s_display) return false;
  if (on == s_fullScreen) return true;
  // The reopening may take a moment of real time; the game does not live through it.
  FreezeGameTickCount();
  SDL_Surface* display = OpenDisplay(on);
  const bool switched = display != nullptr;
  if (!switched) display = OpenDisplay(s_fullScreen);
  if (!display) Error("The screen could not be opened again after switching the window mode.");
  s_display = display;
  if (switched) s_fullScreen = on;
  SDL_SetCursor(SDL_GetCursor());  // the game's own (blank) pointer on the new display
  SDLU_Present();
  UnfreezeGameTickCount();
  return switched;
}

void SDLU_SetDisplayModeHook(void (*hook)(bool fullScreen)) { s_displayModeHook = hook; }

// ---- Gamepads ----------------------------------------------------------------------

int SDLU_OpenPads() {
  if (s_padCount > 0) return s_padCount;
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) < 0) return 0;
  SDL_JoystickEventState(SDL_IGNORE);  // read when asked, not queued
  const int present = SDL_NumJoysticks();
  for (int i = 0; i < present && s_padCount < kMaxPads; i++) {
    SDL_Joystick* pad = SDL_JoystickOpen(i);
    if (pad) s_pads[s_padCount++] = pad;
  }
  return s_padCount;
}

void SDLU_ClosePads() {
  for (int i = 0; i < s_padCount; i++) SDL_JoystickClose(s_pads[i]);
  std::memset(s_pads, 0, sizeof s_pads);
  s_padCount = 0;
}

Uint32 SDLU_PadActions(const Sint16* axes, int axisCount, Uint8 hat, const Uint8* buttons, int buttonCount) {
  auto pressed = [&](int b) { return b < buttonCount && buttons[b] != 0; };
  const int stickX = axisCount > 0 ? axes[0] : 0, stickY = axisCount > 1 ? axes[1] : 0;
  // Pads that report their analogue triggers as buttons too carry Start two places on.
  const int start = buttonCount >= 13 ? 9 : 7;
  Uint32 actions = 0;
  if ((hat & SDL_HAT_LEFT) || stickX <= -kStickThreshold) actions |= kPadLeft;
  if ((hat & SDL_HAT_RIGHT) || stickX >= kStickThreshold) actions |= kPadRight;
  if ((hat & SDL_HAT_DOWN) || stickY >= kStickThreshold || pressed(4) || pressed(5)) actions |= kPadDrop;
  if (pressed(0) || pressed(1)) actions |= kPadRotate;
  if (pressed(start)) actions |= kPadStart;
  return actions;
}

Uint32 SDLU_GetPadButtons(int pad) {
  if (pad < 0 || pad >= kMaxPads) return 0;
  if (s_scriptedInput) return s_scriptedPads[pad];
  SDL_Joystick* joystick = s_pads[pad];
  if (!joystick) return 0;
  SDL_JoystickUpdate();
  constexpr int kButtonsRead = 16;
  Sint16 axes[2] = {0, 0};
  Uint8 buttons[kButtonsRead] = {};
  const int axisCount = SDL_JoystickNumAxes(joystick) < 2 ? SDL_JoystickNumAxes(joystick) : 2;
  for (int a = 0; a < axisCount; a++) axes[a] = SDL_JoystickGetAxis(joystick, a);
  const Uint8 hat = SDL_JoystickNumHats(joystick) > 0 ? SDL_JoystickGetHat(joystick, 0) : SDL_HAT_CENTERED;
  const int buttonCount = SDL_JoystickNumButtons(joystick);
  for (int b = 0; b < buttonCount && b < kButtonsRead; b++) buttons[b] = SDL_JoystickGetButton(joystick, b);
  return SDLU_PadActions(axes, axisCount, hat, buttons, buttonCount < kButtonsRead ? buttonCount : kButtonsRead);
}

// ---- Time --------------------------------------------------------------------------

Uint32 SDLU_GetTicks() { return s_virtualClock ? s_virtualMs : SDL_GetTicks(); }

void SDLU_Delay(Uint32 ms) {
  ShowPendingAreas();
  if (s_virtualClock) {
    s_virtualMs += ms;
  } else {
    SDL_Delay(ms);
  }
}

// ---- Input and time slicing --------------------------------------------------------

void SDLU_PumpEvents() {
  static unsigned int lastPump = 0;
  const unsigned int now = MTickCount();
  if (now == lastPump) return;
  ShowPendingAreas();
  PollSDL();
  lastPump = now;
}

void SDLU_Yield() {
  ActOnEndSignal();
  SDLU_Delay(2);
  SDL_PumpEvents();
  TypePadStart();
  HandleDisplaySwitch();
  if (s_tickHook) s_tickHook();
}

void SDLU_GetMouse(MPoint* out) {
  SDLU_PumpEvents();
  *out = s_mousePosition;
}

bool SDLU_Button() {
  SDLU_PumpEvents();
  return s_mouseButton != 0;
}

bool SDLU_IsForeground() { return s_isForeground; }

void SDLU_StartWatchingTyping() {
  s_interestedInTyping = true;
  s_keyBufferPullFrom = s_keyBufferPutAt = s_keyBufferFilled = 0;
  SDL_EnableUNICODE(1);
  SDL_EnableKeyRepeat(500, 30);
}

void SDLU_StopWatchingTyping() {
  s_interestedInTyping = false;
  SDL_EnableUNICODE(0);
  SDL_EnableKeyRepeat(0, 0);
}

bool SDLU_CheckTyping(char* ascii, SDLKey* key) {
  if (s_keyBufferFilled == 0) {
    *ascii = 0;
    *key = SDLK_UNKNOWN;
    return false;
  }
  *ascii = s_keyBufferASCII[s_keyBufferPullFrom];
  *key = s_keyBufferSDL[s_keyBufferPullFrom];
  s_keyBufferPullFrom = (s_keyBufferPullFrom + 1) % kKeyBufferSize;
  s_keyBufferFilled--;
  return true;
}

int SDLU_EventFilter(const SDL_Event* e) {
  switch (e->type) {
    case SDL_KEYDOWN:
      if ((e->key.keysym.sym == SDLK_RETURN || e->key.keysym.sym == SDLK_KP_ENTER) &&
          (e->key.keysym.mod & (KMOD_LALT | KMOD_RALT))) {
        s_switchRequested = true;  // Alt+Enter: full screen or window; never typed
        break;
      }
      if (s_interestedInTyping && e->key.keysym.unicode < 128 && s_keyBufferFilled < kKeyBufferSize) {
        s_keyBufferFilled++;
        s_keyBufferASCII[s_keyBufferPutAt] = static_cast<char>(e->key.keysym.unicode);
        s_keyBufferSDL[s_keyBufferPutAt] = e->key.keysym.sym;
        s_keyBufferPutAt = (s_keyBufferPutAt + 1) % kKeyBufferSize;
      }
      if (e->key.keysym.sym == SDLK_F4 && (e->key.keysym.mod & (KMOD_LALT | KMOD_RALT))) finished = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e->button.button == SDL_BUTTON_LEFT) s_mouseButton = e->type == SDL_MOUSEBUTTONDOWN ? 1 : 0;
      s_mousePosition.v = static_cast<short>(e->button.y / s_displayScale);
      s_mousePosition.h = static_cast<short>(e->button.x / s_displayScale);
      break;
    case SDL_MOUSEMOTION:
      s_mousePosition.v = static_cast<short>(e->motion.y / s_displayScale);
      s_mousePosition.h = static_cast<short>(e->motion.x / s_displayScale);
      s_mouseButton = (e->motion.state & SDL_BUTTON(SDL_BUTTON_LEFT)) ? 1 : 0;
      break;
    case SDL_QUIT:
      finished = true;
      break;
    case SDL_VIDEOEXPOSE:
      s_exposed = true;
      break;
    case SDL_ACTIVEEVENT:
      if (e->active.state & SDL_APPINPUTFOCUS) {
        if (!e->active.gain && s_isForeground) {
          FreezeGameTickCount();
          EnableMusic(false);
          s_isForeground = false;
        } else if (e->active.gain && !s_isForeground) {
          UnfreezeGameTickCount();
          EnableMusic(musicOn);
          s_isForeground = true;
          DoFullRepaint();
        }
      }
      break;
    default:
      break;
  }
  return 0;
}

Uint8* SDLU_GetKeyState(int* numkeys) {
  int count = SDLK_LAST;
  Uint8* keys = s_scriptedInput ? s_scriptedKeys : SDL_GetKeyState(&count);
  if (numkeys) *numkeys = count;
  if (!s_scriptedInput && s_padCount == 0) return keys;
  bool start = false;
  for (int pad = 0; pad < kMaxPads; pad++) start = start || (SDLU_GetPadButtons(pad) & kPadStart) != 0;
  if (!start) return keys;
  const int copied = count < SDLK_LAST ? count : SDLK_LAST;
  std::memcpy(s_mergedKeys, keys, static_cast<size_t>(copied));
  s_mergedKeys[SDLK_ESCAPE] = 1;
  if (numkeys) *numkeys = copied;
  return s_mergedKeys;
}

const char* SDLU_GetKeyName(SDLKey key) { return SDL_GetKeyName(key); }

// ---- Seams for scenario tests ------------------------------------------------------

void SDLU_UseVirtualClock(bool on) {
  if (on && !s_virtualClock) s_virtualMs = SDL_GetTicks();
  s_virtualClock = on;
}

void SDLU_AdvanceVirtualClock(Uint32 ms) { s_virtualMs += ms; }
void SDLU_SetVirtualTicks(Uint32 ms) { s_virtualMs = ms; }

void SDLU_UseScriptedInput(bool on) {
  s_scriptedInput = on;
  if (on) SDLU_ScriptReleaseAllKeys();
}

void SDLU_ScriptKey(SDLKey key, bool down) {
  if (key <= SDLK_UNKNOWN || key >= SDLK_LAST) return;
  const bool pressed = down && !s_scriptedKeys[key];
  s_scriptedKeys[key] = down ? 1 : 0;
  if (pressed) {
    // A press also arrives as an event, as a real one does, so typing sees it too.
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.unicode = key < 128 ? static_cast<Uint16>(key) : 0;
    SDLU_EventFilter(&e);
  }
}

void SDLU_ScriptPad(int pad, Uint32 actions) {
  if (pad >= 0 && pad < kMaxPads) s_scriptedPads[pad] = actions;
}

void SDLU_ScriptReleaseAllKeys() {
  std::memset(s_scriptedKeys, 0, sizeof s_scriptedKeys);
  std::memset(s_scriptedPads, 0, sizeof s_scriptedPads);
}

void SDLU_ScriptMouse(int x, int y, bool buttonDown) {
  s_mousePosition.h = static_cast<short>(x);
  s_mousePosition.v = static_cast<short>(y);
  s_mouseButton = buttonDown ? 1 : 0;
}

void SDLU_InjectEvent(const SDL_Event* e) { SDLU_EventFilter(e); }

void SDLU_SetTickHook(void (*hook)()) { s_tickHook = hook; }
