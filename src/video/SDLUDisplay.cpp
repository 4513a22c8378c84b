// The surface layer's display: the game's own 640 x 480 16-bit screen
// (`frontSurface`), presented on the real display through the brightness ramp, and
// the window mode.
#include "video/SDLUDisplay.h"

#include <cstdio>
#include <cstring>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

#include "foundation/error.h"
#include "foundation/gameticks.h"
#include "video/SDLU.h"
#include "video/SDLUInput.h"
#include "video/SDLUPrivate.h"

SDL_Surface* frontSurface = nullptr;
void (*DoFullRepaint)() = NoPaint;
void NoPaint() {}

namespace {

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

// The window mode: the scale of the window, the scale in use now, and a switch asked
// for by Alt+Enter, made once the event pump has returned.
bool s_fullScreen = true;
int s_windowScale = 1;
int s_displayScale = 1;
// Where the game's picture stands on the display (full screen centres it), and the
// desktop's own size, taken before the game first sets a mode.
int s_displayLeft = 0, s_displayTop = 0;
int s_desktopWidth = 0, s_desktopHeight = 0;
bool s_switchRequested = false;
// The picture's place and size on the display (SDLU_FitGame), and whether its size is
// a whole multiple of the screen's (each pixel a square of s_displayScale).
SDL_Rect s_place = {0, 0, kScreenWidth, kScreenHeight};
bool s_wholeScale = true;
// The window's size once the player has resized it (0: the window scale's), and a
// resize the window manager asked for, made once the event pump has returned.
int s_windowWidth = 0, s_windowHeight = 0;
bool s_resizeRequested = false;
int s_resizeWidth = 0, s_resizeHeight = 0;
void (*s_displayModeHook)(bool) = nullptr;
void (*s_windowSizeHook)(int, int) = nullptr;

// The lookups from each of the screen's channels to a 4-byte display's pixel, through
// the ramp; rebuilt when the ramp or the display's format changed.
void BuildWideLookups(const SDL_PixelFormat* f) {
  if (!s_wideLookupsStale && f->Rmask == s_wideMasks[0] && f->Gmask == s_wideMasks[1] && f->Bmask == s_wideMasks[2])
    return;
  auto place = [](int v8, Uint8 loss, Uint8 shift) { return static_cast<Uint32>((s_gammaRamp[v8] >> 8) >> loss) << shift; };
  for (int v = 0; v < 32; v++) {
    const int v8 = (v << 3) | (v >> 2);
    // A display that keeps an alpha channel (the browser's canvas) gets every pixel opaque.
    s_redWide[v] = place(v8, f->Rloss, f->Rshift) | f->Amask;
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
    if (showHook) showHook(s_pendingAreas, shown);
    SDL_UpdateRects(s_display, shown, s_pendingAreas);
  }
}

void QueueArea(int x, int y, int w, int h) {
  if (s_pendingCount == kPendingAreas) ShowPendingAreas();
  s_pendingAreas[s_pendingCount++] = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                                      static_cast<Uint16>(h)};
}

// The display's column (or row) of the picture's place for each column of the
// screen's picture: nearest neighbour, so that every pixel keeps hard edges.
std::vector<int> s_sourceColumn, s_sourceRow;

// Copies an area of the game's screen, already cut to the screen, to a picture of a
// size that is no whole multiple of the screen's: each display pixel of the area's
// place takes the screen pixel it falls on.
void PresentAreaScaled(int x, int y, int w, int h) {
  const SDL_Rect p = s_place;
  int dx0 = p.x + x * p.w / kScreenWidth, dx1 = p.x + ((x + w) * p.w + kScreenWidth - 1) / kScreenWidth;
  int dy0 = p.y + y * p.h / kScreenHeight, dy1 = p.y + ((y + h) * p.h + kScreenHeight - 1) / kScreenHeight;
  if (dx0 < 0) dx0 = 0;
  if (dy0 < 0) dy0 = 0;
  if (dx1 > s_display->w) dx1 = s_display->w;
  if (dy1 > s_display->h) dy1 = s_display->h;
  if (dx1 <= dx0 || dy1 <= dy0) return;
  s_sourceColumn.resize(static_cast<size_t>(s_display->w));
  s_sourceRow.resize(static_cast<size_t>(s_display->h));
  for (int dx = dx0; dx < dx1; dx++) {
    const int sx = (dx - p.x) * kScreenWidth / p.w;
    s_sourceColumn[static_cast<size_t>(dx)] = sx < 0 ? 0 : (sx >= kScreenWidth ? kScreenWidth - 1 : sx);
  }
  for (int dy = dy0; dy < dy1; dy++) {
    const int sy = (dy - p.y) * kScreenHeight / p.h;
    s_sourceRow[static_cast<size_t>(dy)] = sy < 0 ? 0 : (sy >= kScreenHeight ? kScreenHeight - 1 : sy);
  }
  const SDL_PixelFormat* f = s_display->format;
  const int bytes = f->BytesPerPixel;
  if (bytes == 4) BuildWideLookups(f);
  if (SDL_MUSTLOCK(s_display)) SDL_LockSurface(s_display);
  for (int dy = dy0; dy < dy1; dy++) {
    const Uint16* from = SDLUi_RowOf(frontSurface, s_sourceRow[static_cast<size_t>(dy)]);
    Uint8* to = static_cast<Uint8*>(s_display->pixels) + dy * s_display->pitch;
    for (int dx = dx0; dx < dx1; dx++) {
      const Uint16 c = from[s_sourceColumn[static_cast<size_t>(dx)]];
      if (bytes == 4) {
        reinterpret_cast<Uint32*>(to)[dx] = s_redWide[c >> 11] | s_greenWide[(c >> 5) & 0x3F] | s_blueWide[c & 0x1F];
        continue;
      }
      const int r = s_gammaRamp[((c >> 11) << 3) | (c >> 13)] >> 8;
      const int g = s_gammaRamp[(((c >> 5) & 0x3F) << 2) | ((c >> 9) & 3)] >> 8;
      const int b = s_gammaRamp[((c & 0x1F) << 3) | ((c >> 2) & 7)] >> 8;
      const Uint32 pixel = SDL_MapRGB(s_display->format, static_cast<Uint8>(r), static_cast<Uint8>(g),
                                      static_cast<Uint8>(b));
      Uint8* out = to + dx * bytes;
      switch (bytes) {
        case 2: *reinterpret_cast<Uint16*>(out) = static_cast<Uint16>(pixel); break;
        case 3: std::memcpy(out, &pixel, 3); break;
        default: *out = static_cast<Uint8>(pixel); break;
      }
    }
  }
  if (SDL_MUSTLOCK(s_display)) SDL_UnlockSurface(s_display);
  QueueArea(dx0, dy0, dx1 - dx0, dy1 - dy0);
}

// Copies an area of the game's screen to the display, through the brightness ramp,
// each pixel as a square of the display's scale.
void PresentArea(int x, int y, int w, int h) {
  if (!presentingOn || !s_display || !frontSurface || s_display == frontSurface) return;
  if (x < 0) { w += x; x = 0; }
  if (y < 0) { h += y; y = 0; }
  if (x + w > frontSurface->w) w = frontSurface->w - x;
  if (y + h > frontSurface->h) h = frontSurface->h - y;
  if (w <= 0 || h <= 0) return;
  if (!s_wholeScale) {
    PresentAreaScaled(x, y, w, h);
    return;
  }
  const int k = s_displayScale, offsetX = s_displayLeft, offsetY = s_displayTop;
  if (x + w > (s_display->w - offsetX) / k) w = (s_display->w - offsetX) / k - x;
  if (y + h > (s_display->h - offsetY) / k) h = (s_display->h - offsetY) / k - y;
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
    const Uint16* from = SDLUi_RowOf(frontSurface, row) + x;
    Uint8* to = static_cast<Uint8*>(s_display->pixels) + (offsetY + row * k) * s_display->pitch + (offsetX + x * k) * bytes;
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
  QueueArea(offsetX + left * k, offsetY + firstRow * k, (right - left) * k, (lastRow + 1 - firstRow) * k);
}

// Moves the game's window so that its top-left corner is at (x, y) of an X11 desktop.
// SDL leaves a window where it stood when it changes the window's size, and without a
// window manager nothing else moves it. Nothing happens off X11 (the dummy driver).
void PlaceWindow(int x, int y) {
#ifdef __EMSCRIPTEN__
  // In the browser the page places the canvas.
  (void)x;
  (void)y;
#else
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return;
  if (info.info.x11.lock_func) info.info.x11.lock_func();
  const Window window = info.info.x11.wmwindow ? info.info.x11.wmwindow : info.info.x11.window;
  XMoveWindow(info.info.x11.display, window, x, y);
  XFlush(info.info.x11.display);
  if (info.info.x11.unlock_func) info.info.x11.unlock_func();
#endif
}

// The window icon at every size, as X11's _NET_WM_ICON wants it: for each size its
// width, its height and its pixels as 0xAARRGGBB, one to a long.
std::vector<unsigned long> s_iconProperty;

void GiveWindowIcons() {
#ifndef __EMSCRIPTEN__
  if (s_iconProperty.empty()) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return;
  if (info.info.x11.lock_func) info.info.x11.lock_func();
  Display* x = info.info.x11.display;
  const Window window = info.info.x11.wmwindow ? info.info.x11.wmwindow : info.info.x11.window;
  const Atom icon = XInternAtom(x, "_NET_WM_ICON", False), cardinal = XInternAtom(x, "CARDINAL", False);
  XChangeProperty(x, window, icon, cardinal, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(s_iconProperty.data()),
                  static_cast<int>(s_iconProperty.size()));
  XFlush(x);
  if (info.info.x11.unlock_func) info.info.x11.unlock_func();
#endif
}

// Opens the real display in one mode and places the picture on it (SDLU_FitGame).
// Full screen takes the whole desktop at its own size, so that nothing depends on the
// window manager or a mode change to fill the screen; a window is as large as the
// player last made it (or the window scale's multiple of the screen) and can be
// resized and maximised. Full screen is put at the desktop's corner and a new window
// in its middle; a window that was only resized stays where it is.
SDL_Surface* OpenDisplay(bool fullScreen, bool place = true) {
  if (s_desktopWidth == 0) {
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info && info->current_w >= kScreenWidth && info->current_h >= kScreenHeight)
      s_desktopWidth = info->current_w, s_desktopHeight = info->current_h;
  }
  SDL_Surface* display = nullptr;
  if (fullScreen && s_desktopWidth > 0)
    display = SDL_SetVideoMode(s_desktopWidth, s_desktopHeight, kDisplayDepth, SDL_SWSURFACE | SDL_FULLSCREEN);
  const int w = s_windowWidth > 0 ? s_windowWidth : kScreenWidth * s_windowScale;
  const int h = s_windowHeight > 0 ? s_windowHeight : kScreenHeight * s_windowScale;
  if (!display && fullScreen) display = SDL_SetVideoMode(kScreenWidth, kScreenHeight, kDisplayDepth, SDL_SWSURFACE | SDL_FULLSCREEN);
  if (!display && !fullScreen) display = SDL_SetVideoMode(w, h, kDisplayDepth, SDL_SWSURFACE | SDL_RESIZABLE);
  // A window too large for the system still opens at the screen's own size.
  if (!display && !fullScreen)
    display = SDL_SetVideoMode(kScreenWidth, kScreenHeight, kDisplayDepth, SDL_SWSURFACE | SDL_RESIZABLE);
  if (!display) return nullptr;
  SDLU_FitGame(display->w, display->h, &s_place);
  s_wholeScale = s_place.w % kScreenWidth == 0 && s_place.h == s_place.w / kScreenWidth * kScreenHeight;
  s_displayScale = s_wholeScale ? s_place.w / kScreenWidth : 1;
  s_displayLeft = s_place.x;
  s_displayTop = s_place.y;
  if (s_place.x > 0 || s_place.y > 0 || s_place.w < display->w || s_place.h < display->h) {
    SDL_FillRect(display, nullptr, SDL_MapRGB(display->format, 0, 0, 0));
    SDL_UpdateRect(display, 0, 0, 0, 0);
  }
  if (place && s_desktopWidth > 0) {
    const int x = (s_desktopWidth - display->w) / 2, y = (s_desktopHeight - display->h) / 2;
    PlaceWindow(x < 0 ? 0 : x, y < 0 ? 0 : y);
  }
  GiveWindowIcons();
  return display;
}

}  // namespace

void SDLUi_ShowPendingAreas() { ShowPendingAreas(); }
void SDLUi_DisplayToScreen(int* x, int* y) {
  // Off the picture's left or top edge reads as -1, so that it is kept at the edge.
  const int dx = *x - s_place.x, dy = *y - s_place.y;
  *x = dx < 0 ? -1 : dx * kScreenWidth / (s_place.w > 0 ? s_place.w : kScreenWidth);
  *y = dy < 0 ? -1 : dy * kScreenHeight / (s_place.h > 0 ? s_place.h : kScreenHeight);
}
void SDLUi_RequestResize(int w, int h) {
  s_resizeRequested = true;
  s_resizeWidth = w;
  s_resizeHeight = h;
}
void SDLUi_MarkExposed() { s_exposed = true; }
void SDLUi_RequestDisplaySwitch() { s_switchRequested = true; }

// A switch asked for by Alt+Enter, made outside SDL's event pump.
void SDLUi_HandleDisplaySwitch() {
  if (s_resizeRequested) {
    s_resizeRequested = false;
    if (!s_fullScreen && s_display && (s_resizeWidth != s_display->w || s_resizeHeight != s_display->h))
      SDLU_SetWindowSize(s_resizeWidth, s_resizeHeight);
  }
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

void SDLU_BlitFrontSurface(SDL_Surface* src, SDL_Rect* srcRect, SDL_Rect* dstRect) {
  SDL_Rect dest = *dstRect;
  SDLU_BlitSurface(src, srcRect, frontSurface, &dest);
  *dstRect = dest;
  SDLU_UpdateRect(frontSurface, dest.x, dest.y, dest.w, dest.h);
}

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

void SDLU_SetWindowScale(int scale) {
  s_windowScale = scale < 1 ? 1 : (scale > 8 ? 8 : scale);
  s_windowWidth = s_windowHeight = 0;  // the window is that multiple again
}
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

void SDLU_FitGame(int outerWidth, int outerHeight, SDL_Rect* placed) {
  const int outerW = outerWidth < 4 ? 4 : outerWidth, outerH = outerHeight < 3 ? 3 : outerHeight;
  // The largest 4:3 area inside, in steps of 4 x 3 so that it is exactly 4:3.
  int units = outerW / 4;
  if (outerH / 3 < units) units = outerH / 3;
  int w = units * 4, h = units * 3;
  // A whole multiple of the screen that fills at least seven eighths of that width is
  // taken instead: every pixel then is a square of the same size.
  const int k = w / kScreenWidth;
  if (k >= 1 && kScreenWidth * k * 8 >= w * 7) {
    w = kScreenWidth * k;
    h = kScreenHeight * k;
  }
  placed->x = static_cast<Sint16>((outerW - w) / 2);
  placed->y = static_cast<Sint16>((outerH - h) / 2);
  placed->w = static_cast<Uint16>(w);
  placed->h = static_cast<Uint16>(h);
}

void SDLU_GetGamePlace(SDL_Rect* placed) { *placed = s_place; }

bool SDLU_SetWindowSize(int w, int h) {
  if (w < 4 || h < 3) return false;
  s_windowWidth = w;
  s_windowHeight = h;
  if (!s_display || s_fullScreen) return true;
  FreezeGameTickCount();
  SDL_Surface* display = OpenDisplay(false, false);
  if (display) s_display = display;
  else s_display = OpenDisplay(false, false);
  if (!s_display) Error("The window could not be opened again at its new size.");
  SDL_SetCursor(SDL_GetCursor());
  SDLU_Present();
  UnfreezeGameTickCount();
  if (s_windowSizeHook) s_windowSizeHook(s_display->w, s_display->h);
  return display != nullptr;
}

void SDLU_GetWindowSize(int* w, int* h) {
  *w = s_windowWidth > 0 ? s_windowWidth : kScreenWidth * s_windowScale;
  *h = s_windowHeight > 0 ? s_windowHeight : kScreenHeight * s_windowScale;
}

void SDLU_SetWindowSizeHook(void (*hook)(int w, int h)) { s_windowSizeHook = hook; }


void SDLU_SetWindowIcons(SDL_Surface* const* icons, int count) {
  s_iconProperty.clear();
  for (int i = 0; i < count; i++) {
    SDL_Surface* rgba = icons[i] ? SDL_CreateRGBSurface(SDL_SWSURFACE, icons[i]->w, icons[i]->h, 32, 0x00FF0000,
                                                        0x0000FF00, 0x000000FF, 0xFF000000)
                                 : nullptr;
    if (!rgba) continue;
    SDL_Surface* from = icons[i];
    const bool alpha = (from->flags & SDL_SRCALPHA) != 0;
    if (alpha) SDL_SetAlpha(from, 0, 255);  // copy the alpha channel, do not blend with it
    SDL_BlitSurface(from, nullptr, rgba, nullptr);
    if (alpha) SDL_SetAlpha(from, SDL_SRCALPHA, 255);
    s_iconProperty.push_back(static_cast<unsigned long>(rgba->w));
    s_iconProperty.push_back(static_cast<unsigned long>(rgba->h));
    for (int y = 0; y < rgba->h; y++) {
      const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch);
      for (int x = 0; x < rgba->w; x++)
        s_iconProperty.push_back(from->format->Amask || alpha ? row[x] : (row[x] | 0xFF000000u));
    }
    SDL_FreeSurface(rgba);
  }
  if (s_display) GiveWindowIcons();
}
