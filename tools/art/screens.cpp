// The full-screen pictures (title, story, credits, menu, game over, the ending pages),
// the dialog logo, the window icon and the splash.
#include <algorithm>
#include <cmath>
#include <vector>

#include "artgen.h"
#include "chains/zap.h"
#include "show/vaporize.h"
#include "text.h"

static const RGB kWhite{1, 1, 1}, kBlack{0, 0, 0};
static const RGB kPink = Rgb8(255, 92, 160), kPinkDeep = Rgb8(150, 20, 80), kCream = Rgb8(255, 246, 230);

void DrawQuarvelLogo(Canvas& cv, int cx, int baseline, int size, Plane* shape) {
  const char* name = "Quarvel!";
  int width = MeasureText(kFaceScript, size, name);
  int x = cx - width / 2;
  int pad = size / 4 + 8;
  int ox = x - pad, oy = baseline - size - pad;
  Plane ink(width + 2 * pad, size * 3 / 2 + 2 * pad);
  TextToPlane(ink, kFaceScript, size, name, x - ox, baseline - oy);
  float thick = std::max(2.0f, size / 18.0f);
  Plane white = Dilate(ink, thick);
  Plane dark = Dilate(white, thick * 0.8f);
  PaintPlane(cv, dark, ox + (int)thick, oy + (int)thick, Darken(kPinkDeep, 0.3f), 0.55f);  // drop shadow
  PaintPlane(cv, dark, ox, oy, kPinkDeep);
  PaintPlane(cv, white, ox, oy, kCream);
  for (int y = 0; y < ink.h; y++)
    for (int xx = 0; xx < ink.w; xx++) {
      float a = ink.at(xx, y);
      if (a <= 0) continue;
      float g = (float)y / ink.h;
      RGB c = Mix(Rgb8(255, 170, 210), kPink, Smooth(0.25f, 0.7f, g));
      // A glossy stripe across the upper half of the letters.
      float gloss = ink.get(xx, y - (int)thick) > 0.5f && g < 0.5f ? 0.35f : 0.0f;
      c = Mix(c, kWhite, gloss);
      cv.blend(ox + xx, oy + y, c, a);
    }
  if (shape)
    for (int y = 0; y < dark.h; y++)
      for (int xx = 0; xx < dark.w; xx++) shape->max(ox + xx, oy + y, dark.at(xx, y));
}

static void Confetti(Canvas& cv, int n, uint32_t seed, float alpha, int x0, int x1, int y0, int y1) {
  for (int i = 0; i < n; i++) {
    float x = x0 + Hash01(i, seed, 1) * (x1 - x0), y = y0 + Hash01(i, seed, 2) * (y1 - y0);
    float r = 2 + Hash01(i, seed, 3) * 3.5f;
    RGB c = kCandyColor[1 + Hash(i, seed, 4) % 7];
    if (Hash(i, seed, 5) % 3 == 0)
      FillStar(cv, x, y, r * 1.5f, 0.45f, 5, Hash01(i, seed, 6), Lighten(c, 0.3f), alpha);
    else
      DrawLine(cv, x - r, y - r * 0.4f, x + r, y + r * 0.4f, 2.2f, c, alpha);
  }
}

static void Panel(Canvas& cv, float l, float t, float r, float b, RGB c, float alpha, RGB edge) {
  FillRoundRect(cv, l - 2, t - 2, r + 2, b + 2, 16, edge, alpha);
  FillRoundRect(cv, l, t, r, b, 14, c, alpha);
}

// ---- Title, story, credits, game over ---------------------------------------------------
static Canvas Title() {
  Canvas cv = StageScene(10, 640, 480, false);
  for (int i = 0; i < 26; i++) {
    float x = Hash01(i, 77) * 640, y = 250 + Hash01(i, 78) * 220;
    DrawCandy(cv, x, y, 1.2f + Hash01(i, 79) * 1.4f, 1 + i % 7);
  }
  Confetti(cv, 90, 3, 0.9f, 0, 640, 0, 480);
  DrawQuarvelLogo(cv, 320, 200, 132, nullptr);
  DrawTextCentred(cv, kFaceRounded, 20, "a falling candy puzzle", 320, 250, kWhite, 2.2f, kPinkDeep, 2);
  DrawTextCentred(cv, kFaceRoundedSoft, 14, "Vossberg's Quarvel!", 320, 466, kWhite, 1.6f, Darken(kPinkDeep, 0.3f));
  return cv;
}

static Canvas Story() {
  Canvas cv = StageScene(4, 640, 480, false);
  Panel(cv, 60, 40, 580, 440, Rgb8(255, 250, 244), 0.9f, Rgb8(230, 120, 170));
  DrawTextCentred(cv, kFaceScript, 40, "The Sprinkle Storm", 320, 100, kPink, 2.0f, kPinkDeep, 0);
  static const char* const lines[] = {
      "Deep in the Sugar Valley, twelve sweet-toothed guardians",
      "keep watch over the candy stores of the land.",
      "One winter night a storm of sprinkles woke every candy up,",
      "and now they tumble out of the sky by the thousands!",
      "",
      "Only you can sort them out. Line up four of one colour",
      "and they vaporize in a puff of sugar. Chain the puffs",
      "to send clouds of gray jelly over to your rival's side.",
      "",
      "Out-stack all twelve guardians, from Berrit in the",
      "meadow to Queen Glaze in her palace, and the valley",
      "can finally sleep again.",
  };
  int y = 150;
  for (const char* line : lines) {
    DrawTextCentred(cv, kFaceRoundedSoft, 17, line, 320, y, Rgb8(70, 30, 60));
    y += line[0] ? 23 : 12;
  }
  for (int i = 0; i < 7; i++) DrawCandy(cv, 140 + i * 60, 418, 1.0f, i + 1);
  return cv;
}

static Canvas CreditsBackground() {
  Canvas cv = StageScene(3, 640, 480, false);
  // The text climbs in x 50..299: a calm, dark panel there.
  for (int y = 0; y < 480; y++)
    for (int x = 40; x < 310; x++) {
      float edge = std::min((float)x - 40, 309.0f - x);
      cv.at(x, y) = Mix(cv.at(x, y), Rgb8(24, 16, 40), 0.8f * Smooth(0, 8, edge));
    }
  for (int i = 0; i < 12; i++)
    DrawCandy(cv, 360 + Hash01(i, 5) * 250, 60 + i * 34 + Hash01(i, 6) * 20, 1.2f + Hash01(i, 7), 1 + i % 7);
  DrawQuarvelLogo(cv, 480, 440, 52, nullptr);
  return cv;
}

static Canvas GameOver() {
  Canvas cv = StageScene(3, 640, 480, false);
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++) cv.at(x, y) = Darken(cv.at(x, y), 0.45f);
  // A toppled pile of candies.
  for (int i = 0; i < 18; i++) {
    float x = 120 + Hash01(i, 9) * 400, y = 380 + Hash01(i, 10) * 80;
    DrawCandy(cv, x, y, 1.3f + Hash01(i, 11), 1 + i % 7);
  }
  DrawTextCentred(cv, kFaceScript, 110, "Game Over", 320, 230, Rgb8(255, 120, 170), 4, Rgb8(60, 10, 40), 4);
  DrawTextCentred(cv, kFaceRounded, 20, "the candies win this time...", 320, 290, Rgb8(240, 220, 255), 2, Rgb8(40, 10, 40));
  return cv;
}

// The game shows its pictures at five bits a channel, where a gentle gradient falls
// into wide bands. An ordered (4 x 4 Bayer) dither puts each pixel of the area on one
// of the two five-bit levels around it, in the proportion its own value lies between
// them, so the bands dissolve into an even grain.
static void DitherToFiveBits(Canvas& cv, int l, int t, int r, int b) {
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  auto level = [](float v, float threshold) {
    const float steps = Clamp01(v) * 31.0f;
    int low = static_cast<int>(steps);
    if (steps - static_cast<float>(low) > threshold && low < 31) low++;
    return static_cast<float>((low << 3) | (low >> 2)) / 255.0f;
  };
  for (int y = std::max(t, 0); y < std::min(b, cv.h); y++)
    for (int x = std::max(l, 0); x < std::min(r, cv.w); x++) {
      const float threshold = (kBayer[y & 3][x & 3] + 0.5f) / 16.0f;
      RGB& c = cv.at(x, y);
      c = RGB{level(c.r, threshold), level(c.g, threshold), level(c.b, threshold)};
    }
}

static Canvas MakersCredit() {
  Canvas cv(640, 480);
  VerticalGradient(cv, 0, 0, 640, 480, Rgb8(40, 20, 60), Rgb8(120, 40, 90));
  DitherToFiveBits(cv, 0, 0, 640, 480);
  Confetti(cv, 60, 17, 0.5f, 0, 640, 0, 480);
  for (int i = 0; i < 7; i++) DrawCandy(cv, 200 + i * 40, 300, 1.3f, i + 1);
  DrawTextCentred(cv, kFaceRounded, 22, "a game by", 320, 170, Rgb8(255, 220, 240), 1.5f, kBlack);
  DrawTextCentred(cv, kFaceScript, 72, "Vossberg", 320, 250, kWhite, 3, kPinkDeep, 3);
  DrawTextCentred(cv, kFaceRoundedSoft, 16, "every candy, sound and song made by our own generators", 320, 380,
                  Rgb8(230, 210, 240), 1.2f, kBlack);
  return cv;
}

// ---- The start menu -------------------------------------------------------------------
// Candies fall down both black margins and splash on the bottom row, throwing six pieces
// up and out in the boards' vaporize fan. The menu erases them with black, so the picture
// is black wherever a piece can fly: in each bottom corner of the middle column, from the
// highest piece of each column down to the bottom. The fan comes from the game itself.
// Returns, for each column, the first row of that black (480: none).
static std::vector<int> SplashReach() {
  InitZapStyle();
  std::vector<int> top(640, 480);
  for (int side = 0; side < 2; side++) {
    // A landed candy's left edge: 0..109 on the left, 507..616 on the right.
    int first = side == 0 ? 0 : 616 - 109, last = side == 0 ? 109 : 616;
    for (int state = 1; state <= 17; state += 2)
      for (int k = -3; k <= 3; k++) {
        if (k == 0) continue;
        MRect piece = {456, (short)first, 480, (short)(first + 24)};
        int colour = 1, frame = 0;
        GetZapStyle(0, &piece, &colour, &frame, k, state, 4);
        int from = std::max<int>(piece.left, 0), to = std::min(piece.right + last - first, 640);
        for (int x = from; x < to; x++) top[x] = std::min(top[x], std::max<int>(piece.top, 0));
      }
  }
  return top;
}

// The black of the menu picture: both margins, and in each bottom corner of the middle
// column a smooth slope that keeps above every piece: the greatest convex edge under
// the heights the pieces reach, so the corner is cut by one clean chamfer rather than a
// stair of notches.
struct MenuBlackShape {
  std::vector<std::vector<float>> corners;  // polygons, x and y in turn
};
static MenuBlackShape MenuBlack() {
  std::vector<int> reach = SplashReach();
  MenuBlackShape shape;
  for (int side = 0; side < 2; side++) {
    std::vector<std::pair<float, float>> points;
    int first = 500, last = 140;
    for (int x = 140; x < 500; x++) {
      if ((x < 320) != (side == 0) || reach[x] >= 480) continue;
      points.push_back({(float)x, (float)reach[x]});
      points.push_back({(float)x + 1, (float)reach[x]});
      first = std::min(first, x), last = std::max(last, x + 1);
    }
    if (points.empty()) continue;
    // Where the slope meets the bottom, a little past the last piece.
    if (side == 0) points.push_back({(float)last + 3, 480});
    else points.push_back({(float)first - 3, 480});
    std::sort(points.begin(), points.end());
    std::vector<std::pair<float, float>> hull;
    for (const auto& p : points) {
      while (hull.size() >= 2) {
        const auto& o = hull[hull.size() - 2];
        const auto& a = hull.back();
        if ((a.first - o.first) * (p.second - o.second) - (a.second - o.second) * (p.first - o.first) > 0) break;
        hull.pop_back();
      }
      hull.push_back(p);
    }
    std::vector<float> polygon;
    for (const auto& p : hull) polygon.push_back(p.first), polygon.push_back(p.second);
    polygon.push_back(hull.back().first), polygon.push_back(500);
    polygon.push_back(hull.front().first), polygon.push_back(500);
    shape.corners.push_back(polygon);
  }
  return shape;
}
// Signed distance to the black (negative inside it), a little wider than the pieces'
// reach.
static float BlackSd(const MenuBlackShape& shape, float x, float y) {
  float d = std::min(SdBox(x, y, 70, 240, 73, 260, 0), SdBox(x, y, 570, 240, 73, 260, 0));
  for (const std::vector<float>& p : shape.corners)
    d = std::min(d, SdPolygon(x, y, p.data(), (int)p.size() / 2) - 3);
  return d;
}

// Relative luminance of a colour of the canvas (its channels are sRGB, 0..1).
static float MenuLuminance(RGB c) {
  auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

static Canvas StartMenu() {
  Canvas cv(640, 480, kBlack);
  // The middle column between the black margins.
  for (int y = 0; y < 480; y++)
    for (int x = 140; x < 500; x++) {
      float g = y / 479.0f;
      RGB c = Mix(Rgb8(70, 24, 90), Rgb8(24, 10, 44), g);
      float n = Fbm(x * 0.02f, y * 0.02f, 55, 3);
      c = Mix(c, Rgb8(120, 40, 120), 0.25f * n);
      cv.at(x, y) = c;
    }
  Confetti(cv, 40, 91, 0.35f, 150, 490, 0, 360);
  DrawQuarvelLogo(cv, 320, 112, 84, nullptr);
  const MenuBlackShape black = MenuBlack();
  // Each button fills its item's hot area, the rectangle that lights up, except where
  // the panel's black steps cut into it: there its edge runs along the panel's.
  struct Item {
    const char* label;
    int top, left, bottom, right, size;
    int colour;
  };
  static const Item items[8] = {
      {"Tutorial", 155, 183, 207, 318, 21, 1},  {"Replays", 155, 322, 207, 458, 21, 6},
      {"1 Player", 225, 179, 281, 451, 30, 4},
      {"2 Players", 297, 182, 352, 454, 30, 3}, {"Solitaire", 358, 183, 428, 458, 30, 2},
      {"High Scores", 429, 280, 478, 390, 14, 5}, {"Quit", 433, 390, 477, 446, 14, 7},
      {"Controls", 430, 187, 479, 280, 14, 6},
  };
  for (const Item& it : items) {
    RGB c = kCandyColor[it.colour];
    bool small = it.size < 20;
    // The three small buttons of the foot share one row, clear of the screen's edge.
    const int top = small ? 434 : it.top, bottom = small ? 474 : it.bottom;
    float l = it.left, t = top, r = it.right, b = bottom;
    auto button = [&](float x, float y, float inset) {
      float box = SdBox(x, y, (l + r) / 2, (t + b) / 2, (r - l) / 2 - inset, (b - t) / 2 - inset, 6 - inset * 0.5f);
      return std::max(box, -BlackSd(black, x, y) + inset);
    };
    // The pale candies' buttons are taken deeper, so that their white labels read.
    RGB face = it.colour == 5   ? Rgb8(204, 160, 12)
               : it.colour == 6 ? Rgb8(222, 108, 24)
               : it.colour == 7 ? Rgb8(172, 92, 196)
                                : Darken(c, 0.12f);
    // Deep enough that the white label reads well even while the item rests dimmed.
    while (MenuLuminance(face) > 0.07f) face = Darken(face, 0.03f);
    RGB rim = Darken(face, 0.6f), gloss = Lighten(face, 0.1f);
    for (int y = top; y < bottom; y++)
      for (int x = it.left; x < it.right; x++) {
        float px = x + 0.5f, py = y + 0.5f;
        float outer = button(px, py, 0), inner = button(px, py, 2.2f);
        if (outer > 0.5f) continue;
        RGB col = Mix(rim, Mix(face, gloss, 0.55f * Smooth(t + (b - t) * 0.55f, t, py)), Cover(inner));
        cv.blend(x, y, col, Cover(outer));
      }
    int textW = MeasureText(kFaceRounded, it.size, it.label);
    // Centred on the part of the button that the black leaves.
    int from = it.left, to = it.right;
    const float middle = (top + bottom) / 2.0f;
    while (from < to && BlackSd(black, from + 0.5f, middle) < 3) from++;
    while (to > from && BlackSd(black, to - 0.5f, middle) < 3) to--;
    int cx = (from + to) / 2;
    int baseline = (top + bottom) / 2 + it.size * 7 / 20;
    if (!small) {
      // On the two half-width buttons of the top row the candy stands closer to the edge.
      const bool half = it.right - it.left < 200;
      DrawCandy(cv, it.left + (half ? 20 : 24), (it.top + it.bottom) / 2.0f, half ? 0.7f : 0.85f, it.colour);
      cx += half ? 14 : 12;
    }
    DrawText(cv, kFaceRounded, it.size, it.label, cx - textW / 2, baseline, kWhite, small ? 1.4f : 2.2f,
             Darken(c, 0.7f), small ? 1 : 2);
  }
  // The black margins and splash corners: exactly black inside, antialiased only on
  // the panel's side of their edge.
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++) {
      float d = BlackSd(black, x + 0.5f, y + 0.5f);
      if (d > 1) continue;
      cv.at(x, y) = d <= -0.5f ? kBlack : Mix(cv.at(x, y), kBlack, Cover(d - 0.5f));
    }
  return cv;
}

// ---- The seven ending pages ---------------------------------------------------------------
// The pages scroll 250 rows under captions and credits that stay put on the screen, so
// each text passes over a band of the page 250 rows taller than itself. The white
// captions get a calm, dark band of frosted scenery; the black credits a calm card of a
// middle tone, which sets off both where the two bands cross.
static Canvas EndingPage(int page) {
  static const int kStageOf[7] = {0, 2, 4, 6, 7, 10, 11};
  static const int kBlock[7][2] = {{340, 230}, {30, 230}, {30, 230}, {30, 30}, {340, 30}, {340, 230}, {30, 230}};
  // The card's colour for each page: candy tones of about a fifth of white's luminance.
  static const RGB kCard[7] = {Rgb8(214, 64, 112), Rgb8(186, 96, 20),  Rgb8(70, 110, 200), Rgb8(150, 100, 40),
                               Rgb8(40, 130, 70),  Rgb8(170, 70, 170), Rgb8(120, 90, 190)};
  const int scroll = 250, captionRows = 30 + 27;
  Canvas cv = StageScene(kStageOf[page], 640, 730, false);
  Confetti(cv, 120, 200 + page, 0.8f, 0, 640, 0, 730);
  int bx = kBlock[page][0], by = kBlock[page][1];
  bool low = by == 30;  // captions low on the screen, credits high
  // The guardians celebrate on the side away from the credits, clear of the captions.
  static const int kGuests[7][2] = {{0, 13}, {1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 13}};
  float gx = bx < 300 ? 470 : 170;
  for (int k = 0; k < 2; k++)
    DrawCreature(cv, gx + (k ? 80 : -70), (low ? 120 : 530) + k * 130, 2.1f, kGuests[page][k], k ? 14 : 10);
  // The captions' band, feathered at its top and bottom over a long, gentle ramp, so
  // that it melts into the scenery instead of cutting across it.
  const int capTop = low ? 400 : 100, bandTop = capTop - 14, bandBottom = std::min(730, capTop + captionRows + scroll + 14);
  const int feather = 90;
  Canvas soft = cv;
  BlurRegion(soft, 0, bandTop - feather, 640, bandBottom + feather, 6);
  for (int y = std::max(0, bandTop - feather); y < std::min(730, bandBottom + feather); y++) {
    float inside = Smooth(bandTop - feather, bandTop, y + 0.5f) * Smooth(bandBottom + feather, bandBottom, y + 0.5f);
    for (int x = 0; x < 640; x++) {
      RGB frosted = Mix(Scale(soft.at(x, y), 0.45f), Rgb8(20, 12, 30), 0.3f);
      cv.at(x, y) = Mix(cv.at(x, y), frosted, inside);
    }
  }
  // The credits' card over the whole travel of the block, framed with candy stripes.
  const RGB card = kCard[page];
  float l = bx - 16, r = bx + 272, t = by - 6, b = std::min(724, by + scroll + 300);
  auto cardSd = [&](float x, float y) { return SdBox(x, y, (l + r) / 2, (t + b) / 2, (r - l) / 2, (b - t) / 2, 16); };
  for (int y = (int)t - 1; y < (int)b + 1; y++)
    for (int x = (int)l - 1; x < (int)r + 1; x++) {
      float d = cardSd(x + 0.5f, y + 0.5f);
      if (d > 0.5f || !cv.inside(x, y)) continue;
      float stripe = std::fmod(x + y + 4000.0f, 14.0f) < 7 ? 1.0f : 0.0f;
      RGB frame = Mix(Darken(card, 0.25f), Darken(card, 0.55f), stripe);
      RGB inner = Mix(Lighten(card, 0.05f), Darken(card, 0.05f), Clamp01((y - t) / (b - t)));
      // Faint wide stripes, as on a candy's wrapper.
      inner = Mix(inner, Lighten(card, 0.1f), 0.3f * Smooth(0.35f, 0.65f, 0.5f + 0.5f * std::sin((x + y) * 0.11f)));
      RGB c = d > -7 ? frame : inner;
      c = Mix(c, Darken(card, 0.7f), Smooth(-1.5f, 0.0f, d));
      cv.blend(x, y, c, Cover(d));
    }
  // A row of candies along the card's end that the credits never reach.
  float rowY = low ? t + 24 : b - 22;
  for (int i = 0; i < 9; i++) DrawCandy(cv, l + 30 + i * 29, rowY, 0.8f, 1 + (i + page) % 7);
  return cv;
}

// ---- The dialog logo ----------------------------------------------------------------------
static void DialogLogo() {
  Canvas cv(246, 111, RGB{0, 0, 0});
  Plane shape(246, 111);
  for (int i = 0; i < 5; i++) {
    float x = 30 + i * 46, y = 92;
    DrawCandy(cv, x, y, 0.75f, 1 + (i * 2) % 7);
    for (int yy = 0; yy < 111; yy++)
      for (int xx = 0; xx < 246; xx++)
        shape.max(xx, yy, Cover(SdCircle(xx + 0.5f, yy + 0.5f, x, y, 9.5f)));
  }
  DrawQuarvelLogo(cv, 123, 70, 58, &shape);
  Plane alpha(246, 111);
  for (size_t i = 0; i < shape.v.size(); i++) alpha.v[i] = shape.v[i];  // white: the logo itself
  SaveColor(500, cv);
  SaveAlpha(501, alpha);
  SaveMask(502, shape);
}

void MakeScreens() {
  SaveColor(300, Title());
  SaveColor(301, CreditsBackground());
  SaveColor(302, StartMenu());
  SaveColor(303, GameOver());
  for (int p = 0; p < 7; p++) SaveColor(304 + p, EndingPage(p));
  DialogLogo();
  SaveColor(666, MakersCredit());
  SaveColor(1313, Story());
}

// ---- Icon and splash ---------------------------------------------------------------------
// The window icon's candy at any size: its colours on black and its round outline.
static void IconArt(int size, Canvas* icon, Plane* outline) {
  const float unit = size / 32.0f;
  *icon = Canvas(size, size, kBlack);
  *outline = Plane(size, size);
  DrawCandy(*icon, size / 2.0f, size / 2.0f, 1.3f * unit, 4);  // the red heart
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++)
      outline->at(x, y) = Cover(SdCircle(x + 0.5f, y + 0.5f, size / 2.0f, size / 2.0f, 14.0f * unit));
}

void MakeIcons() {
  Canvas icon;
  Plane mask;
  IconArt(32, &icon, &mask);
  SaveColor(10000, icon);
  SaveMask(10001, mask);
  // The same candy for the desktop's menus and launchers, with soft edges.
  for (int size : {32, 64, 128, 256}) {
    Canvas art;
    Plane outline;
    IconArt(size, &art, &outline);
    WriteRgbaPng(outputFolder + "Icon_" + std::to_string(size) + ".png", art, outline);
  }
  // The splash: a candy-shaped card on the key colour (128, 128, 128).
  const int W = 420, H = 260;
  Canvas splash(W, H, Rgb8(128, 128, 128));
  Canvas art = StageScene(0, W, H, false);
  auto card = [&](float x, float y) {
    float body = SdBox(x, y, W / 2.0f, H / 2.0f, 150, 100, 40);
    float left = SdTriangle(x, y, 6, 40, 6, H - 40.0f, 70, H / 2.0f);
    float right = SdTriangle(x, y, W - 6.0f, 40, W - 6.0f, H - 40.0f, W - 70.0f, H / 2.0f);
    return SdUnion(body, SdUnion(left, right));
  };
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      float px = x + 0.5f, py = y + 0.5f, d = card(px, py);
      if (d > 0) continue;  // hard edge: the key colour must stay exact outside
      float body = SdBox(px, py, W / 2.0f, H / 2.0f, 150, 100, 40);
      RGB c;
      if (body <= 0) {
        c = Mix(art.at(x, y), kPinkDeep, Smooth(4, 0.5f, -body));
      } else {
        // The twisted wrapper ends: pink with pleats fanning out from the knot.
        float kx = px < W / 2.0f ? 70.0f : W - 70.0f;
        float ang = std::atan2(py - H / 2.0f, std::fabs(px - kx));
        float pleat = 0.5f + 0.5f * std::sin(ang * 14);
        c = Mix(Rgb8(255, 150, 200), Rgb8(220, 60, 130), pleat * 0.7f);
        c = Mix(c, kWhite, 0.25f * Smooth(60, 10, std::fabs(px - kx)));
        c = Mix(c, kPinkDeep, Smooth(2.5f, 0.5f, -d));
      }
      splash.at(x, y) = c;
    }
  DrawQuarvelLogo(splash, W / 2, 150, 70, nullptr);
  DrawTextCentred(splash, kFaceRounded, 14, "loading the candies...", W / 2, 200, kWhite, 1.5f, kPinkDeep);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      RGB& c = splash.at(x, y);
      bool outside = card(x + 0.5f, y + 0.5f) > 0;
      if (outside) c = Rgb8(128, 128, 128);
      else if ((int)(c.r * 255 + 0.5f) == 128 && (int)(c.g * 255 + 0.5f) == 128 && (int)(c.b * 255 + 0.5f) == 128)
        c = Rgb8(129, 128, 128);
    }
  WriteBmp(outputFolder + "Splash.bmp", splash);
  Keep(-1, splash);
}
