// The candy sheet (seven glossy candies with their joins and animation frames, the
// bomb, the scorch marks, the see-through gray), its two masks, the bomb blast and
// the score digits.
#include <algorithm>
#include <cmath>

#include "artgen.h"
#include "text.h"

// Candy colours by cell code. Each one is the hue of the game's hint glow and score
// popup for that code, a little deeper, so that the gloss and the shading read and the
// hint's pulse shows as a lightening of the candy's own colour. The lavender (7) stays
// much lighter than the magenta (3), and each colour has its own mark and body for
// players who cannot tell the hues apart.
const RGB kCandyColor[8] = {
    RGB{0.5f, 0.5f, 0.5f},
    Rgb8(82, 151, 210),   // 1 sky blue, diamond, round
    Rgb8(10, 170, 69),    // 2 lime green, triangle, square
    Rgb8(115, 25, 175),   // 3 magenta, moon, round
    Rgb8(172, 39, 47),    // 4 strawberry red, heart, round
    Rgb8(249, 255, 167),  // 5 lemon yellow, star, square
    Rgb8(255, 174, 10),   // 6 orange, ring, square
    Rgb8(249, 178, 255),  // 7 lavender, flower, square
};
const int kCandyMark[8] = {0, kMarkDiamond, kMarkLeaf, kMarkMoon, kMarkHeart, kMarkStar, kMarkRing, kMarkFlower};
// The light candies wear dark marks, the deep ones light marks: the mark stands out as
// much as it can, and its polarity is one more cue besides the colour.
static const bool kDarkMark[8] = {false, true, false, false, false, true, false, true};
static RGB MarkTone(int colour, RGB base) { return kDarkMark[colour] ? Darken(base, 0.62f) : Lighten(base, 0.72f); }
static RGB MarkRim(int colour, RGB base) { return kDarkMark[colour] ? Lighten(base, 0.45f) : Darken(base, 0.62f); }
static const bool kCandyRound[8] = {false, true, false, true, true, false, false, false};

static const int kCell = 24;
static const int kSheetColumns = 28, kSheetRows = 11;

// How a candy stands in its cell: scaled about an anchor and moved.
struct Pose {
  float sx = 1, sy = 1, ax = 12, ay = 12, dx = 0, dy = 0;
};

// Extra touches of a frame.
struct Finish {
  float brighten = 0;  // toward white
  float sparkle = 0;   // size of a four-point glint at the upper right
  float rim = 0;       // white rim inside the outline
  float shine = -1;    // position 0..1 of a diagonal shine band, -1 none
  bool rainbow = false;
  bool mark = true;
};

static float MarkShape(int mark, float x, float y);
// The marks are drawn a little larger than their shapes are written, and bold, so that
// each colour reads by its mark alone.
static const float kMarkScale = 1.12f;
static float MarkSd(int mark, float x, float y) {
  return MarkShape(mark, x / kMarkScale, y / kMarkScale) * kMarkScale - 0.35f;
}
static float MarkShape(int mark, float x, float y) {
  switch (mark) {
    case kMarkHeart: return SdHeart(x, y, 0, -0.2f, 3.7f);
    case kMarkLeaf: return SdTriangle(x, y, 0, -4.6f, 4.6f, 3.4f, -4.6f, 3.4f) - 0.7f;
    case kMarkDiamond: return (std::fabs(x) + std::fabs(y) * 0.95f - 5.0f) * 0.7071f;
    case kMarkStar: return SdStar(x, y, 0, 0.3f, 5.6f, 0.45f, 5, 0);
    case kMarkMoon: return std::max(SdCircle(x, y, -0.6f, 0, 4.7f), -SdCircle(x, y, 1.8f, -1.5f, 3.7f));
    case kMarkRing: return std::fabs(SdCircle(x, y, 0, 0, 3.4f)) - 1.45f;
    default:
      return SdUnion(SdBox(x, y, 0, 0, 1.7f, 4.8f, 1.5f), SdBox(x, y, 0, 0, 4.8f, 1.7f, 1.5f));
  }
}

// The candy body in cell coordinates, joined toward the sides in the join mask.
static float BodySd(int colour, int join, float u, float v) {
  float d = kCandyRound[colour] ? SdCircle(u, v, 12, 12, 10.6f) : SdBox(u, v, 12, 12, 10.3f, 10.3f, 5.2f);
  const float bar = 8.6f;
  if (join & 1) d = SdSmoothUnion(d, SdBox(u, v, 12, -40, bar, 52, 0), 2.5f);
  if (join & 2) d = SdSmoothUnion(d, SdBox(u, v, 64, 12, 52, bar, 0), 2.5f);
  if (join & 4) d = SdSmoothUnion(d, SdBox(u, v, 12, 64, bar, 52, 0), 2.5f);
  if (join & 8) d = SdSmoothUnion(d, SdBox(u, v, -40, 12, 52, bar, 0), 2.5f);
  return d;
}

static const RGB kWhite{1, 1, 1};
static const RGB kBlack{0, 0, 0};

// Shading shared by candies and grays: a glossy dome over the distance field.
struct Shade {
  float diffuse, specular, di, gx, gy;
};
template <class F>
static Shade ShadeAt(F sd, float x, float y, float profile) {
  Shade s;
  float d = sd(x, y);
  s.di = -d;
  s.gx = (sd(x + 0.5f, y) - sd(x - 0.5f, y));
  s.gy = (sd(x, y + 0.5f) - sd(x, y - 0.5f));
  float t = Clamp01(s.di / profile);
  float root = std::sqrt(std::max(1 - (1 - t) * (1 - t), 0.0f));
  float slope = std::min((1 - t) / std::max(root, 0.2f), 3.0f);
  float nx = slope * s.gx, ny = slope * s.gy, nz = 1;
  float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
  nx /= nl, ny /= nl, nz /= nl;
  const float lx = -0.45f, ly = -0.66f, lz = 0.6f;
  s.diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
  float hx = lx, hy = ly, hz = lz + 1, hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  s.specular = std::pow(std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hl), 36.0f);
  return s;
}

// Paints one candy cell at (ox, oy) of the sheet and its two masks.
static void CandyCell(Canvas& cv, Plane* sprite, Plane* body, int ox, int oy, int colour, int join, const Pose& pose,
                      const Finish& fin) {
  RGB base = Lighten(kCandyColor[colour], fin.brighten);
  RGB outline = Darken(kCandyColor[colour], 0.62f);
  float k = std::min(pose.sx, pose.sy);
  auto toU = [&](float x) { return pose.ax + (x - pose.ax - pose.dx) / pose.sx; };
  auto toV = [&](float y) { return pose.ay + (y - pose.ay - pose.dy) / pose.sy; };
  auto sd = [&](float x, float y) { return BodySd(colour, join, toU(x), toV(y)) * k; };
  int mark = kCandyMark[colour];
  for (int y = 0; y < kCell; y++)
    for (int x = 0; x < kCell; x++) {
      float px = x + 0.5f, py = y + 0.5f;
      float d = sd(px, py);
      if (sprite) sprite->at(ox + x, oy + y) = Cover(d);
      if (body) body->at(ox + x, oy + y) = Cover(d + 1.2f);
      if (d > 0.5f) continue;
      Shade s = ShadeAt(sd, px, py, 7.0f * k);
      float u = toU(px), v = toV(py);
      RGB c = Scale(base, 0.40f + 0.72f * s.diffuse);
      if (fin.rainbow) c = Mix(c, Hsv((u + v) / 30.0f, 0.55f, 1.0f), 0.45f);
      // Light bouncing up from the board along the lower edge.
      if (s.gy > 0.2f && s.di < 3.5f) c = Mix(c, Lighten(base, 0.35f), 0.35f * s.gy * Smooth(0.8f, 2.0f, s.di));
      if (fin.mark) {
        float shadow = MarkSd(mark, u - 12.7f, v - 13.3f);
        c = Mix(c, Darken(base, 0.5f), 0.55f * Cover(shadow));
        float m = MarkSd(mark, u - 12, v - 12.5f);
        c = Mix(c, MarkRim(colour, base), 0.8f * Cover(m - 1.0f));  // a rim sets the mark off
        RGB mc = MarkTone(colour, base);
        float edge = Smooth(-1.4f, 0.0f, m);  // a softer lower rim of the mark
        c = Mix(c, Mix(mc, Mix(mc, base, 0.4f), edge * 0.6f), 0.95f * Cover(m));
      }
      if (fin.shine >= 0) {
        float band = std::fabs((u + v) - (6 + fin.shine * 30)) - 1.6f;
        float reach = Smooth(9.0f, 4.0f, std::fabs(u - v));
        c = Mix(c, kWhite, 0.45f * Cover(band) * reach);
      }
      c = Add(c, Scale(kWhite, 0.75f * s.specular));
      // The glossy window highlight.
      float hl = SdEllipse(u, v, 7.0f, 5.6f, 2.9f, 1.7f);
      c = Mix(c, kWhite, 0.8f * Cover(hl * k));
      if (fin.rim > 0) c = Mix(c, kWhite, fin.rim * Smooth(3.2f, 1.8f, s.di) * Smooth(0.9f, 1.7f, s.di));
      c = Mix(c, outline, Smooth(1.7f, 0.7f, s.di));
      cv.at(ox + x, oy + y) = c;
    }
  if (fin.sparkle > 0) {
    float cx = ox + 17.5f, cy = oy + 6.5f, r = fin.sparkle;
    auto glint = [&](float x, float y) { return SdStar(x, y, cx, cy, r, 0.22f, 4, 0); };
    PaintShape(cv, Rgb8(255, 255, 236), 1, ox, oy, ox + kCell, oy + kCell, glint);
    if (sprite)
      for (int y = 0; y < kCell; y++)
        for (int x = 0; x < kCell; x++) {
          float px = ox + x + 0.5f, py = oy + y + 0.5f;
          sprite->max(ox + x, oy + y, Cover(SdStar(px, py, cx, cy, r, 0.22f, 4, 0)));
        }
  }
}

// A burst fragment: a small shard of candy, also the flying chunk of the vaporize styles.
static void BurstCell(Canvas& cv, Plane* sprite, Plane* body, int ox, int oy, int colour, int step) {
  if (step == 0) {
    Pose p;
    p.sx = p.sy = 0.84f;
    Finish f;
    f.brighten = 0.25f;
    f.rim = 0.8f;
    CandyCell(cv, sprite, body, ox, oy, colour, 0, p, f);
    return;
  }
  RGB base = kCandyColor[colour];
  float r = step == 1 ? 8.0f : step == 2 ? 6.0f : 4.2f;
  float inner = step == 3 ? 0.42f : 0.55f;
  int points = step == 3 ? 4 : 6;
  float turn = step * 0.07f;
  auto sd = [&](float x, float y) { return SdStar(x, y, 12, 12, r, inner, points, turn) - 0.6f; };
  for (int y = 0; y < kCell; y++)
    for (int x = 0; x < kCell; x++) {
      float px = x + 0.5f, py = y + 0.5f, d = sd(px, py);
      if (sprite) sprite->at(ox + x, oy + y) = Cover(d);
      if (body) body->at(ox + x, oy + y) = Cover(d + 1);
      if (d > 0.5f) continue;
      Shade s = ShadeAt(sd, px, py, 3.0f);
      RGB c = Scale(Lighten(base, 0.15f * step), 0.55f + 0.6f * s.diffuse);
      c = Add(c, Scale(kWhite, 0.6f * s.specular));
      c = Mix(c, kWhite, 0.7f * Cover(SdCircle(px, py, 12, 12, r * 0.28f)));
      c = Mix(c, Darken(base, 0.55f), Smooth(1.4f, 0.5f, s.di));
      cv.at(ox + x, oy + y) = c;
    }
}

// ---- The gray ------------------------------------------------------------------------
// A neutral gray, with no hue to mistake for a candy's, shaped as a four-lobed puff of
// jelly: no candy has its pinched sides.
static const RGB kGrayBody = Rgb8(170, 170, 170);
static const RGB kGrayEdge = Rgb8(48, 48, 48);

static float GraySd(float x, float y, float cx, float cy, float r) {
  const float lobe = r * 0.5f, reach = (r - lobe) * 1.08f;
  float d = SdCircle(x, y, cx, cy, r * 0.5f);
  for (int i = 0; i < 4; i++)
    d = SdSmoothUnion(d, SdCircle(x, y, cx + (i & 1 ? reach : -reach), cy + (i & 2 ? reach : -reach), lobe), r * 0.18f);
  return d;
}

// clarity: how much of the board shows through the body (0..1); shine: band position or -1.
static void GrayShape(Canvas& cv, Plane& alpha, int alphaOy, Plane* sprite, Plane* body, int ox, int oy, int w, int h,
                      float cx, float cy, float r, float clarity, float shine) {
  auto sd = [&](float x, float y) { return GraySd(x, y, cx, cy, r); };
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      float px = x + 0.5f, py = y + 0.5f, d = sd(px, py);
      float cover = Cover(d);
      if (sprite) sprite->max(ox + x, oy + y, cover);
      if (body) body->max(ox + x, oy + y, Cover(d + 1));
      if (d > 0.5f) continue;
      Shade s = ShadeAt(sd, px, py, r * 0.7f);
      RGB c = Scale(kGrayBody, 0.62f + 0.45f * s.diffuse);
      float see = clarity * Smooth(0.8f, 3.0f, s.di);  // the rim stays solid
      float hl = Cover(SdEllipse(px, py, cx - r * 0.35f, cy - r * 0.42f, r * 0.34f, r * 0.2f));
      float glint = 0;
      if (shine >= 0) glint = Cover(std::fabs((px - cx) + (py - cy) - (shine * 4 - 2) * r) - r * 0.16f) * 0.5f * Smooth(r * 1.1f, r * 0.3f, std::fabs((px - cx) - (py - cy)));
      c = Add(c, Scale(kWhite, 0.7f * s.specular));
      c = Mix(c, kWhite, std::max(hl * 0.9f, glint));
      see *= 1 - std::max(hl, glint);
      see *= 1 - Clamp01(s.specular * 1.5f);
      c = Mix(c, kGrayEdge, Smooth(1.6f, 0.6f, s.di));
      RGB& dst = cv.at(ox + x, oy + y);
      dst = c;
      // Channels of the alpha picture: white lets the board show through unchanged.
      // Antialiased at the rim: partly covered pixels let part of the board through.
      float& a = alpha.at(ox + x, alphaOy + y);
      a = std::min(a, 1 - cover * (1 - see));
    }
}

// ---- The bomb --------------------------------------------------------------------------
static void BombFrame(Canvas& cv, Plane& sprite, Plane& body, int ox, int frame) {
  // The bomb stands 24 x 48 over rows 7 (upper half) and 8 (lower half).
  static const float kSpark[6] = {4.6f, 6.2f, 3.8f, 6.8f, 5.2f, 4.2f};
  static const float kGlow[6] = {0.0f, 0.45f, 0.2f, 0.7f, 0.35f, 0.9f};
  const int oyTop = 7 * kCell;
  const RGB shell = Rgb8(54, 38, 82), band = Rgb8(255, 96, 170);
  const float cx = 12, cy = 29, R = 11.0f;
  auto ball = [&](float x, float y) { return SdCircle(x, y, cx, cy, R); };
  auto cap = [&](float x, float y) { return SdBox(x, y, 12, 17.2f, 3.6f, 2.4f, 0.8f); };
  auto fuse = [&](float x, float y) {
    float a = SdSegment(x, y, 12, 15, 13.2f, 10.5f, 1.2f);
    return SdUnion(a, SdSegment(x, y, 13.2f, 10.5f, 16.5f, 7.0f, 1.2f));
  };
  float sr = kSpark[frame];
  float sparkTurn = frame * 0.11f;
  auto spark = [&](float x, float y) { return SdStar(x, y, 17.0f, 6.0f, sr, 0.38f, 8, sparkTurn); };
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < kCell; x++) {
      float px = x + 0.5f, py = y + 0.5f;
      float dBall = ball(px, py), dCap = cap(px, py), dFuse = fuse(px, py), dSpark = spark(px, py);
      float all = SdUnion(SdUnion(dBall, dCap), SdUnion(dFuse, dSpark));
      sprite.at(ox + x, oyTop + y) = Cover(all);
      body.at(ox + x, oyTop + y) = Cover(all + 1);
      if (all > 0.5f) continue;
      RGB c;
      if (dBall <= 0.5f) {
        Shade s = ShadeAt(ball, px, py, 8);
        c = Scale(shell, 0.55f + 0.8f * s.diffuse);
        float b = std::fabs(py - (cy + 1.5f) + 0.25f * (px - cx)) - 2.6f;
        RGB bandC = Mix(band, Rgb8(255, 230, 120), kGlow[frame]);
        c = Mix(c, Scale(bandC, 0.6f + 0.5f * s.diffuse), Cover(b));
        // A white candy swirl on the band's middle.
        c = Mix(c, kWhite, 0.9f * Cover(std::fabs(SdCircle(px, py, cx, cy + 1.5f, 2.2f)) - 0.7f));
        c = Add(c, Scale(kWhite, 0.8f * s.specular));
        c = Mix(c, kWhite, 0.85f * Cover(SdEllipse(px, py, 8.0f, 23.5f, 3.2f, 2.0f)));
        c = Mix(c, Rgb8(18, 10, 30), Smooth(1.6f, 0.6f, s.di));
      } else if (dCap <= 0.5f) {
        c = Mix(Rgb8(190, 190, 205), Rgb8(90, 90, 110), Clamp01((py - 15) / 5));
        c = Mix(c, Rgb8(30, 30, 40), Smooth(1.2f, 0.4f, -dCap));
      } else if (dFuse <= 0.5f && dSpark > 0.3f) {
        c = Mix(Rgb8(214, 180, 120), Rgb8(80, 56, 30), Smooth(0.9f, 0.0f, -dFuse));
      } else {
        float t = Clamp01(SdCircle(px, py, 17, 6, 0) / std::max(sr, 1.0f));
        c = Mix(Rgb8(255, 255, 230), Mix(Rgb8(255, 200, 40), Rgb8(255, 90, 20), t), Smooth(0.15f, 0.9f, t));
      }
      cv.at(ox + x, oyTop + y) = c;
    }
}

// ---- Scorch marks ---------------------------------------------------------------------
// Columns 6..14 of rows 7 and 8: the soot picture and how strongly it covers the candy.
static void ScorchCells(Canvas& cv, Plane& overlayAlpha) {
  // Offsets (column, row) of each overlay from the bomb's lower half.
  static const int kOffset[9][2] = {{-1, -2}, {1, -2}, {-1, -1}, {1, -1}, {-1, 0},
                                    {1, 0},   {-1, 1}, {0, 2},   {1, 1}};
  for (int i = 0; i < 9; i++) {
    int ox = (6 + i) * kCell, oyTop = 7 * kCell, oyAlpha = 8 * kCell;
    // Direction from the cell's centre toward the blast (the top edge of the bomb's lower half).
    float tx = -kOffset[i][0], ty = -kOffset[i][1] - 0.5f, tl = Len(tx, ty);
    tx /= tl, ty /= tl;
    for (int y = 0; y < kCell; y++)
      for (int x = 0; x < kCell; x++) {
        float u = (x + 0.5f - 12) / 12, v = (y + 0.5f - 12) / 12;
        float toward = u * tx + v * ty;  // -1.4 .. 1.4
        float n = Fbm(x * 0.22f + i * 9.1f, y * 0.22f, 777, 3);
        float soot = Clamp01(0.35f + 0.45f * toward + (n - 0.5f) * 0.9f);
        float ember = Hash01(x, y, 900 + i) > 0.965f && toward > 0 ? 1.0f : 0.0f;
        RGB c = Mix(Rgb8(70, 44, 28), Rgb8(18, 12, 10), soot);
        if (ember > 0) c = Rgb8(255, 150, 40);
        cv.at(ox + x, oyTop + y) = c;
        float a = Clamp01(soot * 1.1f);
        if (ember > 0) a = 1;
        overlayAlpha.at(ox + x, oyAlpha + y) = a;  // white: the overlay covers fully
      }
  }
}

void MakeCandySheet() {
  const int W = kSheetColumns * kCell, H = kSheetRows * kCell;
  Canvas sheet(W, H, RGB{1, 1, 1});
  Plane sprite(W, H), body(W, H);
  Plane grayAlpha(W, H, 1.0f);     // row 10 (white everywhere the board shows)
  Plane scorchAlpha(W, H, 0.0f);   // row 8, columns 6..14
  for (int colour = 1; colour <= 7; colour++) {
    int oy = (colour - 1) * kCell;
    auto cell = [&](int column, const Pose& p, const Finish& f, int join = 0) {
      CandyCell(sheet, &sprite, &body, column * kCell, oy, colour, join, p, f);
    };
    Pose still;
    Finish plain;
    for (int join = 0; join < 16; join++) cell(join, still, plain, join);
    Finish loose;
    loose.brighten = 0.12f;
    cell(16, still, loose);
    Pose squash;
    squash.sx = 1.12f, squash.sy = 0.8f, squash.ay = 22.6f;
    cell(17, squash, plain);
    Pose stretch;
    stretch.sx = 0.9f, stretch.sy = 1.06f, stretch.ay = 22.6f;
    cell(18, stretch, plain);
    for (int step = 0; step < 4; step++) BurstCell(sheet, &sprite, &body, (19 + step) * kCell, oy, colour, step);
    Finish blinkA;
    blinkA.shine = 0.45f;
    cell(23, still, blinkA);
    Finish blinkB;
    blinkB.sparkle = kCandyMark[colour] == kMarkStar ? 6.5f : 5.0f;
    blinkB.brighten = kCandyMark[colour] == kMarkStar ? 0.1f : 0.05f;
    blinkB.shine = 0.8f;
    cell(24, still, blinkB);
    Pose hop;
    hop.sy = 1.04f, hop.sx = 0.96f, hop.ay = 22.6f, hop.dy = -1.0f;
    Finish happy;
    happy.rim = 0.5f;
    cell(25, hop, happy);
    Finish magic;
    magic.brighten = 0.3f;
    magic.rainbow = true;
    magic.sparkle = 4.0f;
    magic.rim = 0.9f;
    cell(26, still, magic);
    Finish glint;
    glint.rim = 0.95f;
    glint.brighten = 0.08f;
    cell(27, still, glint);
  }
  for (int f = 0; f < 6; f++) BombFrame(sheet, sprite, body, f * kCell, f);
  ScorchCells(sheet, scorchAlpha);
  // Row 9: the gray, its shimmer, the piles, the splat pieces, the picker's side blocks.
  const int gy = 9 * kCell;
  GrayShape(sheet, grayAlpha, gy + kCell, &sprite, &body, 0, gy, kCell, kCell, 12, 12, 10.4f, 0.3f, -1);
  GrayShape(sheet, grayAlpha, gy + kCell, &sprite, &body, kCell, gy, kCell, kCell, 12, 12, 10.4f, 0.36f, 0.25f);
  GrayShape(sheet, grayAlpha, gy + kCell, &sprite, &body, 2 * kCell, gy, kCell, kCell, 12, 12, 10.4f, 0.44f, 0.55f);
  GrayShape(sheet, grayAlpha, gy + kCell, &sprite, &body, 3 * kCell, gy, kCell, kCell, 12, 12, 10.4f, 0.54f, 0.85f);
  static const float kPile[5][5][2] = {
      {{24, 15}},
      {{17.5f, 15}, {30.5f, 15}},
      {{11, 15}, {24, 15}, {37, 15}},
      {{11, 16}, {24, 16}, {37, 16}, {17.5f, 7}},
      {{11, 16}, {24, 16}, {37, 16}, {17.5f, 7}, {30.5f, 7}},
  };
  for (int n = 1; n <= 5; n++) {
    int ox = (8 + 2 * (n - 1)) * kCell;
    for (int i = 0; i < n; i++) {
      // Each small gray draws into its own region so overlaps keep the front one whole.
      Canvas part(48, kCell, RGB{1, 1, 1});
      Plane pa(48, kCell, 1.0f), ps(48, kCell), pb(48, kCell);
      GrayShape(part, pa, 0, &ps, &pb, 0, 0, 48, kCell, kPile[n - 1][i][0], kPile[n - 1][i][1], 5.6f, 0.35f, -1);
      for (int y = 0; y < kCell; y++)
        for (int x = 0; x < 48; x++)
          if (ps.at(x, y) > 0) {
            sheet.at(ox + x, gy + y) = part.at(x, y);
            grayAlpha.at(ox + x, gy + kCell + y) = pa.at(x, y);
            sprite.max(ox + x, gy + y, ps.at(x, y));
            body.max(ox + x, gy + y, pb.at(x, y));
          }
    }
  }
  for (int step = 0; step < 4; step++) {
    static const float kSplat[4] = {7.2f, 5.8f, 4.4f, 3.0f};
    int ox = (19 + step) * kCell;
    Canvas part(kCell, kCell, RGB{1, 1, 1});
    Plane pa(kCell, kCell, 1.0f), ps(kCell, kCell), pb(kCell, kCell);
    GrayShape(part, pa, 0, &ps, &pb, 0, 0, kCell, kCell, 12, 12, kSplat[step], 0.35f + 0.12f * step, -1);
    for (int y = 0; y < kCell; y++)
      for (int x = 0; x < kCell; x++) {
        sheet.at(ox + x, gy + y) = part.at(x, y);
        grayAlpha.at(ox + x, gy + kCell + y) = pa.at(x, y);
        sprite.at(ox + x, gy + y) = ps.at(x, y);
        body.at(ox + x, gy + y) = pb.at(x, y);
      }
  }
  // The difficulty picker's side blocks: striped candy posts with a chevron pointing inward.
  for (int side = 0; side < 2; side++) {
    int ox = (25 + side) * kCell;
    auto sd = [&](float x, float y) { return SdBox(x, y, 12, 12, 10.5f, 11.2f, 4.0f); };
    for (int y = 0; y < kCell; y++)
      for (int x = 0; x < kCell; x++) {
        float px = x + 0.5f, py = y + 0.5f, d = sd(px, py);
        sprite.at(ox + x, gy + y) = Cover(d);
        body.at(ox + x, gy + y) = Cover(d + 1);
        grayAlpha.at(ox + x, gy + kCell + y) = 1 - Cover(d);
        if (d > 0.5f) continue;
        Shade s = ShadeAt(sd, px, py, 6);
        float stripe = std::fmod(px + py + 100.0f, 8.0f) < 4.0f ? 1.0f : 0.0f;
        RGB c = Mix(Rgb8(250, 244, 240), Rgb8(230, 50, 80), stripe);
        c = Scale(c, 0.55f + 0.6f * s.diffuse);
        float cx = side == 0 ? 11 : 13, dir = side == 0 ? 1.0f : -1.0f;
        float pts[6] = {cx - 4 * dir, 6, cx + 5 * dir, 12, cx - 4 * dir, 18};
        c = Mix(c, Rgb8(255, 255, 255), Cover(SdPolygon(px, py, pts, 3) - 0.8f));
        c = Mix(c, Rgb8(60, 20, 40), Cover(std::fabs(SdPolygon(px, py, pts, 3) - 0.8f) - 0.6f));
        c = Add(c, Scale(kWhite, 0.6f * s.specular));
        c = Mix(c, Rgb8(70, 20, 40), Smooth(1.6f, 0.6f, s.di));
        sheet.at(ox + x, gy + y) = c;
      }
  }
  // Row 10 holds the grays' alpha; row 8 columns 6..14 the scorch alpha (white = soot).
  for (int y = 0; y < kCell; y++)
    for (int x = 0; x < W; x++) {
      float a = grayAlpha.at(x, gy + kCell + y);
      sheet.at(x, gy + kCell + y) = RGB{a, a, a};
      sprite.at(x, gy + kCell + y) = sprite.at(x, gy + y);
      body.at(x, gy + kCell + y) = body.at(x, gy + y);
    }
  for (int y = 0; y < kCell; y++)
    for (int x = 6 * kCell; x < 15 * kCell; x++) {
      float a = scorchAlpha.at(x, 8 * kCell + y);
      sheet.at(x, 8 * kCell + y) = RGB{a, a, a};
      sprite.at(x, 7 * kCell + y) = sprite.at(x, 8 * kCell + y) = 1;
      body.at(x, 7 * kCell + y) = body.at(x, 8 * kCell + y) = 1;
    }
  SaveColor(200, sheet);
  SaveMask(201, sprite);
  SaveMask(202, body);
}

// ---- Candy balls for screens and icons ------------------------------------------------
void DrawCandy(Canvas& cv, float cx, float cy, float scale, int colour) {
  // Renders a sheet candy at any size by sampling the cell's shape function.
  RGB base = kCandyColor[colour], outline = Darken(base, 0.62f);
  int mark = kCandyMark[colour];
  float half = 12 * scale;
  auto sd = [&](float x, float y) { return BodySd(colour, 0, 12 + (x - cx) / scale, 12 + (y - cy) / scale) * scale; };
  for (int y = (int)(cy - half - 1); y <= (int)(cy + half + 1); y++)
    for (int x = (int)(cx - half - 1); x <= (int)(cx + half + 1); x++) {
      if (!cv.inside(x, y)) continue;
      float px = x + 0.5f, py = y + 0.5f, d = sd(px, py);
      if (d > 0.5f) continue;
      Shade s = ShadeAt(sd, px, py, 7 * scale);
      float u = 12 + (px - cx) / scale, v = 12 + (py - cy) / scale;
      RGB c = Scale(base, 0.40f + 0.72f * s.diffuse);
      c = Mix(c, Darken(base, 0.5f), 0.55f * Cover(MarkSd(mark, u - 12.7f, v - 13.3f) * scale));
      c = Mix(c, MarkRim(colour, base), 0.8f * Cover((MarkSd(mark, u - 12, v - 12.5f) - 1.0f) * scale));
      c = Mix(c, MarkTone(colour, base), 0.95f * Cover(MarkSd(mark, u - 12, v - 12.5f) * scale));
      c = Add(c, Scale(kWhite, 0.75f * s.specular));
      c = Mix(c, kWhite, 0.8f * Cover(SdEllipse(u, v, 7.0f, 5.6f, 2.9f, 1.7f) * scale));
      c = Mix(c, outline, Smooth(1.7f * std::sqrt(scale), 0.7f * std::sqrt(scale), s.di));
      cv.blend(x, y, c, Cover(d));
    }
}

// ---- The bomb blast -------------------------------------------------------------------
void MakeBlast() {
  const int S = 72, N = 14;
  Canvas pic(S, S * N, RGB{0, 0, 0});
  Plane alpha(S, S * N, 1.0f);
  for (int f = 0; f < N; f++) {
    float t = f / (float)(N - 1);
    float grow = 1 - (1 - t) * (1 - t);
    float R = 9 + 26 * grow;
    float hollow = R * std::max(0.0f, (t - 0.3f) * 1.15f);
    float fade = 1 - std::pow(t, 1.5f) * 0.88f;
    for (int y = 0; y < S; y++)
      for (int x = 0; x < S; x++) {
        float px = x + 0.5f - 36, py = y + 0.5f - 36, d = Len(px, py);
        float ang = std::atan2(py, px);
        float n = Fbm(std::cos(ang) * 2.2f + f * 0.15f, std::sin(ang) * 2.2f + d * 0.05f, 4242, 3);
        float edge = R * (0.82f + 0.36f * n);
        float dens = Smooth(edge + 2, edge - 4, d);
        if (hollow > 0) dens *= Smooth(hollow * (0.8f + 0.4f * n) - 5, hollow * (0.8f + 0.4f * n) + 4, d);
        float heat = Clamp01((1 - t * 1.1f) * (1.15f - d / std::max(edge, 1.0f) * 0.7f));
        RGB c = heat > 0.75f ? Mix(Rgb8(255, 220, 120), Rgb8(255, 255, 240), (heat - 0.75f) * 4)
                : heat > 0.4f ? Mix(Rgb8(255, 120, 30), Rgb8(255, 220, 120), (heat - 0.4f) / 0.35f)
                : heat > 0.15f ? Mix(Rgb8(180, 40, 60), Rgb8(255, 120, 30), (heat - 0.15f) / 0.25f)
                               : Mix(Rgb8(120, 110, 130), Rgb8(180, 40, 60), heat / 0.15f);
        float a = dens * fade;
        // Sugar sparks thrown out of the cloud.
        for (int k = 0; k < 9; k++) {
          float sa = k * 0.698f + 0.3f, sr = (6 + 30 * grow) * (0.85f + 0.3f * Hash01(k, 5));
          float sx = std::cos(sa) * sr, sy = std::sin(sa) * sr - 6 * t * t;
          float sd = Len(px - sx, py - sy) - (2.6f - 1.8f * t);
          if (sd < 0.5f && f > 0) {
            c = Mix(c, kCandyColor[1 + k % 7], Cover(sd));
            a = std::max(a, Cover(sd) * (1 - t * 0.6f));
          }
        }
        pic.at(x, f * S + y) = c;
        alpha.at(x, f * S + y) = 1 - Clamp01(a);  // white: the board shows through
      }
  }
  SaveColor(205, pic);
  SaveAlpha(206, alpha);
}

// ---- The score digits (203, 204) -----------------------------------------------------
void MakeScoreFont() {
  const char* list = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.0123456789";
  const int W = 656, H = 32;
  Canvas pic(W, H, RGB{0, 0, 0});
  Plane mask(W, H);
  const RGB top = Rgb8(255, 252, 214), bottom = Rgb8(255, 150, 24), outline = Rgb8(70, 28, 8);
  auto glyphCell = [&](int i, const Plane& ink) {
    // ink is a 16 x 32 coverage; outline it and paint the golden fill.
    Plane ring = Dilate(ink, 1.6f);
    for (int y = 0; y < H; y++)
      for (int x = 0; x < 16; x++) {
        float o = ring.at(x, y), f = ink.at(x, y);
        RGB c = Mix(outline, Mix(top, bottom, Clamp01((y - 6) / 20.0f)), f);
        if (f > 0 && y < 14 && x < 9) c = Mix(c, RGB{1, 1, 1}, 0.25f * f);
        pic.at(16 * i + x, y) = o > 0.02f ? c : RGB{0, 0, 0};
        mask.at(16 * i + x, y) = o;
      }
  };
  for (int i = 0; list[i]; i++) {
    int size = 30;
    Glyph g = RenderGlyph(kFaceCondensed, size, (unsigned char)list[i]);
    while (g.ink.w > 13 && size > 16) g = RenderGlyph(kFaceCondensed, --size, (unsigned char)list[i]);
    Plane ink(16, H);
    int ox = (16 - g.ink.w) / 2, oy = 27 - g.top;
    for (int y = 0; y < g.ink.h; y++)
      for (int x = 0; x < g.ink.w; x++)
        if (ink.inside(ox + x, oy + y)) ink.at(ox + x, oy + y) = g.ink.at(x, y);
    glyphCell(i, ink);
  }
  // Glyphs 37 + 38: the score label, a golden star; 39 + 40: the stage label, a flag.
  Canvas label(64, 32, RGB{0, 0, 0});
  Plane lmask(64, 32);
  auto star = [](float x, float y) { return SdStar(x, y, 16, 17, 13.5f, 0.48f, 5, 0) - 0.8f; };
  auto flag = [](float x, float y) {
    float pole = SdBox(x, y, 40.5f, 17, 1.6f, 13, 1);
    float pts[8] = {42, 5, 60, 9, 55, 13.5f, 60, 18};
    float cloth = SdPolygon(x, y, pts, 4) - 0.8f;
    float cloth2 = SdBox(x, y, 47, 11.5f, 5, 6.5f, 0.5f);
    return SdUnion(pole, SdUnion(cloth, cloth2));
  };
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 64; x++) {
      float px = x + 0.5f, py = y + 0.5f;
      float ds = star(px, py), df = flag(px, py);
      float d = std::min(ds, df);
      lmask.at(x, y) = Cover(d - 1.4f);
      if (d > 1.9f) continue;
      RGB c;
      if (ds < df) {
        Shade s = ShadeAt(star, px, py, 5);
        c = Scale(Mix(top, bottom, Clamp01((py - 6) / 20)), 0.55f + 0.6f * s.diffuse);
        c = Add(c, Scale(RGB{1, 1, 1}, 0.7f * s.specular));
      } else if (px < 42.3f) {
        c = Mix(Rgb8(240, 230, 220), Rgb8(150, 120, 100), Clamp01((px - 39) / 3));
      } else {
        bool check = ((int)((px - 42) / 3.5f) + (int)((py - 5) / 3.5f)) % 2 == 0;
        c = check ? Rgb8(255, 70, 110) : Rgb8(255, 235, 245);
      }
      c = Mix(c, outline, Smooth(-0.4f, 0.6f, d));
      label.at(x, y) = c;
    }
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 64; x++) {
      pic.at(37 * 16 + x, y) = label.at(x, y);
      mask.at(37 * 16 + x, y) = lmask.at(x, y);
    }
  SaveColor(203, pic);
  SaveMask(204, mask);
}
