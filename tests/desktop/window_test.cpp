// Full screen and the scaled window: the display's size, what it shows, where the
// mouse reads, and Alt+Enter.
#include <algorithm>
#include <vector>

#include "foundation/gameticks.h"
#include "support/testsupport.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/SDLUSeams.h"

namespace {

std::vector<bool> modesSaved;
void RememberMode(bool fullScreen) { modesSaved.push_back(fullScreen); }

// The display's colour at a point, as 0xRRGGBB.
Uint32 DisplayPixel(int x, int y) {
  SDL_Color c;
  SDLU_GetPixel(SDLU_GetDisplaySurface(), x, y, &c);
  return (static_cast<Uint32>(c.r) << 16) | (static_cast<Uint32>(c.g) << 8) | c.b;
}

// The colour the screen's pixel should show at full brightness: each channel widened
// to eight bits by repeating its top bits.
Uint32 ScreenColourAt(int x, int y) {
  const Uint16 c = reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(frontSurface->pixels) +
                                                   y * frontSurface->pitch)[x];
  const Uint32 r = c >> 11, g = (c >> 5) & 63, b = c & 31;
  return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

void InjectKey(SDLKey key, SDLMod mod) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  e.key.keysym.unicode = key == SDLK_RETURN ? '\r' : 0;
  SDLU_InjectEvent(&e);
}

void InjectMotion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = static_cast<Uint16>(x);
  e.motion.y = static_cast<Uint16>(y);
  SDLU_InjectEvent(&e);
}

class WindowMode : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenHeadlessScreen();
    ASSERT_NE(frontSurface, nullptr);
    modesSaved.clear();
    SDLU_SetDisplayModeHook(RememberMode);
  }
  void TearDown() override {
    SDLU_SetDisplayModeHook(nullptr);
    SDLU_SetFullScreen(false);
    SDLU_SetWindowScale(1);
    SDLU_SetFullScreen(true);
    SDLU_SetFullScreen(false);
  }
  // A picture on the game's screen that differs at every pixel of a corner.
  static void PaintPattern() {
    for (int y = 0; y < frontSurface->h; y++)
      for (int x = 0; x < frontSurface->w; x++)
        reinterpret_cast<Uint16*>(static_cast<Uint8*>(frontSurface->pixels) + y * frontSurface->pitch)[x] =
            static_cast<Uint16>((x * 37 + y * 1031) & 0xFFFF);
  }
};

TEST_F(WindowMode, TheWindowShowsEveryPixelAsASquareOfItsScaleAndTheMouseReadsInScreenPixels) {
  for (int scale : {2, 3, 1}) {
    SCOPED_TRACE(scale);
    SDLU_SetWindowScale(scale);
    ASSERT_TRUE(SDLU_SetFullScreen(true));
    ASSERT_TRUE(SDLU_SetFullScreen(false));
    SDL_Surface* d = SDLU_GetDisplaySurface();
    ASSERT_EQ(d->w, 640 * scale);
    ASSERT_EQ(d->h, 480 * scale);
    EXPECT_EQ(SDLU_GetDisplayScale(), scale);
    PaintPattern();
    SDLU_Present();
    for (int y : {0, 1, 239, 479})
      for (int x : {0, 1, 320, 639}) {
        const Uint32 expected = ScreenColourAt(x, y);
        EXPECT_EQ(DisplayPixel(x * scale, y * scale), expected) << x << "," << y;
        EXPECT_EQ(DisplayPixel(x * scale + scale - 1, y * scale + scale - 1), expected) << x << "," << y;
      }
    InjectMotion(300 * scale + scale - 1, 250 * scale);
    MPoint mouse;
    SDLU_GetMouse(&mouse);
    EXPECT_EQ(mouse.h, 300);
    EXPECT_EQ(mouse.v, 250);
  }
}

TEST_F(WindowMode, FullScreenCoversTheDesktopWithThePictureCentredAtAWholeScale) {
  SDLU_SetWindowScale(2);
  ASSERT_TRUE(SDLU_SetFullScreen(true));
  EXPECT_TRUE(SDLU_IsFullScreen());
  SDL_Surface* d = SDLU_GetDisplaySurface();
  const int k = std::min(d->w / 640, d->h / 480);
  ASSERT_GE(k, 1);
  EXPECT_EQ(SDLU_GetDisplayScale(), k);
  const int left = (d->w - 640 * k) / 2, top = (d->h - 480 * k) / 2;
  // The dummy driver's desktop is larger than the screen, so the picture has a border.
  ASSERT_TRUE(left > 0 || top > 0) << d->w << " x " << d->h;
  PaintPattern();
  SDLU_Present();
  for (int y : {0, 479})
    for (int x : {0, 639}) {
      EXPECT_EQ(DisplayPixel(left + x * k, top + y * k), ScreenColourAt(x, y)) << x << "," << y;
      EXPECT_EQ(DisplayPixel(left + x * k + k - 1, top + y * k + k - 1), ScreenColourAt(x, y)) << x << "," << y;
    }
  // Black all round.
  EXPECT_EQ(DisplayPixel(0, 0), 0u);
  EXPECT_EQ(DisplayPixel(d->w - 1, d->h - 1), 0u);
  if (left > 0) EXPECT_EQ(DisplayPixel(left - 1, top + 240 * k), 0u);
  if (top > 0) EXPECT_EQ(DisplayPixel(left + 320 * k, top - 1), 0u);
  // The mouse reads in screen pixels, and over the border at the screen's nearest edge.
  struct Case {
    int x, y, h, v;
  } cases[] = {{left + 300 * k + k - 1, top + 250 * k, 300, 250}, {0, 0, 0, 0}, {d->w - 1, d->h - 1, 639, 479}};
  for (const Case& c : cases) {
    InjectMotion(c.x, c.y);
    MPoint mouse;
    SDLU_GetMouse(&mouse);
    EXPECT_EQ(mouse.h, c.h) << c.x << "," << c.y;
    EXPECT_EQ(mouse.v, c.v) << c.x << "," << c.y;
  }
}

TEST_F(WindowMode, AltEnterSwitchesAtTheNextPumpAndIsNeverTyped) {
  SDLU_SetWindowScale(2);
  SDLU_StartWatchingTyping();
  const bool before = SDLU_IsFullScreen();
  const int tick = GameTickCount();
  InjectKey(SDLK_RETURN, KMOD_LALT);
  EXPECT_EQ(SDLU_IsFullScreen(), before);  // nothing happens inside the event filter
  SDLU_Yield();
  EXPECT_EQ(SDLU_IsFullScreen(), !before);
  InjectKey(SDLK_KP_ENTER, KMOD_RALT);
  SDLU_Yield();
  EXPECT_EQ(SDLU_IsFullScreen(), before);
  EXPECT_EQ(modesSaved, (std::vector<bool>{!before, before}));
  // Enter alone is a key like any other.
  InjectKey(SDLK_RETURN, KMOD_NONE);
  SDLU_Yield();
  EXPECT_EQ(SDLU_IsFullScreen(), before);
  char ascii;
  SDLKey key;
  ASSERT_TRUE(SDLU_CheckTyping(&ascii, &key));
  EXPECT_EQ(key, SDLK_RETURN);
  EXPECT_FALSE(SDLU_CheckTyping(&ascii, &key));
  SDLU_StopWatchingTyping();
  // Only the yields' own milliseconds passed on the game clock.
  EXPECT_LE(GameTickCount() - tick, 1);
}

TEST_F(WindowMode, TheSwitchDoesNotMoveTheGameClockEvenWhenItIsAlreadyFrozen) {
  const int running = freezeLevel;
  FreezeGameTickCount();
  const int frozenAt = GameTickCount();
  SDLU_SetWindowScale(2);
  SDLU_SetFullScreen(!SDLU_IsFullScreen());
  AdvanceTicks(30);
  EXPECT_EQ(GameTickCount(), frozenAt);  // still frozen: the switch kept the count of freezes
  UnfreezeGameTickCount();
  EXPECT_EQ(freezeLevel, running);
}

}  // namespace
