// Pictures through the game's own loaders: a file of any bytes, or a good picture
// of the wrong size, in place of any picture the game loads: the splash, the
// window icon and its mask, the sprite sheets, the still pictures, the menu, the
// pause's logo, every stage's boards, backdrop and next window, and every
// opponent with its mask. The game either stops with a message naming the picture
// or draws with what it got, never outside a surface.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/score.h"
#include "board/state.h"
#include "control/opponent.h"
#include "flow/level.h"
#include "flow/refresh.h"
#include "foundation/files.h"
#include "fuzzsupport.h"
#include "platform/Splash.h"
#include "show/nextwindow.h"
#include "show/scorewindow.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/graphics.h"
#include "video/gworld.h"

namespace {

void DrawEveryCandy() {
  SDLU_AcquireSurface(playerSurface[0]);
  MRect r;
  for (int colour = 1; colour <= kGray; colour++) {
    for (int frame = 0; frame < 28; frame++) {
      CalcBlobRect(frame % kGridAcross, 1 + colour % 12, &r);
      SurfaceDrawBlob(0, &r, colour, frame, (frame * 37) & 0xFF);
      SurfaceDrawShadow(&r, colour, frame);
      SurfaceDrawAlpha(&r, colour, kGray, frame);
      SurfaceDrawColor(&r, colour, frame, 31, 0, 16, 20);
    }
  }
  SDLU_ReleaseSurface(playerSurface[0]);
  RefreshPlayerWindow(0);
}

void DrawWindows() {
  RefreshNext(0);
  RefreshNext(1);
  score[0] = 1234567890;
  score[1] = 7;
  ShowScore(0);
  ShowScore(1);
}

// The splash has no number of its own; it is slot 0.
constexpr int kSplash = 0;

struct Slot {
  int id;
  void (*load)();           // the loader that keeps the picture, run again afterwards
  void (*draw)(int id);     // what the game does with it
};

void Nothing() {}
void DrawCandies(int) { DrawEveryCandy(); }
void DrawTheWindows(int) { DrawWindows(); }
void DrawTheBackdrop(int) { DrawBackdrop(); }
void SetTheIcon(int) { InstallWindowIcon(); }
void ShowTheSplash(int) {
  CSplash splash;
  splash.SetBitmap(QuickResourceName("Splash", 0, ".bmp"));
}
// The still pictures, the ending's pages and the game-over screen are drawn over
// the whole screen.
void DrawStill(int id) { DrawPICTInSurface(frontSurface, id); }
// The menu and the pause's logo keep their own surfaces while they show.
void LoadAndDrawKept(int id) {
  const int depth = (id == picLogoMask) ? 1 : 16;
  SDL_Surface* picture = LoadPICTAsSurface(id, depth);
  if (!picture) return;
  SDL_Rect from = {0, 0, static_cast<Uint16>(picture->w), static_cast<Uint16>(picture->h)}, to = from;
  if (depth == 16) SDLU_BlitFrontSurface(picture, &from, &to);
  SDL_FreeSurface(picture);
}
// A stage's pictures, or an opponent's, drawn as a round on that stage begins.
void PrepareStage(int id) {
  const int stage = (id >= picOpponent) ? id % 100 : (id - picBoard) / 100;
  PrepareStageGraphics(stage);
  if (id % 100 == picDifficultyBoard % 100 && id < picOpponent) DrawPICTInSurface(boardSurface[0], id);
  DrawFrozenOpponent();
}

std::vector<Slot> Slots() {
  std::vector<Slot> slots = {
      {kSplash, Nothing, ShowTheSplash},           {picIcon, Nothing, SetTheIcon},
      {picIconMask, Nothing, SetTheIcon},          {picBlob, GetBlobGraphics, DrawCandies},
      {picBlobMask, GetBlobGraphics, DrawCandies}, {picCharMask, GetBlobGraphics, DrawCandies},
      {picBlast, GetBlobGraphics, DrawCandies},    {picBlastMask, GetBlobGraphics, DrawCandies},
      {picBoard, GetBlobGraphics, DrawCandies},    {picBackdrop, InitBackdrop, DrawTheBackdrop},
      {picNextWindow, InitNext, DrawTheWindows},   {picNumber, InitScore, DrawTheWindows},
      {picNumberMask, InitScore, DrawTheWindows},  {picStartMenu, Nothing, LoadAndDrawKept},
      {picLogo, Nothing, LoadAndDrawKept},         {picLogoAlpha, Nothing, LoadAndDrawKept},
      {picLogoMask, Nothing, LoadAndDrawKept},
  };
  for (int id : {picTitle, picCreditsRoll, picGameOver, picVossbergsCredits, picStory}) slots.push_back({id, Nothing, DrawStill});
  for (int page = 0; page < 7; page++) slots.push_back({picEnding + page, Nothing, DrawStill});
  for (int stage = 0; stage <= 13; stage++) {
    if (stage == 12) continue;  // no character stands there
    for (int picture : {picBoard, picBackdrop, picNextWindow, picDifficultyBoard, picBoardRight})
      slots.push_back({100 * stage + picture, Nothing, PrepareStage});
    slots.push_back({picOpponent + stage, Nothing, PrepareStage});
    slots.push_back({picOpponentMask + stage, Nothing, PrepareStage});
  }
  return slots;
}

const std::vector<Slot>& kSlots = *new std::vector<Slot>(Slots());

// A 24-bit BMP of w x h pixels from `pixels`, repeated to fill it, for the splash.
std::vector<uint8_t> MakeBMP(int w, int h, const uint8_t* pixels, size_t size) {
  const uint32_t row = (uint32_t)((3 * w + 3) & ~3), bytes = row * (uint32_t)h;
  std::vector<uint8_t> file(54 + bytes, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; k++) file[at + k] = (uint8_t)(v >> (8 * k));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, (uint32_t)file.size());
  put32(10, 54);
  put32(14, 40);
  put32(18, (uint32_t)w);
  put32(22, (uint32_t)h);
  file[26] = 1;
  file[28] = 24;
  for (uint32_t i = 0; i < bytes && size > 0; i++) file[54 + i] = pixels[i % size];
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartGame();
  return 0;
}

// Input: a byte choosing the picture and how it is made, then either the file's
// bytes or a width, a height and pixels for a well-formed picture. Slots past the
// first 128 take a second byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const Slot& slot = kSlots[((data[0] & 0x7F) | (data[1] << 7)) % kSlots.size()];
  const bool wellFormed = data[0] & 0x80;
  data += 2;
  size -= 2;
  const bool splash = slot.id == kSplash;
  const std::string png = splash ? "Splash.bmp" : "PICT_" + std::to_string(slot.id) + ".png";
  const std::string jpg = splash ? "Splash.bmp" : "PICT_" + std::to_string(slot.id) + ".jpg";
  if (wellFormed && size < 3) return 0;
  if (!splash) RemovePicture(slot.id);
  if (wellFormed) {
    const int w = 1 + ((data[0] | (data[1] << 8)) % 1024);
    const int h = 1 + data[2] % 512;
    std::vector<uint8_t> file = splash ? MakeBMP(w, h, data + 3, size - 3) : MakePNG(w, h, 3, data + 3, size - 3);
    PutDataFile(png, file.data(), file.size());
  } else {
    // A JPEG name for bytes that start like one, else the PNG name.
    const bool jpeg = size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
    PutDataFile(jpeg ? jpg : png, data, size);
  }

  std::string message;
  const int id = slot.id;
  if (SurvivesOrFails(slot.load, &message) && SurvivesOrFails([&] { slot.draw(id); }, &message)) {
  } else {
    if (message.find(std::to_string(slot.id)) == std::string::npos) std::fprintf(stderr, "%s\n", message.c_str());
    FuzzCheck(message.find(std::to_string(slot.id)) != std::string::npos, "the message names the picture");
  }
  FuzzCheck(SDLU_AcquireDepth() == 0, "every surface is given back");

  // The real picture again, so each input starts from the same game.
  if (!splash) RemovePicture(slot.id);
  RestoreDataFile(png);
  if (jpg != png) RestoreDataFile(jpg);
  slot.load();
  return 0;
}
