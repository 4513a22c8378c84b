// The picture and font generator: shared tables and the makers of each group of pictures.
#pragma once

#include <string>

#include "canvas.h"

extern std::string outputFolder;  // ends with '/'
std::string PictPath(int id);     // PICT_<id>.png in the output folder
void SaveColor(int id, const Canvas& cv);
void SaveMask(int id, const Plane& in);
void SaveAlpha(int id, const Plane& alpha);  // channels = alpha, white = 1

// A kept copy of every picture, for the contact sheets.
void Keep(int id, const Canvas& cv);
const Canvas* Kept(int id);

// The seven candy colours (index 1..7; 0 unused) and their marks.
extern const RGB kCandyColor[8];
enum CandyMark { kMarkHeart, kMarkLeaf, kMarkDiamond, kMarkStar, kMarkMoon, kMarkRing, kMarkFlower };
extern const int kCandyMark[8];

// One stage's palette (stages 0..11 and 13).
struct StageTheme {
  const char* name;
  RGB sky, skyLow, ground, board, boardLight, accent, accent2;
  float pattern;  // pattern kind, see stages.cpp
};
extern const StageTheme kStage[14];
inline bool StageExists(int s) { return (s >= 0 && s <= 11) || s == 13; }

// Draws one candy (colour 1..7) of radius about r, as on the sheet, anywhere on a canvas.
void DrawCandy(Canvas& cv, float cx, float cy, float scale, int colour);

void MakeCandySheet();   // 200, 201, 202
void MakeBlast();        // 205, 206
void MakeScoreFont();    // 203, 204
void MakeFonts();        // 250..260
void MakeStages();       // 1000 + 100 s .. 1005 + 100 s
void MakePortraits();    // 5000 + s, 5100 + s
void MakeScreens();      // 300..310, 500..502, 666, 1313
void MakeIcons();        // 10000, 10001, Splash.bmp
void MakeContactSheets(const std::string& folder);
// A landscape of a stage at any size (the backdrops, the ending pages, the screens).
Canvas StageScene(int s, int width, int height, bool label);
// The game's name as a glossy candy-pink script; returns its coverage in 'shape' when given.
void DrawQuarvelLogo(Canvas& cv, int cx, int baseline, int size, Plane* shape);
// A portrait creature (stage 0..11, 13) drawn at any size over a picture, without its window.
void DrawCreature(Canvas& cv, float cx, float cy, float scale, int stage, int picture);
