// The vaporize animation drawn from the board and the step's record of what moved on.
#include "show/vaporize.h"

#include <cmath>
#include <cstdlib>

#include "board/state.h"
#include "chains/zap.h"
#include "video/SDLU.h"
#include "video/blitter.h"
#include "video/font.h"
#include "video/graphics.h"
#include "video/gworld.h"

// Draws one step of the vaporize animation from the board's cells and the step record, and works
// out where flying chunks and splat drops lie at each frame. InitZapStyle must run first, since it
// loads the popup's fonts and fills the fan offsets that style 4 reads. Drawing and erasing both
// get their positions from GetZapStyle, so a bit is erased exactly where it was drawn. ShowZapStep
// updates cells and erases old sprites before it draws the popup, the chunks and the blast on the
// sprite layer.
VuzodovuRove* zapFont;
VuzodovuRove* zapOutline;
int zapOffsetX[7][20];
int zapOffsetY[7][20];

// Sheet columns by animation frame.
static const int popPicture[kAnimFrames] = {16, 16, 16, 16, 19, 19, 19, 19, 20, 20,
                                            20, 20, 21, 21, 21, 21, 22, 22, 22, 22};
// Read at death - 1, so a gray's count of 1 takes the first entry and a count of 7 is the first to
// show column 2.
static const int grayFadePicture[kAnimFrames] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 2,
                                                 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
static const int chunkPicture[kAnimFrames] = {19, 19, 19, 19, 19, 20, 20, 20, 20, 20,
                                              21, 21, 21, 21, 21, 22, 22, 22, 22, 22};

// How far the chunks have flown, by style and frame.
static const int burstDistance[kAnimFrames] = {0,  5,  9,  13, 17, 21, 24, 26, 30, 33,
                                               35, 37, 39, 41, 42, 43, 43, 44, 44, 44};
// Matches burstDistance except at frame 7, which is 27 here and 26 there.
static const int sprayDistance[kAnimFrames] = {0,  5,  9,  13, 17, 21, 24, 27, 30, 33,
                                               35, 37, 39, 41, 42, 43, 43, 44, 44, 44};
// Used just once, by InitZapStyle, to work out the fan's offsets.
static const int fanRadius[kAnimFrames] = {0,  10, 20, 28, 35, 42, 48, 54, 60, 64,
                                           68, 70, 72, 73, 73, 74, 74, 75, 75, 75};
// Rows are for chunks 1, 2 and 3 on either side, and negative values are upwards: the inner pair
// rises highest, and each arc comes back down in the later frames.
static const int fountainHeight[3][kAnimFrames] = {
    {-4, -8, -12, -17, -22, -26, -30, -33, -36, -39, -41, -42, -43, -44, -44, -44, -43, -42, -41, -39},
    {-4, -7, -10, -14, -18, -21, -23, -25, -26, -27, -27, -27, -26, -25, -23, -21, -18, -14, -10, -7},
    {-2, -4, -5, -6, -7, -8, -9, -10, -10, -11, -11, -11, -10, -9, -8, -7, -6, -5, -3, -1}};
// Burst directions for chunks -3..3 (index k + 3; the middle entry is unused).
static const int burstDirection[7][2] = {{0, -2}, {-2, -1}, {-2, 1}, {0, 0}, {2, -1}, {2, 1}, {0, 2}};

// The popup's rise above its start point and its strength, by frame.
static const int popupRise[kPopupFrames] = {0,   15,  27,  39,  51,  63,  72,  81,  90,  99,  105, 111,
                                            117, 123, 126, 129, 131, 132, 133, 134, 135, 135, 136, 136,
                                            137, 137, 138, 138, 138, 139, 139, 139, 139, 140, 140, 140};
static const int popupWeight[kPopupFrames] = {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                                              31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 30,
                                              29, 28, 26, 24, 21, 18, 15, 12, 9,  6,  3,  0};

// The score popup at `frame`: the area of its last frame cleaned, and the text drawn
// at its new height unless this is the clean-up frame.
static void DrawZapScore(int player, int frame) {
  // Frames outside the popup's life neither clean nor draw.
  if (frame < 0 || frame > kPopupFrames - 1) return;

  MRect area;
  // The rise never shrinks from one frame to the next, so a box from the new top to the old bottom
  // covers both places. At frame 2 the text moves from 15 to 27 above its start, and rows v - 27
  // up to v are cleaned.
  area.top = static_cast<short>(zapScorePt[player].v - popupRise[frame]);
  area.left = zapScorePt[player].h;
  area.bottom = static_cast<short>(zapScorePt[player].v - (frame > 0 ? popupRise[frame - 1] : 0) + 15);
  area.right = static_cast<short>(zapScorePt[player].h + zapScoreWidth[player]);
  CleanSpriteArea(player, &area);

  if (frame > kPopupFrames - 2) return;

  SDLU_AcquireSurface(playerSpriteSurface[player]);
  MPoint face = {area.top, zapScorePt[player].h};
  // Face and outline keep separate points, so that moving along the text with one does not shift
  // the other.
  MPoint outline = face;
  for (const char* c = zapScore[player]; *c; c++) {
    unsigned char ch = static_cast<unsigned char>(*c);
    SurfaceBlitWeightedCharacter(zapFont, ch, &face, zapScoreR[player], zapScoreG[player], zapScoreB[player],
                                 popupWeight[frame]);
    SurfaceBlitWeightedCharacter(zapOutline, ch, &outline, 0, 0, 0, popupWeight[frame]);
  }
  SDLU_ReleaseSurface(playerSpriteSurface[player]);
}

void InitZapStyle() {
  zapFont = GetFont(254);
  zapOutline = GetFont(255);
  // Without the font every width is 0, so the rules still have values to read.
  for (int c = 0; c < 256; c++) popupGlyphWidths[c] = zapFont ? zapFont->width[c] : 0;

  // Indexed by k + 3, with the middle entry unused. Vertical offsets grow downwards, so these
  // negative angles fan out above the cell, from right at k = -3 to left at k = 3.
  static const int angles[7] = {-30, -50, -70, 0, -110, -130, -150};
  for (int a = 0; a < 7; a++) {
    double radians = angles[a] * 0.017453292519943334;
    for (int f = 0; f < kAnimFrames; f++) {
      // Adding a half and taking the floor rounds to the nearest pixel on both sides of zero.
      // Chunk -3 at frame 10 has radius 68 at -30 degrees, giving 59 across and -34 down.
      zapOffsetX[a][f] = static_cast<int>(std::floor(std::cos(radians) * fanRadius[f] + 0.5));
      zapOffsetY[a][f] = static_cast<int>(std::floor(std::sin(radians) * fanRadius[f] + 0.5));
    }
  }
}

// Moves the caller's rect in place, so it must hold the cell's own place on entry. A bad frame or
// chunk number leaves both rect and column untouched, which is why callers set column beforehand.
void GetZapStyle(int player, MRect* rect, int* colour, int* column, int k, int f, int style) {
  (void)colour;
  if (f < 0 || f >= kAnimFrames || k < -3 || k > 3 || k == 0) return;
  *column = chunkPicture[f];
  int dh = 0, dv = 0;
  switch (style) {
    case 0:
      dh = burstDirection[k + 3][0] * burstDistance[f];
      dv = burstDirection[k + 3][1] * burstDistance[f];
      break;
    case 1:
      // Sideways speed is steady and grows with k, while the height comes from the table: chunk 2
      // at frame 4 is 24 to the right and 18 up.
      dh = 3 * k * f;
      dv = fountainHeight[std::abs(k) - 1][f];
      break;
    case 2:
      dv = k * sprayDistance[f];
      break;
    case 3: {
      // Time runs in half frames. Chunks rise evenly, lower k faster, while the sideways push
      // grows with the square of time: k = 2 at frame 10 has s = 5, so it is 5 up and 40 across.
      // Player 1's flight is mirrored.
      double s = f / 2.0;
      dv = static_cast<int>((k - 3) * s);
      dh = static_cast<int>(std::abs(k) * s * (s - 1));
      if (player == 1) dh = -dh;
      break;
    }
    case 4:
      dh = zapOffsetX[k + 3][f];
      dv = zapOffsetY[k + 3][f];
      break;
    default:
      break;
  }
  OffsetMRect(rect, dh, dv);
}

void DrawChunks(int player, int x, int y, int f, int style) {
  // The chunks take their colour from the grid, so the cell must still hold its candy.
  int colour = grid[player][x][y];
  SDLU_AcquireSurface(playerSpriteSurface[player]);
  for (int k = -3; k <= 3; k++) {
    if (k == 0) continue;
    MRect r;
    int column = 0;
    CalcBlobRect(x, y, &r);
    GetZapStyle(player, &r, &colour, &column, k, f, style);
    SurfaceDrawSprite(&r, colour, column);
  }
  SDLU_ReleaseSurface(playerSpriteSurface[player]);
}

// Erases chunks (or splat drops) k = -span..span at frames f - 1 and f.
static void CleanFlyingBits(int player, int x, int y, int f, int style, int span) {
  for (int k = -span; k <= span; k++) {
    if (k == 0) continue;
    int colour = 0, column = 0;
    // Frame 0 has no earlier place to erase, and at kAnimFrames only the last drawn frame is left
    // to erase.
    if (f > 0) {
      MRect r;
      CalcBlobRect(x, y, &r);
      GetZapStyle(player, &r, &colour, &column, k, f - 1, style);
      CleanSpriteArea(player, &r);
    }
    if (f < kAnimFrames) {
      MRect r;
      CalcBlobRect(x, y, &r);
      GetZapStyle(player, &r, &colour, &column, k, f, style);
      CleanSpriteArea(player, &r);
    }
  }
}

// The span must match the loop in DrawChunks, or outer chunks would leave trails.
void CleanChunks(int player, int x, int y, int f, int style) { CleanFlyingBits(player, x, y, f, style, 3); }

// A splat is four drops on the fan's inner angles, k = -2 to 2. CleanSplat repeats the same style
// and span.
void DrawSplat(int player, int x, int y, int f) {
  if (f >= kAnimFrames) return;
  SDLU_AcquireSurface(playerSpriteSurface[player]);
  for (int k = -2; k <= 2; k++) {
    if (k == 0) continue;
    MRect r;
    int colour = kGray, column = 0;
    CalcBlobRect(x, y, &r);
    GetZapStyle(player, &r, &colour, &column, k, f, 4);
    SurfaceDrawAlpha(&r, kGray, kGray + 1, column);
  }
  SDLU_ReleaseSurface(playerSpriteSurface[player]);
}

void CleanSplat(int player, int x, int y, int f) { CleanFlyingBits(player, x, y, f, 4, 2); }

void ShowZapStep(int player) {
  ZapStep& step = zapStepToShow[player];
  if (!step.taken) return;
  // Cleared before drawing, so a step is shown once however often this is called.
  step.taken = false;
  const int style = character[player].zapStyle;

  // The limit is one frame beyond the last one drawn below, so frame 14 just erases the blast.
  if (step.grenadeFrame <= 14) CleanSpriteArea(player, &grenadeRect[player]);

  SDLU_AcquireSurface(playerSurface[player]);
  for (int x = 0; x < kGridAcross; x++) {
    for (int y = 0; y < kGridDown; y++) {
      if (!step.cells.cell[x][y]) continue;
      const int code = grid[player][x][y];
      const int d = death[player][x][y];
      MRect r;
      CalcBlobRect(x, y, &r);
      if (code >= kFirstColor && code <= kLastColor && suction[player][x][y] == kVaporizing) {
        // A negative count means the candy's turn has not come; bit 1 of blobTime switches the
        // flash every two counts.
        if (d < 0 || d > kAnimFrames) {
          // Waiting to go, the candy flashes.
          SurfaceDrawBlob(player, &r, code, (blobTime[player] & 2) ? 26 : 0, charred[player][x][y]);
          CleanSpriteArea(player, &r);
        } else {
          SurfaceDrawBlob(player, &r, code, popPicture[d], charred[player][x][y]);
          CleanSpriteArea(player, &r);
          CleanChunks(player, x, y, d, style);
        }
      } else if (code == kGray && suction[player][x][y] == kGrayFading) {
        // The background goes down first, so the fading gray is not laid over its stronger picture
        // from the step before.
        SurfaceDrawBoard(player, &r);
        SurfaceDrawAlpha(&r, kGray, kGray + 1, grayFadePicture[d - 1]);
        CleanSpriteArea(player, &r);
      } else if (code == kEmpty && d == kAnimFrames) {
        // A candy gone in this step, and its last chunks.
        SurfaceDrawBlob(player, &r, kEmpty, 0, 0);
        CleanSpriteArea(player, &r);
        // Here d is kAnimFrames, so this erases the chunks of the final frame and nothing new is
        // drawn for the cell.
        CleanChunks(player, x, y, d, style);
      } else if (code == kEmpty) {
        // A gray gone in this step.
        SurfaceDrawBlob(player, &r, kEmpty, 0, 0);
        CleanSpriteArea(player, &r);
      }
    }
  }
  SDLU_ReleaseSurface(playerSurface[player]);

  DrawZapScore(player, step.popupFrame);

  // Chunks wait for a second pass because they fly over neighbouring cells, where the cleaning
  // above would wipe them. The whole grid is searched, not just the step's cells, so chunks
  // damaged by another cell's cleaning are drawn again.
  for (int x = 0; x < kGridAcross; x++) {
    for (int y = 0; y < kGridDown; y++) {
      const int code = grid[player][x][y];
      const int d = death[player][x][y];
      if (code >= kFirstColor && code <= kLastColor && suction[player][x][y] == kVaporizing && d >= 0 &&
          d < kAnimFrames)
        DrawChunks(player, x, y, d, style);
    }
  }

  if (step.grenadeFrame <= 13) {
    const int f = step.grenadeFrame;
    // The blast's frames are stacked downwards, 72 pixels each, and the mask uses the same place:
    // frame 3 is rows 216 to 288. Coming last, it lies over the popup and the chunks.
    MRect source = {static_cast<short>(72 * f), 0, static_cast<short>(72 * f + 72), 72};
    SurfaceBlitAlpha(playerSpriteSurface[player], blastSurface, blastMaskSurface, playerSpriteSurface[player],
                     &grenadeRect[player], &source, &source, &grenadeRect[player]);
  }
}
