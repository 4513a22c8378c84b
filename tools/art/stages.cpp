// The thirteen stages: each one's board, backdrop, next window, difficulty board and
// right board, all in the palette of the character who lives there.
#include <algorithm>
#include <cmath>

#include "artgen.h"
#include "text.h"

// sky, sky low, ground, board, board light, accent, accent 2, pattern
const StageTheme kStage[14] = {
    {"Strawberry Meadow", Rgb8(255, 196, 214), Rgb8(255, 234, 224), Rgb8(120, 200, 110), Rgb8(120, 26, 58),
     Rgb8(200, 70, 110), Rgb8(255, 90, 120), Rgb8(255, 255, 255), 0},
    {"Mint Glacier", Rgb8(150, 226, 240), Rgb8(226, 250, 250), Rgb8(210, 240, 250), Rgb8(18, 72, 104),
     Rgb8(60, 150, 180), Rgb8(120, 240, 220), Rgb8(255, 255, 255), 1},
    {"Lemon Dunes", Rgb8(255, 214, 120), Rgb8(255, 244, 196), Rgb8(240, 196, 90), Rgb8(112, 72, 10),
     Rgb8(190, 140, 30), Rgb8(255, 236, 80), Rgb8(255, 160, 40), 2},
    {"Licorice Night", Rgb8(34, 24, 60), Rgb8(80, 52, 110), Rgb8(30, 22, 40), Rgb8(26, 20, 40),
     Rgb8(80, 64, 110), Rgb8(220, 120, 255), Rgb8(120, 240, 255), 3},
    {"Cloud Sugar Heights", Rgb8(160, 200, 255), Rgb8(236, 244, 255), Rgb8(255, 255, 255), Rgb8(54, 84, 150),
     Rgb8(120, 150, 220), Rgb8(255, 255, 255), Rgb8(255, 200, 230), 4},
    {"Blueberry Lake", Rgb8(90, 120, 200), Rgb8(170, 190, 240), Rgb8(60, 90, 170), Rgb8(24, 30, 96),
     Rgb8(70, 90, 190), Rgb8(140, 170, 255), Rgb8(200, 120, 255), 5},
    {"Caramel Canyon", Rgb8(250, 170, 110), Rgb8(255, 220, 170), Rgb8(190, 100, 40), Rgb8(96, 44, 14),
     Rgb8(170, 90, 40), Rgb8(255, 190, 90), Rgb8(255, 240, 200), 6},
    {"Lime Jungle", Rgb8(120, 210, 120), Rgb8(210, 250, 170), Rgb8(40, 130, 50), Rgb8(16, 70, 30),
     Rgb8(60, 150, 70), Rgb8(200, 255, 90), Rgb8(255, 120, 200), 7},
    {"Grape Volcano", Rgb8(110, 40, 120), Rgb8(240, 110, 90), Rgb8(60, 20, 60), Rgb8(58, 14, 60),
     Rgb8(140, 50, 140), Rgb8(255, 120, 60), Rgb8(255, 230, 90), 8},
    {"Cocoa Castle", Rgb8(120, 80, 70), Rgb8(220, 170, 140), Rgb8(90, 50, 30), Rgb8(56, 30, 20),
     Rgb8(130, 80, 50), Rgb8(255, 170, 60), Rgb8(140, 255, 150), 9},
    {"Cotton Candy Sky", Rgb8(255, 170, 230), Rgb8(190, 220, 255), Rgb8(255, 220, 250), Rgb8(110, 50, 120),
     Rgb8(200, 110, 200), Rgb8(150, 230, 255), Rgb8(255, 255, 255), 10},
    {"Rainbow Sugar Palace", Rgb8(30, 20, 50), Rgb8(120, 60, 140), Rgb8(60, 40, 80), Rgb8(24, 16, 34),
     Rgb8(110, 80, 40), Rgb8(255, 214, 90), Rgb8(255, 255, 255), 11},
    {"", {}, {}, {}, {}, {}, {}, {}, 0},
    {"Candy Classroom", Rgb8(180, 236, 220), Rgb8(250, 244, 214), Rgb8(140, 200, 120), Rgb8(26, 86, 84),
     Rgb8(70, 150, 140), Rgb8(255, 210, 90), Rgb8(255, 255, 255), 12},
};

// A pattern of the stage's board: 0..1 how much of the light colour shows.
static float BoardPattern(int kind, float x, float y, uint32_t seed) {
  // Each case works on a single pixel from its coordinates, so a board and a window can call this
  // at any size. Kinds outside 0 to 11 land in the ruled paper at the end, which is how the theme
  // with pattern 12 gets it.
  switch (kind) {
    case 0: {  // little hearts in a lattice
      // fmod keeps the sign of its first argument, so a whole number of periods (100 * 24) is
      // added first; subtracting 12 then puts zero at the cell's middle. Odd columns slide by half
      // a cell: x = 30 is in column 1, so its y moves by 12, and cx comes out as 6 - 12 = -6.
      float cx = std::fmod(x + 100 * 24, 24.0f) - 12, cy = std::fmod(y + (((int)(x / 24)) & 1) * 12 + 100 * 24, 24.0f) - 12;
      return Cover(SdHeart(cx, cy, 0, -1, 3.2f));
    }
    case 1: {  // frost crystals
      float n = Fbm(x * 0.06f, y * 0.06f, seed, 3);
      // Slanted hairlines, one every 18 units of x * 0.7 + y. The noise masks them below, so they
      // surface only in the frosted patches instead of ruling the whole board.
      float line = std::fabs(std::fmod(x * 0.7f + y + 400, 18.0f) - 9) - 0.6f;
      return 0.35f * Smooth(0.45f, 0.7f, n) + 0.5f * Cover(line) * Smooth(0.4f, 0.6f, n);
    }
    case 2: {  // dune ripples
      float w = std::sin(y * 0.42f + std::sin(x * 0.08f) * 2.5f);
      return Smooth(0.6f, 0.95f, w) * 0.6f;
    }
    case 3: {  // stars in the dark
      int ix = (int)(x / 12), iy = (int)(y / 12);
      float h = Hash01(ix, iy, seed);
      // About one 12-pixel cell in five holds a star; the rest leave early.
      if (h < 0.8f) return 0;
      // The centre stays 2 to 10 pixels into its cell. Only the pixel's own cell is tested, so a
      // star of radius 2.6 placed nearer the side would be visibly cut off there.
      float sx = ix * 12 + 2 + 8 * Hash01(ix, iy, seed + 1), sy = iy * 12 + 2 + 8 * Hash01(ix, iy, seed + 2);
      return Cover(SdStar(x, y, sx, sy, 2.6f, 0.4f, 4, 0)) * 0.9f;
    }
    case 4: {  // soft clouds
      float n = Fbm(x * 0.035f, y * 0.05f, seed, 4);
      return Smooth(0.5f, 0.75f, n) * 0.7f;
    }
    case 5: {  // waves
      float w = std::sin(x * 0.26f + std::sin(y * 0.2f) * 1.5f) * 0.5f + std::sin(y * 0.5f + x * 0.05f) * 0.5f;
      return Smooth(0.55f, 0.95f, w) * 0.5f;
    }
    case 6: {  // layered rock strata
      float n = Fbm(x * 0.05f, y * 0.02f, seed, 3);
      float band = std::sin(y * 0.22f + n * 8);
      return Smooth(0.3f, 0.9f, band) * 0.45f;
    }
    case 7: {  // leaves
      float cx = std::fmod(x + 2400, 16.0f) - 8, cy = std::fmod(y + (((int)(x / 16)) & 1) * 8 + 2400, 16.0f) - 8;
      // The larger of two distances is the overlap of the two circles. Radius 6 with centres 3 off
      // on both axes gives a slanted lens about 8.5 long and 3.5 wide, which reads as a leaf.
      float leaf = std::max(SdCircle(cx, cy, -3, 3, 6), SdCircle(cx, cy, 3, -3, 6));
      return Cover(leaf) * 0.5f;
    }
    case 8: {  // lava cracks
      float n = Fbm(x * 0.05f, y * 0.05f, seed, 4);
      // The cracks follow the contour where the noise passes 0.5. Brightness is highest on that
      // contour and gone once the noise is 0.06 away from it, so widening that number widens the
      // cracks.
      return Smooth(0.06f, 0.0f, std::fabs(n - 0.5f)) * 0.9f;
    }
    case 9: {  // bricks
      float row = std::floor(y / 12);
      // Every other row moves by 12, half of a 24-pixel brick, to give the staggered bond.
      float bx = std::fmod(x + (((int)row) & 1) * 12 + 2400, 24.0f), by = std::fmod(y + 2400, 12.0f);
      // Distance to the nearest side of the brick: up to 0.4 counts as full mortar, and from 1.6
      // on only the faint noise remains.
      float mortar = std::min(std::min(bx, 24 - bx), std::min(by, 12 - by));
      return Smooth(1.6f, 0.4f, mortar) * 0.55f + Fbm(x * 0.2f, y * 0.2f, seed, 2) * 0.15f;
    }
    case 10: {  // candy floss swirls
      float a = std::sin(x * 0.11f + std::cos(y * 0.07f) * 3) * std::cos(y * 0.09f + std::sin(x * 0.05f) * 2);
      return Smooth(0.3f, 0.8f, a) * 0.5f;
    }
    case 11: {  // diamond lattice of gold
      // u and v measure across the two diagonal directions. x - y goes down to -287 on a board,
      // which the 2400 keeps positive; taking the smaller of the two distances draws both families
      // of lines at once.
      float u = std::fmod(x + y + 2400, 24.0f) - 12, v = std::fmod(x - y + 2400, 24.0f) - 12;
      return Smooth(1.5f, 0.3f, std::min(std::fabs(u), std::fabs(v))) * 0.6f;
    }
    default: {  // ruled paper with dots
      // Rules fall at y = 6, 18, 30 and so on, while the dots sit at 12 and 36, midway between two
      // rules.
      float line = std::fabs(std::fmod(y + 2400, 12.0f) - 6) - 0.5f;
      return Cover(line) * 0.3f + Cover(SdCircle(std::fmod(x + 2400, 24.0f), std::fmod(y + 2400, 24.0f), 12, 12, 1.5f)) * 0.5f;
    }
  }
}

// The brightest mean luminance a board may have: every score popup colour (the
// darkest is the red one) then stands out from it by well over 3:1.
static const float kBoardLuminance = 0.055f;

// The sRGB decoding curve. Luminance has to be summed in linear light; averaging the stored values
// would misjudge a dark board with bright lines.
static float LinearOf(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
// Weights the linear channels by the standard sRGB luminance factors and averages over the pixels.
// The total is kept in double because tens of thousands of small terms are added. The canvas must
// not be empty, as the pixel count is the divisor.
static float MeanLuminance(const Canvas& cv) {
  double sum = 0;
  for (const RGB& c : cv.px) sum += 0.2126f * LinearOf(c.r) + 0.7152f * LinearOf(c.g) + 0.0722f * LinearOf(c.b);
  return (float)(sum / cv.px.size());
}
// Scales a picture down until its mean luminance is at most the limit.
static void DarkenToLuminance(Canvas& cv, float limit) {
  // One pass seldom lands exactly, because the estimate below treats the curve as a pure power.
  // Near black the real curve is flatter, so dark pixels lose less than predicted; measuring again
  // corrects for that, with four rounds as the cap.
  for (int round = 0; round < 4; round++) {
    float now = MeanLuminance(cv);
    if (now <= limit) return;
    // Luminance goes roughly with the 2.2 power of the stored value, so the factor is the inverse
    // power of the wanted ratio. A mean of 0.11 against a limit of 0.055 gives 0.5 ^ (1 / 2.2) =
    // 0.73, and the 0.995 aims slightly under the limit so the next check can pass.
    float k = std::pow(limit / now, 1 / 2.2f) * 0.995f;
    for (RGB& c : cv.px) c = Scale(c, k);
  }
}

// The board background: a deep field in the stage colour with its pattern, faint
// cell marks so the columns read, and a soft vignette.
static Canvas StageBoard(int s, bool mirrored, float tint) {
  // The canvas is 6 columns by 12 rows of 24-pixel cells. The same 24 appears in the cell marks
  // here and in the lane arithmetic of DifficultyBoard, so a change of size has to be made in all
  // of them.
  const StageTheme& t = kStage[s];
  Canvas cv(144, 288);
  for (int y = 0; y < 288; y++)
    for (int x = 0; x < 144; x++) {
      // Only the pattern sees the flipped x. The gradient, cell marks and edge shading are the
      // same from both sides, so mirroring leaves the grid where it is.
      float fx = mirrored ? 143 - x : x;
      float g = y / 287.0f;
      RGB base = Mix(Lighten(t.board, 0.12f), Darken(t.board, 0.25f), g);
      // Half a pixel is added to sample at pixel centres. The seed differs per stage, and
      // NextWindow uses the same one, so its noise matches the board's.
      float p = BoardPattern((int)t.pattern, fx + 0.5f, y + 0.5f, 100 + s);
      RGB light = Mix(t.board, t.boardLight, 0.6f);
      RGB c = Mix(base, light, p * 0.55f);
      // Faint cell corners so the columns and rows read.
      float cx = std::fmod(x + 0.5f, 24.0f), cy = std::fmod(y + 0.5f, 24.0f);
      // The distance to the nearest column line plus the distance to the nearest row line. It is 1
      // at the pixel touching a cell corner, 2 at its two neighbours and 3 further on, where the
      // mark has faded out, so each corner of a cell gets a tiny triangle of three pixels.
      float corner = std::min(std::min(cx, 24 - cx), 24.0f) + std::min(cy, 24 - cy);
      c = Mix(c, Lighten(t.board, 0.3f), 0.18f * Smooth(3.0f, 0.8f, corner));
      float edge = std::min(std::min((float)x, 143.0f - x), std::min((float)y, 287.0f - y));
      // Darkens the outer 6 pixels, strongest at the very edge.
      c = Mix(c, Darken(t.board, 0.5f), 0.5f * Smooth(6, 0, edge));
      if (tint != 0) c = Mix(c, t.accent, tint);
      cv.at(x, y) = c;
    }
  // Has to come last: the pattern, marks and tint all change the mean, so limiting it earlier
  // would not hold for the finished board.
  DarkenToLuminance(cv, kBoardLuminance);
  return cv;
}

// The prop stands with its foot at (x, ground) and grows upward, y running down the picture. All
// measures are multiples of size; the margin that StageScene keeps from the picture's edge depends
// on these widths.
static void Prop(Canvas& cv, const StageTheme& t, int s, float x, float ground, float size, int kind) {
  switch (kind % 4) {
    case 0: {  // lollipop
      float top = ground - size * 2.4f;
      DrawLine(cv, x, ground, x, top, size * 0.18f, Rgb8(250, 246, 240));
      float r = size * 0.75f;
      FillCircle(cv, x, top, r, t.accent);
      // Rings at a quarter, half and three quarters of the radius suggest the swirl.
      for (int k = 0; k < 3; k++) StrokeCircle(cv, x, top, r * (0.25f + 0.25f * k), r * 0.1f, t.accent2, 0.8f);
      FillCircle(cv, x - r * 0.35f, top - r * 0.4f, r * 0.2f, RGB{1, 1, 1}, 0.7f);
      break;
    }
    case 1: {  // gumdrop
      float r = size * 0.7f;
      PaintShape(cv, t.accent2, 1, (int)(x - r - 2), (int)(ground - 2 * r - 2), (int)(x + r + 2), (int)ground + 2,
                 [&](float px, float py) {
                   // The ellipse is centred on the ground line, and the second term cuts away all
                   // below it, leaving a dome with a flat base.
                   return std::max(SdEllipse(px, py, x, ground, r, r * 1.4f), py - ground);
                 });
      FillCircle(cv, x - r * 0.3f, ground - r * 0.95f, r * 0.18f, RGB{1, 1, 1}, 0.6f);
      break;
    }
    case 2: {  // candy cane
      float h = size * 2.2f, w = size * 0.2f;
      // The cane is a chain of overlapping dots. The first four fifths of the way go straight up,
      // the rest bends through a half circle.
      for (int k = 0; k < 28; k++) {
        float a = k / 27.0f;
        float px = x, py = ground - h * a;
        if (a > 0.8f) {
          // Runs from 0 to pi over the last fifth. At 0 the point is still on the stem, so there
          // is no gap; at pi it has come over to x + 0.9 * size at the height where the bend
          // began.
          float ang = (a - 0.8f) / 0.2f * 3.14159f;
          px = x + size * 0.45f - std::cos(ang) * size * 0.45f;
          py = ground - h * 0.8f - std::sin(ang) * size * 0.45f;
        }
        // Three dots per stripe: 0 to 2 are red, 3 to 5 white, and so on.
        FillCircle(cv, px, py, w, (k / 3) % 2 ? RGB{1, 1, 1} : Rgb8(230, 40, 70));
      }
      break;
    }
    default: {  // a wrapped bonbon lying on the ground, in the stage's own colours (a
                // piece of the candy sheet here would pass for a stray piece of the game)
      const float r = size * 0.55f, cy = ground - r * 0.8f;
      for (int side : {-1, 1}) {
        const float tip = x + side * r * 2.3f, root = x + side * r * 0.7f;
        // On the left side the tip lies at a smaller x than the root, hence min and max for the
        // bounds. Both wrapper ends go down before the body, which then hides their inner points.
        PaintShape(cv, t.accent2, 1, (int)std::min(tip, root) - 2, (int)(cy - r) - 2, (int)std::max(tip, root) + 2,
                   (int)(cy + r) + 2,
                   [&](float px, float py) { return SdTriangle(px, py, root, cy, tip, cy - r * 0.8f, tip, cy + r * 0.8f); });
      }
      PaintShape(cv, t.accent, 1, (int)(x - r * 1.3f) - 2, (int)(cy - r) - 2, (int)(x + r * 1.3f) + 2,
                 (int)(cy + r) + 2, [&](float px, float py) { return SdEllipse(px, py, x, cy, r * 1.25f, r * 0.9f); });
      FillCircle(cv, x - r * 0.4f, cy - r * 0.35f, r * 0.25f, RGB{1, 1, 1}, 0.65f);
      break;
    }
  }
}

// The landmark on the horizon of each stage, drawn behind the hills.
static void Landmark(Canvas& cv, int s, float W, float horizon) {
  // The landmarks stretch below the horizon on purpose. StageScene paints the hills afterwards,
  // and they cover the feet, so a shape that ended at the horizon could show a gap in a valley.
  const StageTheme& t = kStage[s];
  RGB farDark = Mix(Darken(t.ground, 0.2f), t.sky, 0.35f);
  int x0 = 0, x1 = (int)W, y0 = 0, y1 = (int)horizon + 60;
  // Shared painter for the cases below. Each passes a signed distance, negative inside the shape;
  // max of two distances intersects shapes, and max with a negated one cuts a hole.
  auto paint = [&](RGB c, float a, auto sd) { PaintShape(cv, c, a, x0, y0, x1, y1, sd); };
  // Somewhere in the middle half of the width, picked by hash so that a stage gets the same spot
  // on each run.
  float cx = W * (0.25f + 0.5f * Hash01(s, 99));
  switch (s) {
    case 0: {  // a giant strawberry on the hill
      float cy = horizon - 95;
      // Passing 2 * cy - y turns the heart upside down about cy.
      paint(Mix(Rgb8(235, 60, 90), t.sky, 0.2f), 1, [&](float x, float y) { return SdHeart(x, 2 * cy - y, cx, cy, 62); });
      for (int i = 0; i < 12; i++) {
        // Three rows of four seeds, the middle row moved by half a spacing.
        float sx = cx - 45 + (i % 4) * 30 + ((i / 4) & 1) * 15, sy = cy - 20 + (i / 4) * 28;
        paint(Rgb8(255, 230, 150), 0.9f, [&](float x, float y) { return SdEllipse(x, y, sx, sy, 3, 5); });
      }
      paint(Mix(Rgb8(80, 170, 80), t.sky, 0.15f), 1, [&](float x, float y) {
        return SdStar(x, y, cx, cy - 62, 34, 0.4f, 6, 0.08f);
      });
      break;
    }
    case 1:  // ice peaks
      for (int i = 0; i < 5; i++) {
        float px = W * (0.1f + 0.2f * i), hgt = 110 + 60 * Hash01(i, 1);
        paint(Mix(RGB{1, 1, 1}, t.sky, 0.3f), 1, [&](float x, float y) {
          return SdTriangle(x, y, px - 70, horizon + 40, px + 70, horizon + 40, px, horizon - hgt);
        });
      }
      break;
    case 2:  // a pyramid of lemon drops
      for (int row = 0; row < 5; row++)
        for (int k = 0; k <= row; k++) {
          // Row n holds n + 1 drops. They are 44 apart and each row starts 22 further left, so the
          // pile stays centred: the last row runs from cx - 88 to cx + 88.
          float x = cx - row * 22 + k * 44, y = horizon - 150 + row * 36;
          paint(Mix(t.accent, t.sky, 0.25f), 1, [&](float px, float py) { return SdEllipse(px, py, x, y, 21, 17); });
        }
      break;
    case 3:  // twisted licorice towers under a crescent moon
      for (int i = 0; i < 3; i++) {
        float x = cx - 120 + i * 120, top = horizon - 170 + 40 * (i & 1);
        paint(Rgb8(20, 14, 30), 1, [&](float px, float py) {
          // Shifting px by a sine of the height bends the straight box into a wavy tower. The box
          // reaches from top to horizon + 40.
          return SdBox(px + 5 * std::sin(py * 0.08f), py, x, (top + horizon + 40) / 2, 13, (horizon + 40 - top) / 2, 6);
        });
      }
      paint(Rgb8(255, 240, 200), 0.9f, [&](float x, float y) {
        // A disc with a second, offset disc taken out leaves the crescent. Its place is tied to
        // the right edge and the top, not to the horizon.
        return std::max(SdCircle(x, y, W - 120, 80, 34), -SdCircle(x, y, W - 105, 70, 30));
      });
      break;
    case 4:  // floating sugar islands
      for (int i = 0; i < 3; i++) {
        float x = W * (0.2f + 0.3f * i), y = horizon - 150 + 30 * (i & 1);
        paint(Mix(t.accent2, t.sky, 0.3f), 1, [&](float px, float py) {
          return SdUnion(SdEllipse(px, py, x, y, 60, 14), SdTriangle(px, py, x - 50, y, x + 50, y, x, y + 45));
        });
      }
      break;
    case 5:  // a lake shining under the hills
      // Blended pixel by pixel rather than through a shape, since the colour varies with the
      // shimmer. The hills later cover the nearer part of the water.
      for (int y = (int)horizon - 30; y < (int)horizon + 60; y++)
        for (int x = 0; x < (int)W; x++) {
          float shimmer = 0.5f + 0.5f * std::sin(x * 0.05f + y * 0.9f);
          cv.blend(x, y, Mix(t.accent, RGB{1, 1, 1}, 0.3f * shimmer), 0.8f);
        }
      break;
    case 6:  // flat-topped caramel mesas
      for (int i = 0; i < 3; i++) {
        float x = W * (0.15f + 0.35f * i), w = 60 + 30 * Hash01(i, 6), hgt = 90 + 50 * Hash01(i, 7);
        // The centre and half height are chosen so that the top is at horizon - hgt and the bottom
        // always at horizon + 60, whatever the height.
        paint(farDark, 1, [&](float px, float py) { return SdBox(px, py, x, horizon - hgt / 2 + 30, w, hgt / 2 + 30, 10); });
        paint(Mix(t.accent, t.sky, 0.2f), 1, [&](float px, float py) {
          return SdBox(px, py, x, horizon - hgt + 4, w, 6, 4);
        });
      }
      break;
    case 7:  // lollipop palms
      for (int i = 0; i < 5; i++) {
        float x = W * (0.08f + 0.21f * i), top = horizon - 120 - 40 * Hash01(i, 8);
        paint(Darken(t.ground, 0.3f), 1, [&](float px, float py) { return SdSegment(px, py, x, horizon + 40, x + 10, top, 4); });
        for (int k = 0; k < 5; k++) {
          // Five steps of 1.25 radians make 6.25, nearly a full turn, so the leaves spread evenly
          // round the crown.
          float a = k * 1.25f;
          paint(Mix(t.ground, t.accent, 0.4f), 1, [&](float px, float py) {
            return SdEllipse(px, py, x + 10 + std::cos(a) * 24, top + std::sin(a) * 10, 26, 9);
          });
        }
      }
      break;
    case 8:  // the grape volcano
      paint(farDark, 1, [&](float x, float y) { return SdTriangle(x, y, cx - 200, horizon + 60, cx + 200, horizon + 60, cx, horizon - 200) ; });
      paint(Rgb8(255, 140, 60), 1, [&](float x, float y) {
        return std::max(SdTriangle(x, y, cx - 200, horizon + 60, cx + 200, horizon + 60, cx, horizon - 200), -(y - (horizon - 170)));
      });
      // Each puff is 28 higher and 4 wider in radius than the last. With the horizon at 300 the
      // sixth is centred at -50 with radius 38, wholly above the picture; taller pictures show
      // more of the plume.
      for (int k = 0; k < 6; k++)
        paint(Mix(Rgb8(120, 80, 140), t.sky, 0.3f), 0.7f, [&](float x, float y) {
          return SdCircle(x, y, cx + 20 * std::sin(k * 1.7f), horizon - 210 - k * 28, 18 + k * 4);
        });
      break;
    case 9: {  // the cocoa castle
      auto castle = [&](float x, float y) {
        // Walls, towers and roofs are joined into one distance and painted once, so no seams
        // appear where they overlap. The roofs start at horizon - 200, exactly where the tower
        // boxes end, and stand out 6 on either side.
        float d = SdBox(x, y, cx, horizon - 40, 90, 80, 0);
        for (int i = -1; i <= 1; i++) d = SdUnion(d, SdBox(x, y, cx + i * 80, horizon - 90, 20, 110, 0));
        for (int i = -1; i <= 1; i++)
          d = SdUnion(d, SdTriangle(x, y, cx + i * 80 - 26, horizon - 200, cx + i * 80 + 26, horizon - 200, cx + i * 80, horizon - 250));
        return d;
      };
      paint(farDark, 1, castle);
      for (int i = -1; i <= 1; i++)
        paint(Rgb8(255, 200, 90), 0.9f, [&](float x, float y) { return SdBox(x, y, cx + i * 80, horizon - 140, 5, 9, 4); });
      break;
    }
    case 10:  // candy floss trees
      for (int i = 0; i < 6; i++) {
        float x = W * (0.08f + 0.17f * i), top = horizon - 90 - 50 * Hash01(i, 10);
        paint(Rgb8(250, 240, 230), 1, [&](float px, float py) { return SdSegment(px, py, x, horizon + 40, x, top, 3); });
        // Four puffs at -21, -7, 7 and 21 from the trunk; the odd ones sit 10 higher and take the
        // other colour.
        for (int k = 0; k < 4; k++)
          paint(Mix(k & 1 ? t.accent : t.sky, RGB{1, 1, 1}, 0.35f), 1, [&](float px, float py) {
            return SdCircle(px, py, x + (k - 1.5f) * 14, top - (k & 1) * 10, 20);
          });
      }
      break;
    case 11:  // the sugar palace under a rainbow
      for (int band = 0; band < 7; band++)
        paint(kCandyColor[band + 1], 0.55f, [&](float x, float y) {
          // The absolute value turns the disc into a ring 12 thick. The radii also step by 12,
          // from 260 down to 188, so the seven bands touch without gaps or overlap.
          return std::fabs(SdCircle(x, y, cx, horizon + 40, 260 - band * 12)) - 6;
        });
      paint(Mix(Rgb8(255, 220, 120), t.sky, 0.25f), 1, [&](float x, float y) {
        float d = SdBox(x, y, cx, horizon - 30, 110, 70, 6);
        d = SdUnion(d, SdCircle(x, y, cx, horizon - 110, 46));
        // Stepping by 2 visits -1 and 1 only: a domed tower at either side and none in the middle.
        for (int i = -1; i <= 1; i += 2) d = SdUnion(d, SdUnion(SdBox(x, y, cx + i * 100, horizon - 80, 16, 90, 4), SdCircle(x, y, cx + i * 100, horizon - 175, 20)));
        return d;
      });
      break;
    default:  // the candy school house
      paint(Mix(Rgb8(230, 110, 90), t.sky, 0.25f), 1, [&](float x, float y) {
        return SdUnion(SdBox(x, y, cx, horizon - 40, 80, 60, 2), SdTriangle(x, y, cx - 95, horizon - 100, cx + 95, horizon - 100, cx, horizon - 170));
      });
      paint(Rgb8(255, 240, 200), 1, [&](float x, float y) { return SdCircle(x, y, cx, horizon - 130, 14); });
      for (int i = -1; i <= 1; i += 2)
        paint(Rgb8(120, 200, 240), 1, [&](float x, float y) { return SdBox(x, y, cx + i * 45, horizon - 50, 14, 14, 2); });
      break;
  }
}

// Paints from back to front, each step covering the one before: sky, stars, sun, clouds, landmark,
// then hills with their props. Positions come from hashes of the index and stage, so a rebuild
// gives the same picture.
Canvas StageScene(int s, int W, int H, bool label) {
  const StageTheme& t = kStage[s];
  Canvas cv(W, H);
  VerticalGradient(cv, 0, 0, W, H, t.sky, t.skyLow);
  // Extra height goes to the sky. The horizon is 300 + drop, always 180 above the bottom edge: 300
  // for a height of 480, 420 for 600.
  float drop = H - 480.0f;
  bool night = s == 3 || s == 11 || s == 8;
  // Stars or sparkles high in the sky.
  for (int i = 0; i < (night ? 90 : 30); i++) {
    // The third argument selects separate numbers for x, y and size; reusing one would line the
    // stars up along a diagonal.
    float x = Hash01(i, s, 1) * W, y = Hash01(i, s, 2) * (260 + drop), r = 1 + Hash01(i, s, 3) * (night ? 2.5f : 3.5f);
    FillStar(cv, x, y, r * 1.6f, 0.35f, 4, 0, RGB{1, 1, 1}, night ? 0.9f : 0.45f);
  }
  // Big soft sun or moon.
  FillCircle(cv, 90 + (W - 180) * Hash01(s, 7), 70, 38, Lighten(t.accent, 0.5f), 0.55f);
  // Clouds of sugar.
  for (int i = 0; i < 6; i++) {
    float cx = Hash01(i, s, 11) * W, cy = 40 + Hash01(i, s, 12) * (150 + drop);
    for (int k = 0; k < 5; k++)
      FillCircle(cv, cx + (k - 2) * 18, cy + ((k & 1) ? -8 : 2), 16 + 6 * (k == 2), Lighten(t.skyLow, 0.6f), night ? 0.12f : 0.5f);
  }
  Landmark(cv, s, (float)W, 300 + drop);
  // Three layers of rolling hills in the stage's ground colour.
  for (int layer = 0; layer < 3; layer++) {
    float baseY = 290 + drop + layer * 60;
    // Nearer layers take less sky colour, 0.55, then 0.33, then 0.11, which gives the haze of
    // distance.
    RGB c = Mix(Mix(t.ground, t.sky, 0.55f - layer * 0.22f), Darken(t.ground, 0.1f * layer), 0.3f);
    for (int x = 0; x < W; x++) {
      // The y of the hill's top edge in this column. Smaller is higher, so noise and sine are
      // subtracted. The props below repeat this formula and must change with it.
      float hgt = baseY - 50 * Fbm(x * 0.006f + layer * 3.1f, layer * 1.7f, 300 + s, 3) - 18 * std::sin(x * 0.012f + layer + s);
      for (int y = std::max(0, (int)hgt); y < H; y++) {
        // The top row is blended by how much of it the hill fills: an edge at 300.25 gives row 300
        // an opacity of 0.75, which smooths the outline.
        float a = y == (int)hgt ? 1 - (hgt - (int)hgt) : 1;
        RGB shade = Mix(c, Darken(c, 0.35f), Clamp01((y - hgt) / 200));
        cv.blend(x, y, shade, a);
      }
    }
    // Props standing on this layer; one that the picture's edge would cut is left out,
    // so that no sliver of a prop shows at the edge.
    for (int i = 0; i < 5; i++) {
      float x = Hash01(i, s, 20 + layer) * W;
      // The widest prop is the bonbon, whose wrapper tips lie 2.3 * 0.55 = 1.265 sizes from the
      // middle. The factor 1.3 and the 2 spare pixels cover that; a wider prop needs a larger
      // reach.
      const float size = 9 + layer * 6, reach = 1.3f * size + 2;
      if (x - reach < 0 || x + reach > W) continue;
      float hgt = baseY - 50 * Fbm(x * 0.006f + layer * 3.1f, layer * 1.7f, 300 + s, 3) - 18 * std::sin(x * 0.012f + layer + s);
      // Sunk 4 pixels into the hill so that no gap shows under the foot on a slope. The next layer
      // is painted later and may hide part of it.
      Prop(cv, t, s, x, hgt + 4, size, (int)(Hash(i, s, layer) % 4));
    }
  }
  // The stage's name in small letters at the bottom right, out of the way of the windows.
  if (label)
    DrawText(cv, kFaceRounded, 13, t.name, W - 4 - MeasureText(kFaceRounded, 13, t.name), H - 6, Lighten(t.skyLow, 0.7f), 1.2f,
           Darken(t.ground, 0.6f));
  // Applied after the label, so the name is shaded along with the picture.
  Vignette(cv, 0.35f);
  return cv;
}

static Canvas NextWindow(int s) {
  const StageTheme& t = kStage[s];
  Canvas cv(32, 72);
  for (int y = 0; y < 72; y++)
    for (int x = 0; x < 32; x++) {
      // Zero on the outermost pixels, counting up inwards; the frame below is built from it.
      float edge = std::min(std::min((float)x, 31.0f - x), std::min((float)y, 71.0f - y));
      RGB c = Mix(Lighten(t.board, 0.2f), Darken(t.board, 0.2f), y / 71.0f);
      c = Mix(c, t.boardLight, 0.25f * BoardPattern((int)t.pattern, x + 0.5f, y + 0.5f, 100 + s));
      c = Mix(c, Lighten(t.accent, 0.3f), Smooth(2.2f, 0.8f, edge));
      // Laid over the bright rim, and only the outermost pixel is near enough to turn dark. The
      // accent colour remains visible as a thin line just inside it.
      c = Mix(c, Darken(t.board, 0.6f), Smooth(0.9f, 0.0f, edge));
      cv.at(x, y) = c;
    }
  return cv;
}

// The difficulty board: four lanes from easy (green) to hard (red) between two
// blocked outer columns, with a band under the pace digits.
static Canvas DifficultyBoard(int s) {
  const StageTheme& t = kStage[s];
  // Starts from the finished board, already darkened to the limit. The lane colours are added
  // afterwards and are not held to that limit.
  Canvas cv = StageBoard(s, false, 0);
  static const RGB lane[4] = {Rgb8(90, 220, 110), Rgb8(240, 220, 70), Rgb8(255, 150, 50), Rgb8(240, 60, 70)};
  for (int y = 0; y < 288; y++)
    for (int x = 0; x < 144; x++) {
      int col = x / 24;
      RGB& c = cv.at(x, y);
      // Columns 0 and 5 are the blocked ones. Taking them out here also keeps col - 1 within the
      // four lane colours.
      if (col == 0 || col == 5) {
        c = Darken(c, 0.45f);
      } else {
        float lx = std::fmod(x + 0.5f, 24.0f);
        float edge = std::min(lx, 24 - lx);
        // The lane colour is 0.28 strong in the middle and rises to 0.53 at the sides, so
        // neighbouring lanes stay distinct.
        c = Mix(c, lane[col - 1], 0.28f + 0.25f * Smooth(2.5f, 0.5f, edge));
      }
      if (y >= 92 && y < 124) c = Mix(c, Lighten(t.board, 0.5f), 0.35f);
    }
  // Arrows down each lane below the digits: drop to choose.
  for (int col = 1; col <= 4; col++) {
    float cx = col * 24 + 12;
    for (int k = 0; k < 3; k++) {
      float y = 160 + k * 26;
      // Corner coordinates as x, y pairs: two at the top and one 9 lower, so the triangle points
      // down.
      float pts[6] = {cx - 7, y, cx + 7, y, cx, y + 9};
      PaintShape(cv, Lighten(lane[col - 1], 0.4f), 0.75f, (int)cx - 9, (int)y - 2, (int)cx + 10, (int)y + 12,
                 [&](float px, float py) { return SdPolygon(px, py, pts, 3); });
    }
  }
  // x = 48 is the line between the first two lanes and 96 the one between the last two, so each
  // word spans a pair.
  DrawTextCentred(cv, kFaceRounded, 12, "EASY", 48, 40, Lighten(lane[0], 0.3f), 1.2f, RGB{0, 0, 0});
  DrawTextCentred(cv, kFaceRounded, 12, "HARD", 96, 40, Lighten(lane[3], 0.3f), 1.2f, RGB{0, 0, 0});
  DrawTextCentred(cv, kFaceRounded, 11, "DROP TO PICK", 72, 274, RGB{1, 1, 1}, 1.2f, RGB{0, 0, 0});
  return cv;
}

// The backdrop behind the game's windows: the stage's landscape, with a calm pane of
// dark frosted glass over the middle where the boards, the windows between them and
// the high-score table stand, so that no prop shows between them and every line of
// the table reads.
static Canvas Backdrop(int s) {
  const StageTheme& t = kStage[s];
  Canvas cv = StageScene(s, 640, 480, true);
  // The pane's edges. The bottom at 450 leaves the strip in which StageScene writes the stage's
  // name uncovered.
  const float l = 58, top = 8, r = 582, b = 450, radius = 18;
  Canvas soft = cv;
  // Only the copy is blurred, so the landscape outside the pane stays sharp. The region goes 4
  // pixels past the pane so that its soft edge also mixes with blurred pixels.
  BlurRegion(soft, (int)l - 4, (int)top - 4, (int)r + 4, (int)b + 4, 9);
  const RGB glass = Mix(Darken(t.board, 0.55f), Rgb8(10, 8, 16), 0.4f), rim = Lighten(t.accent, 0.2f);
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++) {
      float d = SdBox(x + 0.5f, y + 0.5f, (l + r) / 2, (top + b) / 2, (r - l) / 2, (b - top) / 2, radius);
      // Beyond this distance neither the pane nor its rim contributes, so the pixel is left as it
      // is.
      if (d > 1.5f) continue;
      // The blurred landscape is cut to 0.22 and then mixed 0.6 towards the glass, so under a
      // tenth of its brightness (0.4 * 0.22 = 0.088) comes through.
      RGB inside = Mix(Scale(soft.at(x, y), 0.22f), glass, 0.6f);
      RGB c = Mix(cv.at(x, y), inside, Cover(d));
      // The rim covers distances from about -1.5 to -0.1, just inside the pane's edge.
      c = Mix(c, rim, 0.55f * Cover(std::fabs(d + 0.8f) - 0.7f));  // a thin bright rim
      cv.at(x, y) = c;
    }
  return cv;
}

void MakeStages() {
  for (int s = 0; s < 14; s++) {
    // The table has 14 slots for thirteen stages, and slot 12 is an empty entry that only keeps
    // the index of the one after it.
    if (!StageExists(s)) continue;
    // Each stage has a block of 100 ids: stage 3 writes 1300, 1301, 1302, 1304 and 1305. Offset 3
    // is not written here.
    int id = 1000 + 100 * s;
    SaveColor(id, StageBoard(s, false, 0));
    SaveColor(id + 1, Backdrop(s));
    SaveColor(id + 2, NextWindow(s));
    SaveColor(id + 4, DifficultyBoard(s));
    // The right board is the same board with its pattern mirrored and 6 percent of the accent
    // colour mixed in, enough to tell the two sides apart.
    SaveColor(id + 5, StageBoard(s, true, 0.06f));
  }
}
