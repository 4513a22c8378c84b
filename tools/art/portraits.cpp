// The thirteen creatures of the portrait window, fifteen faces each, with the masks
// of their panic glow and of the two parts that their own glows colour.
#include <algorithm>
#include <cmath>

#include "artgen.h"

// Paints cartoon faces pixel by pixel from signed distance functions, in a design space 64 units
// square. MakePortraits bakes a strip of fifteen faces and three coverage masks for each stage
// that exists, while DrawCreature puts one enlarged face on another canvas. Both go through
// DrawFace, which takes the expression from FaceOf, the silhouette from HeadSd and the markings
// from Features. Layers go on from back to front: sky, shaded head, markings under the eyes,
// cheeks, eyes and brows, markings over the eyes, mouth, sweat, frame. Changing that order changes
// what hides what.
enum HeadKind { kRound, kCat, kBunny, kBear, kHorns, kAntenna, kCrown, kGhost, kFrog, kOwl, kJelly, kDragon, kBean };

// The head field is a HeadKind that picks both the outline in HeadSd and the markings in Features.
// The body colour also yields the eyelids, eye rims and brows by darkening, so a new body colour
// shifts those too.
struct Creature {
  const char* name;
  int head;
  RGB body, belly, eye, extra;
};

// Stage 0..11 and 13 (the guide).
static const Creature kCreature[14] = {
    {"Berrit the strawberry sprite", kRound, Rgb8(236, 70, 96), Rgb8(255, 214, 222), Rgb8(40, 20, 30), Rgb8(90, 200, 90)},
    {"Frimble the frost fox", kCat, Rgb8(170, 226, 250), Rgb8(250, 255, 255), Rgb8(20, 60, 120), Rgb8(80, 140, 255)},
    {"Sunnet the lemon hare", kBunny, Rgb8(250, 220, 80), Rgb8(255, 248, 200), Rgb8(80, 50, 10), Rgb8(255, 150, 40)},
    {"Nox the licorice imp", kHorns, Rgb8(70, 56, 100), Rgb8(130, 110, 160), Rgb8(240, 230, 255), Rgb8(230, 230, 240)},
    {"Puffa the cloud bear", kBear, Rgb8(240, 244, 255), Rgb8(255, 220, 236), Rgb8(40, 50, 90), Rgb8(255, 255, 255)},
    {"Bloop the blueberry frog", kFrog, Rgb8(90, 110, 220), Rgb8(180, 200, 255), Rgb8(20, 20, 60), Rgb8(140, 150, 170)},
    {"Tofflin the caramel owl", kOwl, Rgb8(200, 120, 50), Rgb8(250, 210, 150), Rgb8(40, 20, 10), Rgb8(255, 200, 80)},
    {"Zest the lime chameleon", kAntenna, Rgb8(110, 200, 70), Rgb8(210, 250, 160), Rgb8(30, 60, 10), Rgb8(160, 160, 255)},
    {"Magmo the grape dragon", kDragon, Rgb8(140, 60, 170), Rgb8(255, 170, 110), Rgb8(255, 240, 120), Rgb8(255, 250, 60)},
    {"Countess Cocoa", kCrown, Rgb8(130, 80, 55), Rgb8(220, 170, 130), Rgb8(30, 10, 10), Rgb8(255, 204, 64)},
    {"Wisp the candy floss ghost", kGhost, Rgb8(255, 190, 236), Rgb8(255, 240, 250), Rgb8(60, 30, 80), Rgb8(40, 40, 20)},
    {"Queen Glaze of the sugar palace", kJelly, Rgb8(255, 214, 100), Rgb8(255, 246, 210), Rgb8(40, 20, 60), Rgb8(255, 255, 255)},
    {"", kRound, {}, {}, {}, {}},
    {"Professor Gumdrop, your guide", kBean, Rgb8(70, 200, 180), Rgb8(220, 255, 246), Rgb8(20, 40, 40), Rgb8(255, 210, 80)},
};

// Face parts per picture 0..14.
struct Face {
  // Offsets in design units from the eye's centre; positive values look right and down.
  float lookX = 0, lookY = 0;  // pupils
  // Values between 0 and 1 lower a straight lid over the open eye; from 1 on, DrawFace draws a
  // closed arc instead.
  float lid = 0;               // 0 open .. 1 closed
  int brows = 0;               // 0 none, 1 worried, 2 angry
  int mouth = 0;               // 0 smile, 1 open o, 2 small frown, 3 grit, 4 big smile, 5 laugh
  // Takes precedence over lid and the pupil offsets, because the closed-eye branch in DrawFace
  // tests it first.
  bool happyEyes = false;      // closed as upward arcs
  bool sweat = false, blush = false;
};

static Face FaceOf(int picture) {
  Face f;
  int group = picture / 5, k = picture % 5;
  if (group == 0) {
    f.mouth = 0;
    if (k == 1) f.lookX = -2.4f;
    if (k == 2) f.lookX = 2.4f;
    if (k == 3) f.lid = 0.55f;
    if (k == 4) f.lid = 1;
  } else if (group == 1) {
    f.brows = 1;
    f.mouth = 2;
    f.lookY = 1.2f;
    if (k == 0) f.mouth = 1;  // talking, mouth open
    if (k == 1) f.lookX = -2.2f;
    // Replaces all three of the group's defaults, so the angry face looks straight ahead instead
    // of down.
    if (k == 2) { f.brows = 2; f.mouth = 3; f.lookY = 0; }  // angry
    if (k == 3) { f.lid = 0.55f; f.sweat = true; }
    if (k == 4) { f.lid = 1; f.sweat = true; }
  } else {
    f.mouth = 4;
    f.blush = true;
    if (k == 1) f.lookX = -2.4f;
    if (k == 2) { f.lookX = 2.4f; f.mouth = 5; }
    if (k == 3) f.lid = 0.55f;
    if (k == 4) { f.happyEyes = true; f.mouth = 5; }
  }
  return f;
}

static const RGB kW{1, 1, 1};

// The head's silhouette with its ears, horns or other crown parts (the "extra").
static float HeadSd(int kind, float x, float y, float* extraOut) {
  // The default head spans x 9..55 and y 16..58. The ghost, frog and bean replace it below, and
  // the jelly adds a body to it.
  float head = SdEllipse(x, y, 32, 37, 23, 21);
  // Returns the distance to head and extra part together, negative inside. The extra part's own
  // distance goes out through extraOut, which may be null when a caller needs just the outline.
  float extra = 1e9f;
  switch (kind) {
    case kCat:
      // Subtracting 1 from a distance grows the shape by one unit and rounds its corners.
      extra = SdUnion(SdTriangle(x, y, 12, 26, 14, 4, 28, 18), SdTriangle(x, y, 52, 26, 50, 4, 36, 18)) - 1;
      break;
    case kBunny:
      extra = SdUnion(SdEllipse(x, y, 22, 12, 5.5f, 13), SdEllipse(x, y, 42, 12, 5.5f, 13));
      break;
    case kBear:
      extra = SdUnion(SdCircle(x, y, 14, 19, 7.5f), SdCircle(x, y, 50, 19, 7.5f));
      break;
    case kHorns:
      extra = SdUnion(SdTriangle(x, y, 14, 22, 8, 3, 22, 17), SdTriangle(x, y, 50, 22, 56, 3, 42, 17)) - 1;
      break;
    case kAntenna:
      extra = SdUnion(SdUnion(SdSegment(x, y, 25, 18, 20, 6, 1.3f), SdSegment(x, y, 39, 18, 44, 6, 1.3f)),
                      SdUnion(SdCircle(x, y, 20, 6, 3.8f), SdCircle(x, y, 44, 6, 3.8f)));
      break;
    case kCrown: {
      // Seven x, y pairs; the count passed to SdPolygon must be half the array's length.
      float pts[14] = {17, 20, 19, 5, 25, 13, 32, 2, 39, 13, 45, 5, 47, 20};
      extra = SdPolygon(x, y, pts, 7) - 0.8f;
      break;
    }
    case kGhost:
      head = SdUnion(SdEllipse(x, y, 32, 32, 22, 22), SdBox(x, y, 32, 48, 22, 12, 2));
      // Taking the maximum with a negated distance cuts a shape out. The box ends at y 60 and the
      // three circles reach up to y 57 and 58, which leaves the scalloped hem. The cut has to
      // follow the union, or the box would fill the notches again.
      head = std::max(head, -SdUnion(SdUnion(SdCircle(x, y, 17, 62, 5), SdCircle(x, y, 32, 63, 5)), SdCircle(x, y, 47, 62, 5)));
      extra = SdCircle(x, y, 32, 9, 3.5f);
      break;
    case kFrog:
      head = SdEllipse(x, y, 32, 40, 25, 18);
      extra = SdUnion(SdCircle(x, y, 20, 22, 9), SdCircle(x, y, 44, 22, 9));
      break;
    case kOwl:
      extra = SdUnion(SdTriangle(x, y, 10, 24, 12, 8, 24, 18), SdTriangle(x, y, 54, 24, 52, 8, 40, 18)) - 1;
      break;
    case kJelly: {
      float pts[10] = {20, 17, 24, 4, 32, 12, 40, 4, 44, 17};
      extra = SdPolygon(x, y, pts, 5) - 0.8f;
      head = SdUnion(head, SdBox(x, y, 32, 54, 18, 9, 4));
      break;
    }
    case kDragon:
      extra = SdUnion(SdTriangle(x, y, 18, 20, 20, 4, 28, 16), SdTriangle(x, y, 46, 20, 44, 4, 36, 16));
      extra = SdUnion(extra, SdTriangle(x, y, 32, 14, 28, 20, 36, 20));
      break;
    case kBean:
      head = SdEllipse(x, y, 32, 36, 21, 24);
      extra = SdUnion(SdBox(x, y, 32, 13, 15, 2, 1), SdBox(x, y, 32, 7, 9, 6, 2));  // a teacher's hat
      break;
    default:
      extra = SdUnion(SdEllipse(x, y, 27, 14, 4, 7), SdEllipse(x, y, 37, 14, 4, 7));  // two leaves
      break;
  }
  if (extraOut) *extraOut = extra;
  return SdUnion(head, extra);
}

// Each creature's own markings: phase 0 on the skin under the eyes, phase 1 over them.
static RGB Features(const Creature& cr, int phase, float px, float py, RGB c, float inside) {
  // The inside value scales the strength of all the ink below. DrawFace passes 0 on extra parts in
  // phase 0 and the head's coverage in phase 1.
  if (inside <= 0) return c;
  auto ink = [&](RGB col, float d) { c = Mix(c, col, Cover(d) * inside); };
  RGB dark = Darken(cr.body, 0.65f);
  switch (cr.head) {
    case kRound:  // strawberry seeds
      if (phase == 0)
        for (int i = 0; i < 9; i++) {
          // Three rows of three, with the middle row shifted by 9: seed 4 lands at x 14 + 18 + 9 =
          // 41, y 39.
          float sx = 14 + (i % 3) * 18 + ((i / 3) & 1) * 9, sy = 26 + (i / 3) * 13;
          // Drops just seed 7, at (32, 52), which would lie on the belly patch by the mouth.
          if (std::fabs(sx - 32) < 12 && sy > 40) continue;
          ink(Rgb8(255, 230, 120), SdEllipse(px, py, sx, sy, 1.1f, 1.8f));
        }
      break;
    case kCat:  // whiskers and a pointed nose
      if (phase == 1) {
        for (int side = -1; side <= 1; side += 2)
          for (int k = 0; k < 2; k++)
            ink(dark, SdSegment(px, py, 32 + side * 9, 44 + k * 2.5f, 32 + side * 20, 42 + k * 4.5f, 0.45f));
        ink(Rgb8(60, 40, 80), SdTriangle(px, py, 29.5f, 40.5f, 34.5f, 40.5f, 32, 43.5f));
      }
      break;
    case kBunny:  // pink nose and inner ears
      if (phase == 0) ink(Rgb8(255, 160, 170), SdUnion(SdEllipse(px, py, 22, 13, 2.4f, 9), SdEllipse(px, py, 42, 13, 2.4f, 9)));
      if (phase == 1) ink(Rgb8(255, 120, 150), SdEllipse(px, py, 32, 42, 2.6f, 1.8f));
      break;
    case kBear:  // round snout nose and inner ears
      if (phase == 0) ink(Rgb8(255, 210, 230), SdUnion(SdCircle(px, py, 14, 19, 4), SdCircle(px, py, 50, 19, 4)));
      if (phase == 1) ink(Rgb8(70, 60, 90), SdEllipse(px, py, 32, 42, 3.4f, 2.4f));
      break;
    case kHorns:  // a glowing rune on the forehead
      // The absolute value of a circle's distance is zero on its rim, so subtracting 0.7 leaves a
      // ring 1.4 units wide. The other rings and arcs here are made the same way.
      if (phase == 0) ink(Rgb8(200, 150, 255), std::fabs(SdCircle(px, py, 32, 22, 3)) - 0.7f);
      break;
    case kFrog:  // spots
      if (phase == 0)
        for (int i = 0; i < 4; i++) ink(Darken(cr.body, 0.25f), SdCircle(px, py, 16 + i * 11, 33 + (i & 1) * 3, 1.8f));
      break;
    case kOwl:  // a beak and chest feathers
      if (phase == 0)
        for (int i = 0; i < 5; i++) ink(Darken(cr.belly, 0.15f), std::fabs(SdCircle(px, py, 24 + i * 4, 50, 2.2f)) - 0.4f);
      if (phase == 1) ink(Rgb8(255, 170, 40), SdTriangle(px, py, 28.5f, 38, 35.5f, 38, 32, 44));
      break;
    case kAntenna:  // curly cheek stripes
      if (phase == 0)
        for (int side = -1; side <= 1; side += 2)
          ink(Darken(cr.body, 0.3f), std::fabs(SdCircle(px, py, 32 + side * 19, 30, 3.5f)) - 0.6f);
      break;
    case kDragon:  // nostrils and forehead scales
      if (phase == 0)
        for (int i = 0; i < 3; i++) ink(Darken(cr.body, 0.25f), SdCircle(px, py, 26 + i * 6, 23, 2.2f));
      if (phase == 1) ink(Rgb8(120, 40, 40), SdUnion(SdCircle(px, py, 29, 43, 1), SdCircle(px, py, 35, 43, 1)));
      break;
    case kCrown:  // a beauty mark and lashes
      if (phase == 1) {
        ink(Rgb8(60, 20, 20), SdCircle(px, py, 43, 44, 1));
        for (int side = -1; side <= 1; side += 2)
          ink(Rgb8(30, 10, 10), SdSegment(px, py, 32 + side * 14, 29, 32 + side * 17, 26.5f, 0.6f));
      }
      break;
    case kGhost:  // a faint swirl of candy floss
      if (phase == 0) ink(Lighten(cr.body, 0.5f), std::fabs(SdCircle(px, py, 44, 52, 4)) - 0.8f);
      break;
    case kJelly:  // icing dripping over the forehead
      if (phase == 0) {
        // Negative above a wavy edge, so the icing fills everything over it. The edge hangs 4
        // units lower in the first 2.5 of every 9 columns: at px 28 it lies near y 25.2, at px 31
        // near 21.9.
        float drip = py - (21 + 2.5f * std::sin(px * 0.9f) + (std::fmod(px, 9.0f) < 2.5f ? 4 : 0));
        ink(Rgb8(255, 255, 255), drip);
      }
      break;
    case kBean:  // the professor's round glasses
      // Drawn in phase 1 so that the rims lie over the eyes. The lens centres repeat the 9.5 and
      // 34 that DrawFace uses for eyes, so move both together.
      if (phase == 1) {
        for (int side = -1; side <= 1; side += 2)
          ink(Rgb8(60, 40, 20), std::fabs(SdCircle(px, py, 32 + side * 9.5f, 34, 7.6f)) - 0.9f);
        ink(Rgb8(60, 40, 20), SdSegment(px, py, 29.5f, 33, 34.5f, 33, 0.8f));
      }
      break;
  }
  return c;
}

// Renders one picture into a square whose left column is ox and whose top row is 0. The panic and
// glowA planes are written only near the silhouette and must arrive empty, while glowB and the
// canvas are overwritten across the whole square.
static void DrawFace(Canvas& cv, Plane& panic, Plane& glowA, Plane& glowB, int ox, int s, int picture, float scale = 1) {
  const Creature& cr = kCreature[s];
  const StageTheme& t = kStage[s];
  Face f = FaceOf(picture);
  bool frogEyes = cr.head == kFrog;
  float eyeY = frogEyes ? 23 : 34, eyeDX = frogEyes ? 12 : 9.5f, eyeR = frogEyes ? 5.5f : 6.0f;
  // DrawCreature sizes its buffers with this same truncating formula, so both must change
  // together; a scale of 2.1 gives 134 pixels.
  int size = (int)(64 * scale);
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      // Maps the pixel's centre back to design units, so none of the coordinates below depend on
      // the scale. At scale 2, column 10 becomes 5.25.
      float px = (x + 0.5f) / scale, py = (y + 0.5f) / scale;
      // Background: the stage's sky in a soft round window.
      float bgd = Len(px - 32, py - 30) / 45;
      RGB c = Mix(Lighten(t.sky, 0.3f), Darken(t.sky, 0.25f), bgd);
      float extra;
      float d = HeadSd(cr.head, px, py, &extra);
      float dHead = d;
      if (d < 0.5f) {
        // A pixel takes the extra colour only if the extra part covers it, is the nearest part of
        // the union, and lies deeper there than the default head ellipse does. The last test gives
        // the root of an ear or leaf to the head. It uses the default ellipse for all kinds, so
        // reshaping one kind's head does not move this border.
        bool isExtra = extra <= 0.5f && extra <= dHead + 0.01f && extra < SdEllipse(px, py, 32, 37, 23, 21);
        RGB base = isExtra ? cr.extra : cr.body;
        // Shading from the distance field.
        float gx = HeadSd(cr.head, px + 0.5f, py, nullptr) - HeadSd(cr.head, px - 0.5f, py, nullptr);
        // Differences across one unit approximate the outward direction of the outline, which
        // stands in for a surface normal.
        float gy = HeadSd(cr.head, px, py + 0.5f, nullptr) - HeadSd(cr.head, px, py - 0.5f, nullptr);
        // Runs from 0 at the outline to 1 at ten units deep. There the direction no longer counts,
        // and the brightness factor below settles at 0.55 + 0.385 + 0.15 = 1.085.
        float in = Clamp01(-d / 10);
        float lightDot = Clamp01(0.7f - 0.5f * (gx * -0.6f + gy * -0.8f) * (1 - in));
        RGB shade = Scale(base, 0.55f + 0.55f * lightDot + 0.15f * in);
        // Belly or muzzle patch.
        float belly = SdEllipse(px, py, 32, 47, 13, 9);
        if (!isExtra) shade = Mix(shade, cr.belly, 0.85f * Cover(belly));
        // Markings go on before the highlight and the dark outline, so that both stay visible over
        // them.
        shade = Features(cr, 0, px, py, shade, isExtra ? 0.0f : 1.0f);
        // Glossy highlight at the upper left.
        shade = Mix(shade, kW, 0.45f * Cover(SdEllipse(px, py, 20, 24, 5, 3)));
        // Full darkness within 0.4 units of the edge, fading out by 1.5 units deep.
        shade = Mix(shade, Darken(base, 0.65f), Smooth(1.5f, 0.4f, -d));
        c = Mix(c, shade, Cover(d));
        // The whole silhouette with soft edges. DrawCreature also uses this plane as the
        // creature's opacity.
        panic.at(ox + x, y) = Cover(d);
        if (isExtra) glowA.at(ox + x, y) = Cover(d);
      }
      // Cheeks carry the second glow and the happy blush.
      float cheek = SdUnion(SdEllipse(px, py, 32 - 15, 44, 4, 2.6f), SdEllipse(px, py, 32 + 15, 44, 4, 2.6f));
      // Subtracting 1 makes the glow one unit wider all round than the painted blush.
      glowB.at(ox + x, y) = Cover(cheek - 1);
      if (f.blush) c = Mix(c, Rgb8(255, 110, 140), 0.55f * Cover(cheek));
      // Eyes.
      for (int side = -1; side <= 1; side += 2) {
        float ex = 32 + side * eyeDX, ey = eyeY;
        float de = SdEllipse(px, py, ex, ey, eyeR * 0.85f, eyeR);
        if (f.happyEyes || f.lid >= 1) {
          // Both arcs have radius 4.2. With the eye at y 34, happy eyes centre the circle at 37
          // and keep its top, near 32.8; sleeping eyes centre it at 31 and keep its bottom, near
          // 35.2.
          float arc = std::fabs(SdCircle(px, py, ex, ey + (f.happyEyes ? 3 : -3), 4.2f)) - 0.9f;
          bool upper = f.happyEyes ? py < ey + 1.5f : py > ey - 1.5f;
          if (upper) c = Mix(c, cr.eye, Cover(arc));
          // Also skips the brows, so picture 9 shows none although FaceOf sets them.
          continue;
        }
        if (de < 0.5f) {
          RGB e = Mix(kW, cr.eye, Cover(SdCircle(px, py, ex + f.lookX, ey + 0.5f + f.lookY, eyeR * 0.5f)));
          // The glint moves with the pupil, up and to the left of its centre.
          e = Mix(e, kW, Cover(SdCircle(px, py, ex + f.lookX - 1.2f, ey - 1.2f + f.lookY, 1.1f)));
          // From the eye's top at lid 0 to its bottom at lid 1. A lid of 0.55 on an eye at 34 with
          // radius 6 ends at 34.6, just past the middle. The lid covers the pupil, and the rim is
          // drawn afterwards to stay visible around it.
          float lidY = ey - eyeR + 2 * eyeR * f.lid;
          if (py < lidY) e = Darken(cr.body, 0.1f);
          e = Mix(e, Darken(cr.body, 0.6f), Smooth(1.2f, 0.3f, -de));
          c = Mix(c, e, Cover(de));
        }
        // Brows.
        if (f.brows) {
          // Worried brows rise toward the middle, angry ones dip.
          float base = ey - eyeR - 2.5f;
          // Smaller y is higher. For an eye at 34 the base is 25.5: worried brows run from 23
          // inside to 26 outside, angry ones from 27.7 to 24.
          float innerY = f.brows == 1 ? base - 2.5f : base + 2.2f, outerY = f.brows == 1 ? base + 0.5f : base - 1.5f;
          float innerX = ex - side * 1.0f, outerX = ex + side * 5.5f;
          c = Mix(c, Darken(cr.body, 0.7f), Cover(SdSegment(px, py, innerX, innerY, outerX, outerY, 1.2f)));
        }
      }
      // Scaling by the head's coverage fades these markings out at the outline. The mouth comes
      // later and covers them where they meet.
      c = Features(cr, 1, px, py, c, Cover(dHead));
      // Mouth.
      float mx = 32, my = frogEyes ? 44 : 47;
      float m = 1e9f;
      RGB mouthColor = Rgb8(110, 20, 40);
      switch (f.mouth) {
        // The maximum with a half-plane keeps the lower part of the ring. With my at 47 the ring
        // is centred at 42 and only rows below 44.5 remain.
        case 0: m = std::max(std::fabs(SdCircle(px, py, mx, my - 5, 5.5f)) - 0.9f, my - 2.5f - py); break;
        case 1: m = SdEllipse(px, py, mx, my + 1, 3.2f, 3.8f); break;
        // The reverse of the smile: the centre lies below the mouth, and the top of the ring is
        // kept.
        case 2: m = std::max(std::fabs(SdCircle(px, py, mx, my + 6, 5)) - 0.9f, py - my - 2.2f); break;
        case 3: m = SdBox(px, py, mx, my, 6, 2.3f, 1); break;
        // Without the ring step the clipped circle stays filled, giving an open mouth with a flat
        // upper edge.
        case 4: m = std::max(SdCircle(px, py, mx, my - 4, 7), my - 2 - py); break;
        default: m = std::max(SdCircle(px, py, mx, my - 5, 8.5f), my - 1.5f - py); break;
      }
      if (m < 0.5f) {
        RGB mc = mouthColor;
        if (f.mouth == 3) mc = Mix(kW, mouthColor, Cover(std::fabs(py - my) - 0.4f));
        // The tongue's circle reaches below the mouth, but the final mix with the mouth's own
        // coverage trims it.
        if (f.mouth >= 4) mc = Mix(mc, Rgb8(255, 120, 140), Cover(SdCircle(px, py, mx, my + 4, 3.6f)));
        c = Mix(c, mc, Cover(m));
      }
      if (f.sweat) {
        float drop = SdUnion(SdCircle(px, py, 50, 30, 2.6f), SdTriangle(px, py, 47.7f, 29, 52.3f, 29, 50, 24));
        c = Mix(c, Rgb8(150, 210, 255), Cover(drop));
        c = Mix(c, Rgb8(40, 90, 160), Cover(std::fabs(drop) - 0.4f) * 0.8f);
      }
      // A thin frame so the window reads on every backdrop.
      float edge = std::min(std::min(px, 64 - px), std::min(py, 64 - py));
      c = Mix(c, Darken(t.board, 0.3f), Smooth(1.6f, 0.4f, edge));
      cv.at(ox + x, y) = c;
    }
}

// Paints the face into a scratch square and then copies just the creature, centred on cx, cy. The
// stage must be 0..13, since it indexes the creature table directly.
void DrawCreature(Canvas& cv, float cx, float cy, float scale, int stage, int picture) {
  int size = (int)(64 * scale);
  Canvas face(size, size);
  // DrawFace needs both glow planes, but their contents are dropped here.
  Plane head(size, size), a(size, size), b(size, size);
  DrawFace(face, head, a, b, 0, stage, picture, scale);
  int ox = (int)(cx - size / 2.0f), oy = (int)(cy - size / 2.0f);
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      // A soft shadow first, then the creature itself.
      float sh = head.get(x - (int)(3 * scale), y - (int)(3 * scale));
      if (sh > 0) cv.blend(ox + x, oy + y, RGB{0, 0, 0}, 0.3f * sh);
    }
  // Using the silhouette as opacity leaves out the sky window behind the creature.
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++)
      if (head.at(x, y) > 0) cv.blend(ox + x, oy + y, face.at(x, y), head.at(x, y));
}

void MakePortraits() {
  for (int s = 0; s < 14; s++) {
    if (!StageExists(s)) continue;
    // Fifteen cells of 64 pixels make 960 columns. The canvas and planes are new for each stage,
    // so no coverage carries over from the one before.
    Canvas cv(960, 64);
    Plane panic(960, 64), glowA(960, 64), glowB(960, 64);
    for (int p = 0; p < 15; p++) DrawFace(cv, panic, glowA, glowB, 64 * p, s, p);
    // Three bands of 64 rows, stacked in the order panic, glowA, glowB; a reader of the mask has
    // to use the same row offsets.
    Plane mask(960, 192);
    for (int y = 0; y < 64; y++)
      for (int x = 0; x < 960; x++) {
        mask.at(x, y) = panic.at(x, y);
        mask.at(x, 64 + y) = glowA.at(x, y);
        mask.at(x, 128 + y) = glowB.at(x, y);
      }
    // Picture and mask numbers stay 100 apart: stage 3 is saved as 5003 and 5103.
    SaveColor(5000 + s, cv);
    SaveMask(5100 + s, mask);
  }
}
