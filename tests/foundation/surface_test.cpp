// The surface layer: conversions and their clipping, masks, the drawing stack,
// brightness, typing and the event filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "foundation/gameticks.h"
#include "foundation/run.h"
#include "support/testsupport.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/SDLUSeams.h"
#include "video/keys.h"

namespace {

// The pitch counts bytes and may include padding, so the row offset is added to a byte pointer and
// only x is counted in 16-bit pixels. Nothing checks the bounds: x and y must lie inside the
// surface.
Uint16* Pixel16(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch) + x;
}

// Red and blue get five bits and green six, so green is the one channel that gains or loses a bit
// when copied to or from a 15-bit surface. The caller frees the result.
SDL_Surface* Make565(int w, int h) {
  return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
}

// Builds a picture of one flat colour. The masks put red in the lowest byte, which on a
// little-endian machine matches the order in which the loop writes the bytes. The caller frees the
// result.
SDL_Surface* Make24(int w, int h, Uint8 r, Uint8 g, Uint8 b) {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // Rows are reached through the pitch because they can be padded: two pixels take 6 bytes,
      // but SDL rounds the row up to 8.
      Uint8* at = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 3;
      at[0] = r;
      at[1] = g;
      at[2] = b;
    }
  return s;
}

// Every test starts from headless SDL but without asking for a screen. Tests that read
// frontSurface or the display call OpenHeadlessScreen themselves.
class SurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override { StartHeadlessSDL(); }
};

// DoFullRepaint is a plain function pointer with no argument to carry a counter, so the count is a
// global that the test sets to zero first.
int repaints = 0;
void CountRepaint() { repaints++; }

// The event is zeroed first, so fields not set here hold no stray values when the filter reads
// them. A unicode of 0 stands for a key that types no character.
SDL_Event KeyDown(SDLKey sym, Uint16 unicode, SDLMod mod = KMOD_NONE) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.unicode = unicode;
  e.key.keysym.mod = mod;
  return e;
}

// Only the input focus is named in the state, not the mouse focus or the minimised state, which
// SDL reports through the same event type.
SDL_Event Focus(bool gain) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_ACTIVEEVENT;
  e.active.gain = gain ? 1 : 0;
  e.active.state = SDL_APPINPUTFOCUS;
  return e;
}

}  // namespace

// Asking for 16 bits yields a 15-bit surface filled with white, and the other depths have their
// own fills. An 8-bit surface carries an inverted gray ramp, where index i has the level 255 - i,
// so index 10 is 245.
TEST_F(SurfaceTest, SurfaceKindsHaveTheirFormatsPalettesAndFills) {
  SDL_Rect all = {0, 0, 20, 4};
  SDL_Surface* s16 = SDLU_InitSurface(&all, 16);
  EXPECT_EQ(s16->format->BitsPerPixel, 15);
  // The last pixel of the last row is read, so a fill that stopped short of the far corner would
  // show.
  EXPECT_EQ(*Pixel16(s16, 19, 3), 0x7FFF);
  SDL_FreeSurface(s16);

  SDL_Rect part = {2, 1, 3, 2};
  SDL_Surface* s8 = SDLU_InitSurface(&part, 8);
  EXPECT_EQ(s8->format->palette->colors[0].r, 255);
  EXPECT_EQ(s8->format->palette->colors[255].r, 0);
  EXPECT_EQ(s8->format->palette->colors[10].g, 245);
  SDL_FreeSurface(s8);

  SDL_Surface* s1 = SDLU_InitSurface(&all, 1);
  EXPECT_EQ(s1->format->BitsPerPixel, 1);
  for (int y = 0; y < 4; y++) EXPECT_EQ(static_cast<Uint8*>(s1->pixels)[y * s1->pitch], 0);
  SDL_FreeSurface(s1);

  // A death test runs its statement in a child process, so the exit does not end this test run.
  // The text must match what the child writes to its error output.
  EXPECT_EXIT(SDLU_InitSurface(&all, 24), ::testing::ExitedWithCode(1), "SDLU_InitSurface: SDL_CreateRGBSurface");
}

// Going up, green is widened by repeating its top bit: 0x0200 is green 16, which becomes 32 + 1 =
// 33, or 0x0420. Going down, the lowest green bit is dropped, so 0x0020 turns into 0 while full
// green stays full.
TEST_F(SurfaceTest, FifteenAndSixteenBitPixelsConvertExactly) {
  SDL_Rect one = {0, 0, 1, 1};
  SDL_Surface* s15 = SDLU_InitSurface(&one, 16);
  SDL_Surface* s16 = Make565(1, 1);
  struct {
    Uint16 from, to;
  } up[] = {{0x7FFF, 0xFFFF}, {0x0200, 0x0420}, {0x001F, 0x001F}, {0x7C00, 0xF800}, {0, 0}};
  for (const auto& c : up) {
    *Pixel16(s15, 0, 0) = c.from;
    // A blit may rewrite the rectangles it is given, so each round starts from new copies.
    SDL_Rect from = one, to = one;
    EXPECT_EQ(SDLU_BlitSurface(s15, &from, s16, &to), 0);
    EXPECT_EQ(*Pixel16(s16, 0, 0), c.to) << std::hex << c.from;
  }
  struct {
    Uint16 from, to;
  } down[] = {{0xFFFF, 0x7FFF}, {0x0020, 0x0000}, {0x07E0, 0x03E0}, {0xF81F, 0x7C1F}};
  for (const auto& c : down) {
    *Pixel16(s16, 0, 0) = c.from;
    SDL_Rect from = one, to = one;
    SDLU_BlitSurface(s16, &from, s15, &to);
    EXPECT_EQ(*Pixel16(s15, 0, 0), c.to) << std::hex << c.from;
  }
  SDL_FreeSurface(s15);
  SDL_FreeSurface(s16);
}

// A copy between two 15-bit surfaces writes exactly what SDL's own blit writes and
// leaves the destination rectangle as SDL leaves it, whatever the rectangles.
TEST_F(SurfaceTest, ACopyBetweenSurfacesOfOneFormatMatchesSdlsOwnBlit) {
  // The two flags replace a rectangle with a null pointer, which a blit reads as the whole source
  // or as the top left corner of the destination.
  struct Case {
    const char* name;
    SDL_Rect from, to, clip;
    bool wholeSource, noDestination;
  };
  const SDL_Rect noClip = {0, 0, 12, 9};
  // A blit takes its size from the source rectangle and ignores the destination's, hence the odd
  // 99, 0 and 1 sizes. A negative source start moves the destination along: {-3, -2, 6, 5} sent to
  // (4, 4) ends as 3 by 3 pixels at (7, 6).
  const Case cases[] = {
      {"inside", {2, 1, 5, 4}, {3, 2, 99, 99}, noClip, false, false},
      {"source left and above its surface", {-3, -2, 6, 5}, {4, 4, 0, 0}, noClip, false, false},
      {"source past its surface", {7, 5, 9, 9}, {0, 0, 1, 1}, noClip, false, false},
      {"destination left and above", {0, 0, 6, 6}, {-4, -3, 6, 6}, noClip, false, false},
      {"destination past the right edge", {0, 0, 8, 3}, {9, 7, 8, 3}, noClip, false, false},
      {"a clip rectangle inside", {0, 0, 10, 8}, {1, 1, 10, 8}, {3, 2, 4, 3}, false, false},
      {"wholly outside the clip", {0, 0, 3, 3}, {8, 8, 3, 3}, {0, 0, 5, 5}, false, false},
      {"whole source", {0, 0, 0, 0}, {2, 3, 0, 0}, noClip, true, false},
      {"no destination rectangle", {1, 1, 4, 4}, {0, 0, 0, 0}, noClip, false, true},
  };
  SDL_Rect area = {0, 0, 10, 7};
  SDL_Rect target = {0, 0, 12, 9};
  // Rows are 10 pixels wide and step by 32, so each source pixel has a value of its own, from 1 to
  // 202. A copy shifted by a single pixel would then differ.
  SDL_Surface* src = SDLU_InitSurface(&area, 16);
  for (int y = 0; y < 7; y++)
    for (int x = 0; x < 10; x++) *Pixel16(src, x, y) = static_cast<Uint16>(y * 32 + x + 1);
  SDL_Surface* ours = SDLU_InitSurface(&target, 16);
  SDL_Surface* theirs = SDLU_InitSurface(&target, 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both destinations get the same fill and the same clip, so a difference afterwards comes from
    // the blits alone.
    for (SDL_Surface* s : {ours, theirs}) {
      SDL_FillRect(s, nullptr, 0x1234);
      SDL_Rect clip = c.clip;
      SDL_SetClipRect(s, &clip);
    }
    // Each blit works on its own copies, because the rectangles it leaves behind are part of what
    // is compared.
    SDL_Rect fromOurs = c.from, fromTheirs = c.from, toOurs = c.to, toTheirs = c.to;
    EXPECT_EQ(SDLU_BlitSurface(src, c.wholeSource ? nullptr : &fromOurs, ours, c.noDestination ? nullptr : &toOurs), 0);
    EXPECT_EQ(SDL_UpperBlit(src, c.wholeSource ? nullptr : &fromTheirs, theirs, c.noDestination ? nullptr : &toTheirs), 0);
    EXPECT_EQ(toOurs.x, toTheirs.x);
    EXPECT_EQ(toOurs.y, toTheirs.y);
    EXPECT_EQ(toOurs.w, toTheirs.w);
    EXPECT_EQ(toOurs.h, toTheirs.h);
    // The whole surface is compared, not just the target area, so a write outside the clip counts
    // too. The sum keeps it to one failure per case.
    int differing = 0;
    for (int y = 0; y < 9; y++)
      for (int x = 0; x < 12; x++) differing += *Pixel16(ours, x, y) != *Pixel16(theirs, x, y);
    EXPECT_EQ(differing, 0);
  }
  SDL_FreeSurface(src);
  SDL_FreeSurface(ours);
  SDL_FreeSurface(theirs);
}

// Five of the ten columns fall off the left edge, so the source start has to move right by five as
// well. The values 1 to 10 lie in the blue bits, which are the same in both formats, so they show
// directly which source column arrived.
TEST_F(SurfaceTest, ConversionClipsADestinationLeftOfTheSurfaceAndSkipsOneOutside) {
  SDL_Rect area = {0, 0, 10, 2};
  SDL_Surface* src = SDLU_InitSurface(&area, 16);
  SDL_Surface* dst = Make565(10, 2);
  for (int x = 0; x < 10; x++) *Pixel16(src, x, 0) = static_cast<Uint16>(x + 1);
  // The background has to be zero for the check that the pixel just past the copied part was left
  // alone.
  std::memset(dst->pixels, 0, static_cast<size_t>(dst->pitch) * 2);

  SDL_Rect from = {0, 0, 10, 1}, to = {-5, 0, 10, 1};
  SDLU_BlitSurface(src, &from, dst, &to);
  EXPECT_EQ(to.x, 0);
  EXPECT_EQ(to.w, 5);
  EXPECT_EQ(*Pixel16(dst, 0, 0), 6);  // source x + 5 lands at destination x 0
  EXPECT_EQ(*Pixel16(dst, 4, 0), 10);
  EXPECT_EQ(*Pixel16(dst, 5, 0), 0);

  // This starts at column 20 of a surface 10 wide. Nothing is left to copy, and the caller learns
  // that from a rectangle of size zero.
  SDL_Rect outside = {20, 0, 4, 1};
  from = {0, 0, 4, 1};
  SDLU_BlitSurface(src, &from, dst, &outside);
  EXPECT_EQ(outside.w, 0);
  EXPECT_EQ(outside.h, 0);
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}

// Squares where x + y is even round to the nearest 5-bit level and the others truncate. A channel
// of 4 lies halfway: (4 + 4) >> 3 is 1, while 4 >> 3 is 0.
TEST_F(SurfaceTest, DitheredConversionAlternatesRoundingAndTruncating) {
  SDL_Surface* four = Make24(2, 2, 4, 4, 4);
  SDL_Rect area = {0, 0, 2, 2};
  SDL_Surface* out = SDLU_InitSurface(&area, 16);
  SDL_Rect from = area, to = area;
  EXPECT_EQ(SDLU_BlitSurfaceHQ(four, &from, out, &to), 0);
  EXPECT_EQ(*Pixel16(out, 0, 0), (1 << 10) | (1 << 5) | 1);
  EXPECT_EQ(*Pixel16(out, 1, 0), 0);
  EXPECT_EQ(*Pixel16(out, 0, 1), 0);
  EXPECT_EQ(*Pixel16(out, 1, 1), (1 << 10) | (1 << 5) | 1);
  // Rounding must not carry out of the channel: 252 + 4 is 256, which would give level 32 where
  // five bits hold at most 31. Both squares have to come out as full white.
  for (Uint8 v : {252, 255}) {
    SDL_Surface* bright = Make24(2, 2, v, v, v);
    from = area;
    to = area;
    SDLU_BlitSurfaceHQ(bright, &from, out, &to);
    EXPECT_EQ(*Pixel16(out, 0, 0), 0x7FFF);
    EXPECT_EQ(*Pixel16(out, 1, 0), 0x7FFF);
    SDL_FreeSurface(bright);
  }
  // Red, green and blue in memory order.
  SDL_Surface* red = Make24(1, 1, 255, 0, 8);
  from = to = {0, 0, 1, 1};
  SDLU_BlitSurfaceHQ(red, &from, out, &to);
  // The three channels differ, so a swap of red and blue would show. Blue 8 gives level 1 whether
  // it is rounded or truncated.
  EXPECT_EQ(*Pixel16(out, 0, 0), (31 << 10) | 1);
  SDL_FreeSurface(red);
  SDL_FreeSurface(four);
  SDL_FreeSurface(out);
}

// The generator writes its colour pictures with the two lowest bits of every channel
// cleared, which is free only while no way the game reads a picture keeps them: the
// dithered conversion to a drawing surface (either square of the checkerboard) and the
// copy onto the 5-6-5 screen (the opening pictures and the game-over page).
TEST_F(SurfaceTest, NoWayAPictureIsReadKeepsTheTwoLowestBitsOfAChannel) {
  // Every value of one channel at a time, on both squares of the checkerboard.
  for (int channel = 0; channel < 3; channel++) {
    SCOPED_TRACE("channel " + std::to_string(channel));
    // The column is the channel value, and the two rows put each value on both kinds of square,
    // since the parity of x + y flips from one row to the next.
    SDL_Surface* exact = Make24(256, 2, 0, 0, 0);
    SDL_Surface* cleared = Make24(256, 2, 0, 0, 0);
    for (int y = 0; y < 2; y++)
      for (int v = 0; v < 256; v++) {
        static_cast<Uint8*>(exact->pixels)[y * exact->pitch + v * 3 + channel] = static_cast<Uint8>(v);
        // For example 7 becomes 4. Rounded to five bits, both give level 1, and truncated, both
        // give 0.
        static_cast<Uint8*>(cleared->pixels)[y * cleared->pitch + v * 3 + channel] = static_cast<Uint8>(v & 0xFC);
      }
    SDL_Rect area = {0, 0, 256, 2};
    SDL_Surface* drawn[2] = {SDLU_InitSurface(&area, 16), SDLU_InitSurface(&area, 16)};
    SDL_Surface* shown[2] = {Make565(256, 2), Make565(256, 2)};
    SDL_Surface* from[2] = {exact, cleared};
    // Index 0 is the exact picture and index 1 the cleared one. Each goes to a 15-bit drawing
    // surface and to a 5-6-5 surface, with rectangles renewed before each blit.
    for (int i = 0; i < 2; i++) {
      SDL_Rect a = area, b = area;
      SDLU_BlitSurfaceHQ(from[i], &a, drawn[i], &b);
      a = area, b = area;
      SDLU_BlitSurfaceHQ(from[i], &a, shown[i], &b);
    }
    int levels = 0;  // a conversion that lost every value would pass the comparison alone
    for (int y = 0; y < 2; y++)
      for (int v = 0; v < 256; v++) {
        EXPECT_EQ(*Pixel16(drawn[0], v, y), *Pixel16(drawn[1], v, y)) << "value " << v << ", row " << y;
        EXPECT_EQ(*Pixel16(shown[0], v, y), *Pixel16(shown[1], v, y)) << "value " << v << ", row " << y;
        if (v > 0 && *Pixel16(shown[0], v, y) != *Pixel16(shown[0], v - 1, y)) levels++;
      }
    // Five bits have 32 levels and so 31 steps along a row, while green's six bits have 63. The
    // factor 2 is for the two rows.
    EXPECT_EQ(levels, 2 * (channel == 1 ? 63 : 31));
    for (SDL_Surface* s : {exact, cleared, drawn[0], drawn[1], shown[0], shown[1]}) SDL_FreeSurface(s);
  }
}
// The inverted palette gives index 255 a red of 0, so those pixels set their bit, leftmost pixel
// in the highest bit. The first eight values read 10100001, which is 0xA1, and the last four read
// 0100.
TEST_F(SurfaceTest, EightBitPicturesBecomeMasksWhereTheColourHasNoRed) {
  SDL_Rect area = {0, 0, 12, 1};
  SDL_Surface* gray = SDLU_InitSurface(&area, 8);
  const Uint8 values[12] = {255, 0, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0};
  std::memcpy(gray->pixels, values, sizeof values);
  SDL_Surface* mask = SDLU_InitSurface(&area, 1);
  SDL_Rect from = area, to = area;
  SDLU_BlitSurface(gray, &from, mask, &to);
  const Uint8* bits = static_cast<Uint8*>(mask->pixels);
  EXPECT_EQ(bits[0], 0xA1);
  // The surface is 12 pixels wide, so the low four bits of the second byte belong to no pixel and
  // are left out of the check.
  EXPECT_EQ(bits[1] & 0xF0, 0x40);
  SDL_FreeSurface(gray);
  SDL_FreeSurface(mask);
}

// Surfaces must be released in the reverse order of their acquisition. The misuse cases each end
// the process, so they run in child processes and leave this one's stack as it was.
TEST_F(SurfaceTest, TheDrawingStackNestsAndRefusesMisuse) {
  SDL_Rect one = {0, 0, 1, 1};
  SDL_Surface* a = SDLU_InitSurface(&one, 16);
  SDL_Surface* b = SDLU_InitSurface(&one, 16);
  SDLU_AcquireSurface(a);
  SDLU_AcquireSurface(b);
  EXPECT_EQ(SDLU_GetCurrentSurface(), b);
  // The child inherits a stack with b on top, so releasing a there is out of order. In this
  // process both are still held afterwards and can be released properly.
  EXPECT_EXIT(SDLU_ReleaseSurface(a), ::testing::ExitedWithCode(1), "SDLU_ReleaseSurface: out of order");
  SDLU_ReleaseSurface(b);
  EXPECT_EQ(SDLU_GetCurrentSurface(), a);
  SDLU_ReleaseSurface(a);
  EXPECT_EQ(SDLU_AcquireDepth(), 0);
  EXPECT_EXIT(SDLU_ReleaseSurface(a), ::testing::ExitedWithCode(1), "SDLU_ReleaseSurface: underflow");
  // The stack is empty here, so the eleventh acquisition at the latest must be refused.
  EXPECT_EXIT(
      {
        for (int i = 0; i < 11; i++) SDLU_AcquireSurface(a);
      },
      ::testing::ExitedWithCode(1), "SDLU_AcquireSurface: overflow");
  SDL_FreeSurface(a);
  SDL_FreeSurface(b);
}

// At full brightness level i is i * 257, so 255 reaches 65535. Half of that is cut, not rounded:
// 32767.5 gives 32767, and level 1 gives 128 from 128.5.
TEST_F(SurfaceTest, BrightnessRampScalesEveryLevel) {
  SDLU_SetBrightness(0.5f);
  EXPECT_EQ(SDLU_GetGammaRamp()[255], 32767);
  EXPECT_EQ(SDLU_GetGammaRamp()[1], 128);
  SDLU_SetBrightness(1.0f);
  EXPECT_EQ(SDLU_GetGammaRamp()[255], 65535);
  SDLU_SetBrightness(0.0f);
  EXPECT_EQ(SDLU_GetGammaRamp()[255], 0);
  // Brightness is shared by the whole process, so it goes back to full for the tests that follow.
  SDLU_SetBrightness(1.0f);
}

TEST_F(SurfaceTest, TypingBufferHoldsSixteenKeys) {
  SDLU_StartWatchingTyping();
  for (int i = 0; i < 17; i++) {
    // SDL numbers its letter keys by their ASCII codes, so key and character advance together,
    // from a to q.
    SDL_Event e = KeyDown(static_cast<SDLKey>(SDLK_a + i), static_cast<Uint16>('a' + i));
    SDLU_InjectEvent(&e);
  }
  SDL_Event high = KeyDown(SDLK_WORLD_0, 0xE9);
  char ascii;
  SDLKey key;
  // Keys come out in the order they were typed. This read also frees one slot in the full buffer,
  // which the rest of the test depends on.
  ASSERT_TRUE(SDLU_CheckTyping(&ascii, &key));
  EXPECT_EQ(ascii, 'a');
  EXPECT_EQ(key, SDLK_a);
  // Were this character stored, it would take the one free slot and the z after it would be lost.
  SDLU_InjectEvent(&high);  // not buffered: above 127
  SDL_Event last = KeyDown(SDLK_z, 'z');
  SDLU_InjectEvent(&last);  // takes the freed slot
  int count = 1;
  char lastTyped = 0;
  while (SDLU_CheckTyping(&ascii, &key)) {
    count++;
    lastTyped = ascii;
  }
  // One key was read before the loop, then the fifteen left from the first batch, then z.
  EXPECT_EQ(count, 17);  // sixteen held; the seventeenth ('q') was lost
  EXPECT_EQ(lastTyped, 'z');
  EXPECT_FALSE(SDLU_CheckTyping(&ascii, &key));
  // A read of the empty buffer also clears the character, so a caller does not see the previous
  // one again.
  EXPECT_EQ(ascii, 0);
  SDLU_StopWatchingTyping();
}

// Typing mode is on while the keys arrive, so the filter has to check for the closing combination
// as well as buffering. F4 without Alt must leave the game running.
TEST_F(SurfaceTest, AltF4AndClosingEndTheGameEvenWhileTyping) {
  finished = false;
  SDLU_StartWatchingTyping();
  SDL_Event f4 = KeyDown(SDLK_F4, 0);
  SDLU_InjectEvent(&f4);
  EXPECT_FALSE(finished);
  SDL_Event altF4 = KeyDown(SDLK_F4, 0, KMOD_RALT);
  SDLU_InjectEvent(&altF4);
  EXPECT_TRUE(finished);
  SDLU_StopWatchingTyping();
  // Cleared so that the quit event has to set it by itself. It is cleared again at the end because
  // the flag is global and other tests read it.
  finished = false;
  SDL_Event quit;
  std::memset(&quit, 0, sizeof quit);
  quit.type = SDL_QUIT;
  SDLU_InjectEvent(&quit);
  EXPECT_TRUE(finished);
  finished = false;
}

// Each event is sent twice. The second loss must not lower freezeLevel to -2, or a single gain
// could not bring the clock back to 0, and the second gain must not raise it above 0 or repaint
// again.
TEST_F(SurfaceTest, LosingFocusFreezesOnceAndRegainingRepaintsOnce) {
  InitGameTickCount();
  repaints = 0;
  DoFullRepaint = CountRepaint;
  SDL_Event lose = Focus(false), gain = Focus(true);
  SDLU_InjectEvent(&lose);
  SDLU_InjectEvent(&lose);
  EXPECT_EQ(freezeLevel, -1);
  EXPECT_FALSE(SDLU_IsForeground());
  SDLU_InjectEvent(&gain);
  SDLU_InjectEvent(&gain);
  EXPECT_EQ(freezeLevel, 0);
  EXPECT_EQ(repaints, 1);
  EXPECT_TRUE(SDLU_IsForeground());
  // Puts the empty repaint back, so that focus events in later tests do not reach this counter.
  DoFullRepaint = NoPaint;
}

TEST_F(SurfaceTest, MouseFollowsButtonAndMotionEvents) {
  // Scripted input is switched off so that the mouse is read from injected events, and switched on
  // again at the end for the other tests.
  SDLU_UseScriptedInput(false);
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 300;
  e.button.y = 200;
  SDLU_InjectEvent(&e);
  MPoint at;
  AdvanceTicks(1);
  SDLU_GetMouse(&at);
  EXPECT_EQ(at.h, 300);
  EXPECT_EQ(at.v, 200);
  EXPECT_TRUE(SDLU_Button());
  e.type = SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_RIGHT;  // another button: position only
  e.button.x = 310;
  SDLU_InjectEvent(&e);
  // The left button is still down, since the release was of the right one.
  EXPECT_TRUE(SDLU_Button());
  e.type = SDL_MOUSEMOTION;
  // A motion event carries the set of buttons held at that moment. An empty set means the left
  // button is up, even though its release was never delivered.
  e.motion.state = 0;
  e.motion.x = 10;
  e.motion.y = 20;
  SDLU_InjectEvent(&e);
  EXPECT_FALSE(SDLU_Button());
  SDLU_GetMouse(&at);
  EXPECT_EQ(at.h, 10);
  SDLU_UseScriptedInput(true);
}

// Arrows and Shift held together still count as no key, and a letter added to them does. Key
// states outlive a test, so they are released before and after.
TEST_F(SurfaceTest, ArrowKeysDoNotCountAsAnyKey) {
  SDLU_ScriptReleaseAllKeys();
  SDLU_ScriptKey(SDLK_LEFT, true);
  SDLU_ScriptKey(SDLK_LSHIFT, true);
  EXPECT_FALSE(AnyKeyIsPressed());
  SDLU_ScriptKey(SDLK_a, true);
  EXPECT_TRUE(AnyKeyIsPressed());
  SDLU_ScriptReleaseAllKeys();
  SDLU_ScriptKey(SDLK_LCTRL, true);
  EXPECT_TRUE(ControlKeyIsPressed());
  EXPECT_FALSE(OptionKeyIsPressed());
  SDLU_ScriptReleaseAllKeys();
}

namespace {

// Filled by the tick hook during a fade, one entry for each brightness seen. The 64 places leave
// room beyond the fade's 25 steps.
float brightnessSeen[64];
SDL_Color presentedSeen[64];
int stepsSeen = 0;

// Called from the tick hook, it keeps an entry only when the brightness differs from the last one
// kept, so several calls within one step count once. The pixel comes from the display, behind the
// ramp, and not from frontSurface.
void RecordPresentedScreen() {
  const float b = SDLU_GetBrightness();
  if (stepsSeen > 0 && brightnessSeen[stepsSeen - 1] == b) return;
  if (stepsSeen >= 64) return;
  brightnessSeen[stepsSeen] = b;
  SDLU_GetPixel(SDLU_GetDisplaySurface(), 100, 100, &presentedSeen[stepsSeen]);
  stepsSeen++;
}

}  // namespace

TEST_F(SurfaceTest, AFadeInPresentsTheScreenThroughTheRampOneStepPerTick) {
  OpenHeadlessScreen();
  SDL_Surface* display = SDLU_GetDisplaySurface();
  ASSERT_NE(display, nullptr);
  SDL_Rect all = {0, 0, 640, 480};
  // White puts each channel at the top of the ramp, so the pixel shown equals the ramp's last
  // entry.
  SDL_FillRect(frontSurface, &all, 0xFFFF);
  stepsSeen = 0;
  const unsigned int start = MTickCount();
  SDLU_SetTickHook(RecordPresentedScreen);
  QuickFadeIn(nullptr);
  SDLU_SetTickHook(nullptr);

  EXPECT_EQ(MTickCount() - start, 25u);  // 25 steps, one tick each
  // An assertion and not an expectation, since entry 12 is read below and would be stale if the
  // fade had recorded too little.
  ASSERT_GE(stepsSeen, 20);
  EXPECT_EQ(presentedSeen[0].r + presentedSeen[0].g + presentedSeen[0].b, 0);  // black at brightness 0
  const int half = 12;                                                          // brightness 0.48
  EXPECT_NEAR(brightnessSeen[half], 0.48f, 1e-5f);
  // Repeats the ramp's arithmetic for its last entry: 255 * 0.48 * 257 is about 31456, and its
  // upper byte is 122.
  const int expected = static_cast<Uint16>(255 * brightnessSeen[half] * 257.0f) >> 8;
  EXPECT_EQ(presentedSeen[half].r, expected);
  EXPECT_EQ(presentedSeen[half].g, expected);
  EXPECT_EQ(presentedSeen[half].b, expected);
  SDL_Color end;
  SDLU_GetPixel(display, 100, 100, &end);
  EXPECT_EQ(end.r + end.g + end.b, 3 * 255);  // fully bright at the end
}

namespace {

// The showings of the window seen so far, and the bounding rectangle of the last one.
unsigned long showingsSeen = 0;
SDL_Rect lastShown = {0, 0, 0, 0};
// Joins the areas of one showing into their bounding box. Areas of {0, 0, 10, 10} and {20, 5, 4,
// 4} give {0, 0, 24, 10}. The first area seeds the box, so count must be at least 1.
void RecordShowing(const SDL_Rect* areas, int count) {
  showingsSeen++;
  int left = areas[0].x, top = areas[0].y, right = left, bottom = top;
  for (int i = 0; i < count; i++) {
    left = std::min<int>(left, areas[i].x);
    top = std::min<int>(top, areas[i].y);
    right = std::max(right, areas[i].x + areas[i].w);
    bottom = std::max(bottom, areas[i].y + areas[i].h);
  }
  lastShown = {static_cast<Sint16>(left), static_cast<Sint16>(top), static_cast<Uint16>(right - left),
               static_cast<Uint16>(bottom - top)};
}

}  // namespace

// Showing the window is a whole-window present, so an area drawn again exactly as it
// was is not shown; of a changed one only the changed part is, and an uncovered window
// is shown whole again.
TEST_F(SurfaceTest, OnlyWhatChangedIsShownAndAnExposedWindowIsShownAgain) {
  OpenHeadlessScreen();
  SDLU_SetShowHook(RecordShowing);
  SDL_Rect cell = {0, 0, 24, 24};
  SDL_Surface* sprite = SDLU_InitSurface(&cell, 16);
  SDL_FillRect(sprite, nullptr, 0x1234);
  // Draws and then waits, so each call ends with its changes either shown or found to be none.
  auto drawAt = [&](int x, int y) {
    SDL_Rect from = cell, to = {static_cast<Sint16>(x), static_cast<Sint16>(y), 24, 24};
    SDLU_BlitFrontSurface(sprite, &from, &to);
    SDLU_Delay(0);  // the frame's areas are shown when the game next waits
  };
  drawAt(100, 100);
  // The first draw sets the baseline, and the checks below count showings from here.
  const unsigned long first = showingsSeen;
  drawAt(100, 100);
  EXPECT_EQ(showingsSeen, first);
  // One pixel of the sprite changes: the shown part holds it and little else.
  reinterpret_cast<Uint16*>(static_cast<Uint8*>(sprite->pixels) + 7 * sprite->pitch)[5] = 0x7C00;
  drawAt(100, 100);
  EXPECT_EQ(showingsSeen, first + 1);
  // Copied because the next showing overwrites lastShown.
  const SDL_Rect part = lastShown;
  // The changed sprite pixel (5, 7) drawn at (100, 100) lies at (105, 107). The row must be exact,
  // but the width may take in neighbours, up to 16 pixels.
  EXPECT_LE(part.x, 105);
  EXPECT_GT(part.x + part.w, 105);
  EXPECT_EQ(part.y, 107);
  EXPECT_EQ(part.h, 1);
  EXPECT_LE(part.w, 16);
  // The sprite moved by one pixel covers a new column and moves the odd pixel, so this draw has
  // something to show.
  drawAt(101, 100);
  EXPECT_EQ(showingsSeen, first + 2);
  SDL_Event expose{};
  expose.type = SDL_VIDEOEXPOSE;
  SDLU_InjectEvent(&expose);
  SDLU_Delay(0);
  // Nothing was drawn since the last showing, so this one comes from the expose event alone.
  EXPECT_EQ(showingsSeen, first + 3);
  const SDL_Rect whole = lastShown;
  EXPECT_EQ(whole.w, SDLU_GetDisplaySurface()->w);
  EXPECT_EQ(whole.h, SDLU_GetDisplaySurface()->h);
  SDLU_SetShowHook(nullptr);
  SDL_FreeSurface(sprite);
}

// Every one of the screen's 65536 colours reaches the display with each channel
// widened to eight bits by repeating its top bits, and through the ramp when dimmed.
TEST_F(SurfaceTest, ThePresentedScreenShowsEveryColourExactly) {
  OpenHeadlessScreen();
  SDL_Surface* display = SDLU_GetDisplaySurface();
  ASSERT_NE(display, nullptr);
  ASSERT_EQ(display->w, 640);
  // Since 7 is odd, i * 7 cut to 16 bits passes through all 65536 values before it repeats. The
  // screen's 307200 pixels cover more than four such rounds.
  for (int i = 0; i < 640 * 480; i++) *Pixel16(frontSurface, i % 640, i / 640) = static_cast<Uint16>(i * 7);
  for (float brightness : {1.0f, 0.5f}) {
    SCOPED_TRACE(brightness);
    SDLU_SetBrightness(brightness);  // presents the whole screen
    const Uint16* ramp = SDLU_GetGammaRamp();
    int wrong = 0;
    for (int y = 0; y < 480; y++)
      for (int x = 0; x < 640; x++) {
        const Uint16 c = *Pixel16(frontSurface, x, y);
        const int r = c >> 11, g = (c >> 5) & 63, b = c & 31;
        // Each channel is widened before the ramp is read: red 16 becomes 128 + 4 = 132, and 31
        // becomes 255. The ramp's entries have 16 bits, of which the display takes the upper
        // eight.
        const int r8 = ramp[(r << 3) | (r >> 2)] >> 8, g8 = ramp[(g << 2) | (g >> 4)] >> 8,
                  b8 = ramp[(b << 3) | (b >> 2)] >> 8;
        SDL_Color shown;
        SDLU_GetPixel(display, x, y, &shown);
        if (shown.r != r8 || shown.g != g8 || shown.b != b8) {
          // All wrong pixels are counted, but only the first three are reported, so a broken
          // conversion does not flood the output. The plus signs make the bytes print as numbers
          // instead of characters.
          if (wrong++ < 3) ADD_FAILURE() << std::hex << c << " shown as " << +shown.r << "," << +shown.g << "," << +shown.b;
        }
      }
    EXPECT_EQ(wrong, 0);
  }
  SDLU_SetBrightness(1.0f);
}

namespace {

SDL_Event Button(bool down, int x, int y) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = static_cast<Uint16>(x);
  e.button.y = static_cast<Uint16>(y);
  return e;
}

// Delivers a press and its release in the same time slice, as a quick click or a
// tap on a touch screen arrives between two reads of a screen.
void TapBetweenTicks(int x, int y) {
  // Both events are built and delivered with no tick between them, so a screen that only looked at
  // the current state would find the button up.
  SDL_Event down = Button(true, x, y), up = Button(false, x, y);
  SDLU_InjectEvent(&down);
  SDLU_InjectEvent(&up);
}

}  // namespace

// A press and release that both fall between two reads count as one click, read
// once; a click nobody asked for lapses; the window going away forgets the button.
TEST_F(SurfaceTest, AClickBetweenTwoReadsIsSeenOnceAndOnlyByAScreenThatAsks) {
  // Confirms that no click is left over from an earlier test before the cases begin.
  AdvanceTicks(1);
  EXPECT_FALSE(SDLU_Button());

  struct Case {
    const char* what;
    int ticksBeforeTheRead;  // time between the tap and the screen's next read
    bool seen;
  };
  const Case cases[] = {{"read in the same tick", 0, true},
                        {"read at the next tick", 1, true},
                        {"read two ticks on", 2, true},
                        {"nobody read it for ten ticks", 10, false}};
  // A click stays readable for at least two ticks and has lapsed by ten. The second read, one tick
  // later, must find nothing in each case, so a read uses the click up.
  for (const Case& c : cases) {
    TapBetweenTicks(100, 100);
    AdvanceTicks(static_cast<unsigned>(c.ticksBeforeTheRead));
    EXPECT_EQ(SDLU_Button(), c.seen) << c.what;
    AdvanceTicks(1);
    EXPECT_FALSE(SDLU_Button()) << c.what << ": the click was read a second time";
  }

  // A held press reads as held on every read, and its release ends it.
  SDL_Event down = Button(true, 10, 10), up = Button(false, 10, 10);
  SDLU_InjectEvent(&down);
  for (int i = 0; i < 5; i++) {
    AdvanceTicks(1);
    EXPECT_TRUE(SDLU_Button()) << "held, tick " << i;
  }
  // This press was already read while it was held, so its release must not leave a further click
  // behind.
  SDLU_InjectEvent(&up);
  AdvanceTicks(1);
  EXPECT_FALSE(SDLU_Button());

  // The window goes away (hidden) while the button is down: its release never
  // arrives, and the button must not read as held once the window is back.
  SDLU_InjectEvent(&down);
  SDL_Event away = Focus(false), back = Focus(true);
  // Losing the focus has to drop the held state, because no release event follows here to do it.
  SDLU_InjectEvent(&away);
  SDLU_InjectEvent(&back);
  AdvanceTicks(1);
  EXPECT_FALSE(SDLU_Button());
  // The dropped press must not block later ones, so a new tap is checked as well.
  TapBetweenTicks(20, 20);
  AdvanceTicks(1);
  EXPECT_TRUE(SDLU_Button()) << "the first click after the window came back";
}
