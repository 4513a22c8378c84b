// Speed of the software blitter, the screen conversion, the falling pair and a
// line of glyphs, each beside pixman's nearest composite on the same pixel
// formats and rectangle and beside memcpy of the same bytes. The run ends with
// one line per routine: NAME vs_pixman=RATIO vs_memcpy=RATIO, where a ratio above
// 1 means ours is faster.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/main.h"
#include "board/state.h"
#include "board/tweak.h"
#include "flow/players.h"
#include "show/fallingpair.h"
#include "support/scene.h"
#include "video/SDLU.h"
#include "video/blitter.h"
#include "video/font.h"
#include "video/graphics.h"
#include "video/gworld.h"

namespace {

// Sheet size in 24-pixel cells: 28 x 24 = 672 pixels across and 11 x 24 = 264 down. The picture
// and its mask are both built from these numbers, because one cell rectangle is used to index
// both.
constexpr int kSheetColumns = 28, kSheetRows = 11;

// The pitch counts bytes and may exceed twice the width, so the step to row y is taken on a byte
// pointer before the cast to pixels.
Uint16* Row(SDL_Surface* s, int y) { return reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch); }

// Asks for 16 bits of storage per pixel; the code here fills and wraps these surfaces as 5-5-5
// with the top bit unused.
SDL_Surface* Surface15(int w, int h) {
  SDL_Rect r = {0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
  return SDLU_InitSurface(&r, 16);
}

// Colourful content: a smooth pattern with some texture, like the game's pictures.
void Paint(SDL_Surface* s, int seed) {
  // The seed shifts each channel by a different amount, so surfaces with different seeds differ.
  // With seed 1 the pixel at (0, 0) gets r = 1, g = 7, b = 3, stored as 0x04E3.
  for (int y = 0; y < s->h; y++)
    for (int x = 0; x < s->w; x++) {
      const int r = (x * 3 + y + seed) & 31, g = (x + y * 2 + seed * 7) & 31, b = ((x ^ y) + seed * 3) & 31;
      Row(s, y)[x] = static_cast<Uint16>((r << 10) | (g << 5) | b);
    }
}

// Candy-shaped masks: a disc of radius 11 in every 24 x 24 cell.
SDL_Surface* CandyMask(int w, int h) {
  SDL_Rect r = {0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
  SDL_Surface* m = SDLU_InitSurface(&r, 1);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const int cx = x % 24, cy = y % 24;
      // Offsets are doubled so that the centre, between pixels 11 and 12, stays a whole number.
      // Column 0 gives dx = -23, and dy is odd, so the sum is at least 530 against a limit of 529:
      // the outermost rows and columns of a cell stay empty. Bits are only ORed in, so the surface
      // has to start zeroed.
      const int dx = 2 * cx - 23, dy = 2 * cy - 23;
      if (dx * dx + dy * dy <= 23 * 23)
        static_cast<Uint8*>(m->pixels)[y * m->pitch + (x >> 3)] |= static_cast<Uint8>(0x80 >> (x & 7));
    }
  return m;
}

// The same mask in pixman's a1 layout (32-bit words, first pixel in the low bit).
pixman_image_t* PixmanMask(SDL_Surface* m, std::vector<uint32_t>* bits) {
  // Rows are padded to whole 32-bit words, which pixman requires of a stride: 672 pixels take 21
  // words, or 84 bytes.
  const int words = (m->w + 31) / 32;
  bits->assign(static_cast<size_t>(words) * m->h, 0);
  for (int y = 0; y < m->h; y++)
    for (int x = 0; x < m->w; x++)
      if (static_cast<Uint8*>(m->pixels)[y * m->pitch + (x >> 3)] & (0x80 >> (x & 7)))
        (*bits)[static_cast<size_t>(y) * words + x / 32] |= 1u << (x & 31);
  // Pixman keeps the pointer and copies nothing, so the caller's vector must outlive the image and
  // must not be resized.
  return pixman_image_create_bits(PIXMAN_a1, m->w, m->h, bits->data(), words * 4);
}

// Wraps the surface's own pixels without copying: what pixman draws lands in the surface, and the
// surface must outlive the image. The format has to agree with how the pixels were written, since
// nothing checks it.
pixman_image_t* PixmanOf(SDL_Surface* s, pixman_format_code_t format) {
  return pixman_image_create_bits(format, s->w, s->h, static_cast<uint32_t*>(s->pixels), s->pitch);
}

pixman_image_t* Solid(int r, int g, int b, int w) {
  // Premultiplied colour at alpha w / 32.
  const uint16_t a = static_cast<uint16_t>(std::min(65535, w * 2048));
  // 2114 stretches a 5-bit channel to 16 bits (31 x 2114 = 65534), and w scales it as it scales
  // the alpha. Weight 3 gives alpha 6144; weight 32 would give 65536, one too many for 16 bits,
  // hence the cap above.
  const pixman_color_t c = {static_cast<uint16_t>(r * 2114 * w / 32), static_cast<uint16_t>(g * 2114 * w / 32),
                            static_cast<uint16_t>(b * 2114 * w / 32), a};
  return pixman_image_create_solid_fill(&c);
}

struct Fixture {
  SDL_Surface* sheet;
  SDL_Surface* mask;
  SDL_Surface* board;     // 144 x 312, a board layer
  SDL_Surface* boardOut;  // 144 x 312
  SDL_Surface* screen;    // 640 x 480 15-bit
  SDL_Surface* screenOut; // 640 x 480 15-bit
  SDL_Surface* front;     // 640 x 480 16-bit
  SDL_Surface* alphaCell; // 24 x 24 per-channel alpha
  SDL_Surface* fontPicture;
  VuzodovuRove font;
  pixman_image_t *pSheet, *pMask, *pBoard, *pBoardOut, *pScreen, *pScreenOut, *pFront, *pAlpha, *pFont;
  // Backs pMask, which points straight into this storage.
  std::vector<uint32_t> maskBits;
};

// Global so that the captureless lambdas in AddTrios can reach it.
Fixture fx;

// Has to run once before AddTrios, which wraps the player surfaces and measures text with the font
// made here.
void BuildFixture() {
  fx.sheet = Surface15(24 * kSheetColumns, 24 * kSheetRows);
  Paint(fx.sheet, 1);
  fx.mask = CandyMask(24 * kSheetColumns, 24 * kSheetRows);
  fx.board = Surface15(144, 312);
  Paint(fx.board, 2);
  fx.boardOut = Surface15(144, 312);
  fx.screen = Surface15(640, 480);
  Paint(fx.screen, 3);
  fx.screenOut = Surface15(640, 480);
  fx.front = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 16, 0xF800, 0x07E0, 0x001F, 0);
  fx.alphaCell = Surface15(24, 24);
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 24; x++) {
      // Mostly partial alpha, with whole white and black areas as the gray frames have.
      const int a = (x + y) & 31;
      Row(fx.alphaCell, y)[x] = x < 4 ? 0x7FFF : (x > 20 ? 0 : static_cast<Uint16>((a << 10) | (a << 5) | a));
    }

  // The sheet and its masks become the game's own for the sprite calls.
  blobSurface = fx.sheet;
  maskSurface = fx.mask;
  charMaskSurface = fx.mask;
  boardSurface[0] = Surface15(144, 288);
  Paint(boardSurface[0], 4);
  InitPlayerWorlds();
  Paint(playerSurface[0], 5);
  // Same seed as the clean layer, so both layers start out with the same picture.
  Paint(playerSpriteSurface[0], 5);
  InitBlitter();
  InitTweak();
  // Column 2, row 5 is pixel (48, 120), and the partner to the right is at (72, 120). The pixman
  // half of DrawSpriteBlobs/pair repeats these positions by hand, and the depth of 6 set next, so
  // change them together.
  PlacePair(0, 2, 5, kBlobRight, 1, 3);
  shadowDepth[0] = 6;

  // A font of 96 glyphs, 20 pixels tall and 10 to 14 wide, with soft edges.
  const int H = 20;
  SDL_Rect fr = {0, 0, 96 * 16, H};
  fx.fontPicture = SDLU_InitSurface(&fr, 8);
  // Clears the whole font first, leaving characters outside 32 to 127 with zero width; the surface
  // and the tables are filled in afterwards.
  std::memset(&fx.font, 0, sizeof fx.font);
  fx.font.surface = fx.fontPicture;
  for (int i = 0; i < 96; i++) {
    // Each glyph has a 16-pixel slot and starts one pixel in. The widest is 14, so glyph 4 covers
    // 65 to 78 and stays clear of the next slot at 80.
    const int across = i * 16 + 1, width = 10 + (i % 5);
    fx.font.across[32 + i] = across;
    fx.font.width[32 + i] = width;
    for (int y = 2; y < H - 3; y++)
      for (int x = 1; x < width - 1; x++) {
        const float d = std::fabs(std::sin((x + i) * 0.7f) * std::cos(y * 0.45f));
        // Values of d up to 0.6 become partial coverage of at most 240, so the product fits a
        // byte; anything higher is solid ink at 255.
        static_cast<Uint8*>(fx.fontPicture->pixels)[y * fx.fontPicture->pitch + across + x] =
            static_cast<Uint8>(d > 0.6f ? 255 : d * 400);
      }
  }

  fx.pSheet = PixmanOf(fx.sheet, PIXMAN_x1r5g5b5);
  // Unlike the other images this one is a converted copy, so later changes to fx.mask would not
  // reach pixman.
  fx.pMask = PixmanMask(fx.mask, &fx.maskBits);
  fx.pBoard = PixmanOf(fx.board, PIXMAN_x1r5g5b5);
  fx.pBoardOut = PixmanOf(fx.boardOut, PIXMAN_x1r5g5b5);
  fx.pScreen = PixmanOf(fx.screen, PIXMAN_x1r5g5b5);
  fx.pScreenOut = PixmanOf(fx.screenOut, PIXMAN_x1r5g5b5);
  fx.pFront = PixmanOf(fx.front, PIXMAN_r5g6b5);
  fx.pAlpha = PixmanOf(fx.alphaCell, PIXMAN_x1r5g5b5);
  // Makes pixman read red, green and blue of this mask as three separate alphas instead of using a
  // single alpha for the pixel.
  pixman_image_set_component_alpha(fx.pAlpha, 1);
  fx.pFont = pixman_image_create_bits(PIXMAN_a8, fx.fontPicture->w, H, static_cast<uint32_t*>(fx.fontPicture->pixels),
                                      fx.fontPicture->pitch);
}

// Takes top and left first, while pixman's calls take x before y: the cell Rect(48, 72, 72, 96)
// appears there as 72, 48.
MRect Rect(int top, int left, int bottom, int right) {
  return MRect{static_cast<short>(top), static_cast<short>(left), static_cast<short>(bottom), static_cast<short>(right)};
}

// ---- The routines, each as ours / pixman / memcpy -----------------------------------

struct Trio {
  // Also the key of the results: main registers it under three prefixes and looks the times up by
  // the same strings.
  std::string name;
  std::function<void()> ours, theirs;
  size_t bytes;  // bytes written, for the memcpy comparison
};

std::vector<Trio> trios;
// The memcpy runs share these buffers, so no routine's byte count may exceed their 1,228,800
// bytes. The largest now is a screen, 614,400.
std::vector<unsigned char> copyFrom(640 * 480 * 2 * 2), copyTo(640 * 480 * 2 * 2);

const MRect kCell = Rect(48, 72, 72, 96);          // a sheet cell
const MRect kBoardCell = Rect(120, 48, 144, 72);   // a board cell
const MRect kBoard = Rect(0, 0, 312, 144);
const MRect kScreen = Rect(0, 0, 480, 640);

// The solid, gradient and layer images are function statics, so the stored lambdas can use them
// without capturing and they are still alive when the benchmarks run later.
void AddTrios() {
  // Masked candy copy.
  trios.push_back({"SurfaceBlitMask/cell",
                   [] { SurfaceBlitMask(fx.sheet, fx.mask, fx.board, &kCell, &kCell, &kBoardCell); },
                   [] {
                     pixman_image_composite32(PIXMAN_OP_OVER, fx.pSheet, fx.pMask, fx.pBoard, 72, 48, 72, 48, 48, 120, 24, 24);
                   },
                   24 * 24 * 2});
  trios.push_back({"SurfaceBlitMask/board",
                   [] {
                     const MRect from = Rect(0, 0, 312, 144);
                     SurfaceBlitMask(fx.sheet, fx.mask, fx.board, &from, &from, &kBoard);
                   },
                   [] { pixman_image_composite32(PIXMAN_OP_OVER, fx.pSheet, fx.pMask, fx.pBoard, 0, 0, 0, 0, 0, 0, 144, 312); },
                   144 * 312 * 2});
  // Shadow-style tint through a mask.
  static pixman_image_t* shade = Solid(0, 0, 0, 3);
  // Both sides use black at weight 3 of 32. A solid source looks the same everywhere, so its
  // coordinates stay 0 and only the mask's select the cell.
  trios.push_back({"SurfaceBlitColor/cell",
                   [] { SurfaceBlitColor(fx.mask, fx.board, &kCell, &kBoardCell, 0, 0, 0, 3); },
                   [] { pixman_image_composite32(PIXMAN_OP_OVER, shade, fx.pMask, fx.pBoard, 0, 0, 72, 48, 48, 120, 24, 24); },
                   24 * 24 * 2});
  // See-through gray: per-channel alpha.
  trios.push_back({"SurfaceBlitAlpha/cell",
                   [] {
                     const MRect a = Rect(0, 0, 24, 24);
                     // The board is both backdrop and destination, as it is for pixman's OVER, so
                     // each iteration blends over the result of the last.
                     SurfaceBlitAlpha(fx.board, fx.sheet, fx.alphaCell, fx.board, &kBoardCell, &kCell, &a, &kBoardCell);
                   },
                   [] {
                     pixman_image_composite32(PIXMAN_OP_OVER, fx.pSheet, fx.pAlpha, fx.pBoard, 72, 48, 0, 0, 48, 120, 24, 24);
                   },
                   24 * 24 * 2});
  // Burn overlay: per-channel alpha through the candy's mask.
  trios.push_back({"SurfaceBlitWeightedDualAlpha/cell",
                   [] {
                     const MRect a = Rect(0, 0, 24, 24);
                     SurfaceBlitWeightedDualAlpha(fx.board, fx.sheet, fx.mask, fx.alphaCell, fx.board, &kBoardCell, &kCell,
                                                  &kCell, &a, &kBoardCell, 20);
                   },
                   [] {
                     // This call has neither the candy's shape mask nor the weight of 20, so
                     // pixman does less work here than our routine.
                     pixman_image_composite32(PIXMAN_OP_OVER, fx.pSheet, fx.pAlpha, fx.pBoard, 72, 48, 0, 0, 48, 120, 24, 24);
                   },
                   24 * 24 * 2});
  // Flat wash.
  static pixman_image_t* wash = Solid(0, 0, 0, 12);
  // Ours reads one surface and writes another, whereas OVER reads and writes boardOut itself.
  trios.push_back({"SurfaceBlitColorOver/cell",
                   [] { SurfaceBlitColorOver(fx.board, fx.boardOut, &kBoardCell, &kBoardCell, 0, 0, 0, 12); },
                   [] { pixman_image_composite32(PIXMAN_OP_OVER, wash, nullptr, fx.pBoardOut, 0, 0, 0, 0, 48, 120, 24, 24); },
                   24 * 24 * 2});
  trios.push_back({"SurfaceBlitColorOver/board",
                   [] { SurfaceBlitColorOver(fx.board, fx.boardOut, &kBoard, &kBoard, 0, 0, 0, 12); },
                   [] { pixman_image_composite32(PIXMAN_OP_OVER, wash, nullptr, fx.pBoardOut, 0, 0, 0, 0, 0, 0, 144, 312); },
                   144 * 312 * 2});
  trios.push_back({"SurfaceBlitColorOver/screen",
                   [] { SurfaceBlitColorOver(fx.screen, fx.screenOut, &kScreen, &kScreen, 0, 0, 0, 12); },
                   [] { pixman_image_composite32(PIXMAN_OP_OVER, wash, nullptr, fx.pScreenOut, 0, 0, 0, 0, 0, 0, 640, 480); },
                   640 * 480 * 2});
  // Four-corner gradient wash: pixman's nearest is a linear gradient at partial alpha.
  static pixman_image_t* gradient = [] {
    pixman_point_fixed_t p1 = {0, 0}, p2 = {pixman_int_to_fixed(640), pixman_int_to_fixed(480)};
    // The stops' alpha 0x9000 is 18 x 2048, which is weight 18 on the scale Solid uses and matches
    // the last argument of our calls.
    pixman_gradient_stop_t stops[2] = {{0, {0x3000, 0x1000, 0x8000, 0x9000}},
                                       {pixman_int_to_fixed(1), {0x8000, 0x2000, 0x1000, 0x9000}}};
    return pixman_image_create_linear_gradient(&p1, &p2, stops, 2);
  }();
  trios.push_back({"SurfaceBlitBlendOver/board",
                   [] {
                     SurfaceBlitBlendOver(fx.board, fx.boardOut, &kBoard, &kBoard, 6, 2, 16, 16, 4, 2, 4, 12, 20, 22, 8, 1, 18);
                   },
                   [] { pixman_image_composite32(PIXMAN_OP_OVER, gradient, nullptr, fx.pBoardOut, 0, 0, 0, 0, 0, 0, 144, 312); },
                   144 * 312 * 2});
  trios.push_back({"SurfaceBlitBlendOver/screen",
                   [] {
                     SurfaceBlitBlendOver(fx.screen, fx.screenOut, &kScreen, &kScreen, 6, 2, 16, 16, 4, 2, 4, 12, 20, 22, 8, 1,
                                          18);
                   },
                   [] { pixman_image_composite32(PIXMAN_OP_OVER, gradient, nullptr, fx.pScreenOut, 0, 0, 0, 0, 0, 0, 640, 480); },
                   640 * 480 * 2});
  // The 15-to-16 conversion of the whole screen.
  trios.push_back({"Blit15BitTo16Bit/screen",
                   [] {
                     SDL_Rect a = {0, 0, 640, 480}, b = a;
                     // Pixman's counterpart is SRC, a plain copy that converts x1r5g5b5 to r5g6b5
                     // on the way, widening green from five bits to six.
                     SDLUi_Blit15BitTo16Bit(fx.screen, &a, fx.front, &b);
                   },
                   [] { pixman_image_composite32(PIXMAN_OP_SRC, fx.pScreen, nullptr, fx.pFront, 0, 0, 0, 0, 0, 0, 640, 480); },
                   640 * 480 * 2});
  // The falling pair: two cleaned areas, eight shadow passes, two candies.
  static pixman_image_t* pSprite = PixmanOf(playerSpriteSurface[0], PIXMAN_x1r5g5b5);
  static pixman_image_t* pLayer = PixmanOf(playerSurface[0], PIXMAN_x1r5g5b5);
  // The byte count covers just the two cleaned 34 x 34 areas, 4,624 bytes; shadows and candies are
  // drawn inside them.
  trios.push_back({"DrawSpriteBlobs/pair",
                   [] {
                     // Reset before each call so that every iteration starts from the same
                     // animation value.
                     anim[0] = 0;
                     DrawSpriteBlobs(0, 0);
                   },
                   [] {
                     const int ax = 48, ay = 120, bx = 72, by = 120;
                     for (int k = 0; k < 2; k++) {
                       const int x = k ? bx : ax, y = k ? by : ay;
                       // The area runs from x - 2 to x + 32. That takes in the candy at x and its
                       // shadow, which sits 6 further on, moves up to 2 either way and is 24 wide:
                       // 6 + 2 + 24 = 32.
                       pixman_image_composite32(PIXMAN_OP_SRC, pLayer, nullptr, pSprite, x - 2, y - 2, 0, 0, x - 2, y - 2, 34, 34);
                     }
                     const int off[4][2] = {{0, -2}, {-2, 0}, {0, 2}, {2, 0}};
                     for (int k = 0; k < 2; k++) {
                       const int x = (k ? bx : ax) + 6, y = (k ? by : ay) + 6;
                       // Four passes, each moved 2 pixels in one direction, build up one candy's
                       // shadow. Both shadows are finished before either candy is drawn, so no
                       // shadow falls on top of a candy.
                       for (const auto& o : off)
                         pixman_image_composite32(PIXMAN_OP_OVER, shade, fx.pMask, pSprite, 0, 0, 0, 0, x + o[0], y + o[1], 24, 24);
                     }
                     for (int k = 0; k < 2; k++)
                       pixman_image_composite32(PIXMAN_OP_OVER, fx.pSheet, fx.pMask, pSprite, 0, 24 * 2 * k, 0, 24 * 2 * k,
                                                k ? bx : ax, k ? by : ay, 24, 24);
                   },
                   2 * 34 * 34 * 2});
  // A line of 24 glyphs of a 20-pixel font.
  static const char* line = "Quarvel: candies & chains";
  static int lineWidth = GetTextWidth(&fx.font, line);
  static pixman_image_t* ink = Solid(31, 28, 4, 32);
  trios.push_back({"SurfaceBlitCharacter/line",
                   [] {
                     // SurfaceBlitCharacter is given no destination, so the target surface is
                     // acquired around the whole line and released within the same iteration.
                     SDLU_AcquireSurface(fx.screenOut);
                     MPoint at = {200, 40};
                     for (const char* c = line; *c; c++)
                       SurfaceBlitCharacter(&fx.font, static_cast<unsigned char>(*c), &at, 31, 28, 4, 0);
                     SDLU_ReleaseSurface(fx.screenOut);
                   },
                   [] {
                     int h = 40;
                     for (const char* c = line; *c; c++) {
                       const unsigned char ch = static_cast<unsigned char>(*c);
                       // Blends the ink through the glyph's coverage in the font picture. Here the
                       // pen is moved by hand with each width, while our loop leaves that to the
                       // call, which receives the point's address.
                       pixman_image_composite32(PIXMAN_OP_OVER, ink, fx.pFont, fx.pScreenOut, 0, 0, fx.font.across[ch], 0, h, 200,
                                                fx.font.width[ch], 20);
                       h += fx.font.width[ch];
                     }
                   },
                   static_cast<size_t>(lineWidth) * 20 * 2});
}

// Filled by SummaryReporter during the run and read by main afterwards.
std::map<std::string, double> timeOf;

// Prints the usual console table through its base class and also stores each benchmark's time per
// iteration. Aggregate rows and failed runs are passed over; with repetitions the last one
// replaces the earlier ones.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) timeOf[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
};

}  // namespace

// The fixture comes first, then the trios built on it, then three registrations per trio, and the
// ratios once all runs have finished.
int main(int argc, char** argv) {
  BuildFixture();
  AddTrios();
  for (const Trio& t : trios) {
    // Holds a reference to an element of trios, so the vector must not grow once registration has
    // begun.
    benchmark::RegisterBenchmark(("ours/" + t.name).c_str(), [&t](benchmark::State& s) {
      for (auto _ : s) {
        t.ours();
        // Makes the compiler treat memory as read, so the pixels written cannot be dropped as
        // unused.
        benchmark::ClobberMemory();
      }
    });
    benchmark::RegisterBenchmark(("pixman/" + t.name).c_str(), [&t](benchmark::State& s) {
      for (auto _ : s) {
        t.theirs();
        benchmark::ClobberMemory();
      }
    });
    const size_t bytes = t.bytes;
    benchmark::RegisterBenchmark(("memcpy/" + t.name).c_str(), [bytes](benchmark::State& s) {
      for (auto _ : s) {
        std::memcpy(copyTo.data(), copyFrom.data(), bytes);
        benchmark::ClobberMemory();
      }
    });
  }
  // Reads the benchmark flags, such as the name filter, so it has to come before the run.
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  for (const Trio& t : trios) {
    const auto ours = timeOf.find("ours/" + t.name), theirs = timeOf.find("pixman/" + t.name),
               copy = timeOf.find("memcpy/" + t.name);
    // A filter can leave out part of a trio, and a ratio needs all three times.
    if (ours == timeOf.end() || theirs == timeOf.end() || copy == timeOf.end()) continue;
    // Times are divided by ours: 2 us for ours, 5 for pixman and 0.5 for memcpy print as 2.50 and
    // 0.25. That works because all three are reported in the same default unit.
    std::printf("%s vs_pixman=%.2f vs_memcpy=%.2f\n", t.name.c_str(), theirs->second / ours->second,
                copy->second / ours->second);
  }
  benchmark::Shutdown();
  return 0;
}
