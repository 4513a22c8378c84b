// Pictures through the game's own loader: a file of any bytes, or a good picture
// of the wrong size, in place of one the game loads at start-up. The game either
// stops with a message naming the picture or draws with what it got, never
// outside a surface.
#include <cstdio>
#include <cstring>
#include <string>

#include "board/next.h"
#include "board/score.h"
#include "board/state.h"
#include "flow/refresh.h"
#include "fuzzsupport.h"
#include "video/SDLU.h"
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

struct Slot {
  int id;
  void (*load)();
  void (*draw)();
};

const Slot kSlots[] = {
    {picBlob, GetBlobGraphics, DrawEveryCandy},     {picBlobMask, GetBlobGraphics, DrawEveryCandy},
    {picCharMask, GetBlobGraphics, DrawEveryCandy}, {picBlast, GetBlobGraphics, DrawEveryCandy},
    {picBlastMask, GetBlobGraphics, DrawEveryCandy}, {picBoard, GetBlobGraphics, DrawEveryCandy},
    {picBackdrop, InitBackdrop, DrawBackdrop},      {picNextWindow, InitNext, DrawWindows},
    {picNumber, InitScore, DrawWindows},            {picNumberMask, InitScore, DrawWindows},
};
constexpr int kSlotCount = sizeof kSlots / sizeof kSlots[0];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartGame();
  return 0;
}

// Input: a byte choosing the picture and how it is made, then either the file's
// bytes or a width, a height and pixels for a well-formed picture.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Slot& slot = kSlots[(data[0] & 0x7F) % kSlotCount];
  const bool wellFormed = data[0] & 0x80;
  data++;
  size--;
  const std::string png = "PICT_" + std::to_string(slot.id) + ".png";
  const std::string jpg = "PICT_" + std::to_string(slot.id) + ".jpg";
  if (wellFormed && size < 3) return 0;
  RemovePicture(slot.id);
  if (wellFormed) {
    const int w = 1 + ((data[0] | (data[1] << 8)) % 1024);
    const int h = 1 + data[2] % 512;
    std::vector<uint8_t> file = MakePNG(w, h, 3, data + 3, size - 3);
    PutDataFile(png, file.data(), file.size());
  } else {
    // A JPEG name for bytes that start like one, else the PNG name.
    const bool jpeg = size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
    PutDataFile(jpeg ? jpg : png, data, size);
  }

  std::string message;
  if (SurvivesOrFails(slot.load, &message)) {
    SurvivesOrFails(slot.draw, &message);
  } else {
    if (message.find(std::to_string(slot.id)) == std::string::npos) std::fprintf(stderr, "%s\n", message.c_str());
    FuzzCheck(message.find(std::to_string(slot.id)) != std::string::npos, "the message names the picture");
  }
  FuzzCheck(SDLU_AcquireDepth() == 0, "every surface is given back");

  // The real picture again, so each input starts from the same game.
  RemovePicture(slot.id);
  RestoreDataFile(png);
  RestoreDataFile(jpg);
  slot.load();
  return 0;
}
