// Full screen and the scaled window: the display's size, what it shows, where the
// mouse reads, and Alt+Enter.
#include <algorithm>
#include <string>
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

// The picture's place in an outer area of any size: the largest 4:3, a whole multiple
// of the screen when one fills seven eighths of it, centred.
TEST(FitGame, TheLargestFourByThreeWithAWholeScaleWhenOneFitsWell) {
  struct Case {
    int outerW, outerH;
    SDL_Rect placed;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},        {1280, 1024, {0, 32, 1280, 960}},   // a window maximised on 1280 x 1024
      {1920, 1080, {320, 60, 1280, 960}},  {3840, 2160, {640, 120, 2560, 1920}},  // twice, four times
      {1024, 768, {0, 0, 1024, 768}},      {800, 600, {0, 0, 800, 600}},          // no whole scale fits well
      {1366, 768, {171, 0, 1024, 768}},    {1280, 720, {160, 0, 960, 720}},
      {500, 400, {0, 12, 500, 375}},       {1400, 1100, {60, 70, 1280, 960}},
      {0, 0, {0, 0, 4, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.outerW) + " x " + std::to_string(c.outerH));
    SDL_Rect placed;
    SDLU_FitGame(c.outerW, c.outerH, &placed);
    EXPECT_EQ(placed.x, c.placed.x);
    EXPECT_EQ(placed.y, c.placed.y);
    EXPECT_EQ(placed.w, c.placed.w);
    EXPECT_EQ(placed.h, c.placed.h);
    EXPECT_EQ(placed.w * 3, placed.h * 4);
  }
}

// Every display pixel of the picture's place shows the screen pixel it falls on
// (nearest neighbour, through the same colour widening), black all round, and the
// mouse reads in screen pixels, at the screen's nearest edge over the black.
void ExpectThePictureAtItsPlace() {
  SDL_Surface* d = SDLU_GetDisplaySurface();
  SDL_Rect p;
  SDLU_GetGamePlace(&p);
  SDL_Rect fitted;
  SDLU_FitGame(d->w, d->h, &fitted);
  ASSERT_EQ(p.x, fitted.x);
  ASSERT_EQ(p.y, fitted.y);
  ASSERT_EQ(p.w, fitted.w);
  ASSERT_EQ(p.h, fitted.h);
  int wrong = 0;
  for (int dy = p.y; dy < p.y + p.h; dy += 7)
    for (int dx = p.x; dx < p.x + p.w; dx += 5) {
      const int sx = (dx - p.x) * 640 / p.w, sy = (dy - p.y) * 480 / p.h;
      wrong += DisplayPixel(dx, dy) != ScreenColourAt(sx, sy);
    }
  EXPECT_EQ(wrong, 0);
  if (p.x > 0) EXPECT_EQ(DisplayPixel(p.x - 1, p.y + p.h / 2), 0u);
  if (p.y > 0) EXPECT_EQ(DisplayPixel(p.x + p.w / 2, p.y - 1), 0u);
  if (p.x + p.w < d->w || p.y + p.h < d->h) EXPECT_EQ(DisplayPixel(d->w - 1, d->h - 1), 0u);
  struct Case {
    int x, y, h, v;
  } cases[] = {{p.x + (300 * p.w + 639) / 640, p.y + (250 * p.h + 479) / 480, 300, 250},
               {0, 0, 0, 0},
               {d->w - 1, d->h - 1, 639, 479}};
  for (const Case& c : cases) {
    InjectMotion(c.x, c.y);
    MPoint mouse;
    SDLU_GetMouse(&mouse);
    EXPECT_EQ(mouse.h, c.h) << c.x << "," << c.y;
    EXPECT_EQ(mouse.v, c.v) << c.x << "," << c.y;
  }
}

TEST_F(WindowMode, FullScreenCoversTheDesktopWithThePictureFittedAndCentred) {
  SDLU_SetWindowScale(2);
  ASSERT_TRUE(SDLU_SetFullScreen(true));
  EXPECT_TRUE(SDLU_IsFullScreen());
  PaintPattern();
  SDLU_Present();
  ExpectThePictureAtItsPlace();
}

// A window resized (or maximised) by the window manager fills itself with the picture
// at its new size, and keeps that size across full screen and back.
TEST_F(WindowMode, AResizedWindowShowsThePictureFittedAndKeepsItsSize) {
  ASSERT_TRUE(SDLU_SetFullScreen(false));
  for (const SDL_Rect& size : {SDL_Rect{0, 0, 1000, 700}, SDL_Rect{0, 0, 1280, 1000}, SDL_Rect{0, 0, 700, 900}}) {
    SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
    SDL_Event e{};
    e.type = SDL_VIDEORESIZE;
    e.resize.w = size.w;
    e.resize.h = size.h;
    SDLU_InjectEvent(&e);
    AdvanceTicks(1);
    SDLU_PumpEvents();  // the resize is made outside the event pump
    SDL_Surface* d = SDLU_GetDisplaySurface();
    ASSERT_EQ(d->w, size.w);
    ASSERT_EQ(d->h, size.h);
    PaintPattern();
    SDLU_Present();
    ExpectThePictureAtItsPlace();
  }
  ASSERT_TRUE(SDLU_SetFullScreen(true));
  ASSERT_TRUE(SDLU_SetFullScreen(false));
  EXPECT_EQ(SDLU_GetDisplaySurface()->w, 700);
  EXPECT_EQ(SDLU_GetDisplaySurface()->h, 900);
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
