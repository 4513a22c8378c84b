// Pictures through the game's own decoder, in memory: a file of any bytes, or a
// good picture of any size, in place of any picture the game loads (the splash, the
// window icon and its mask, the candy sheet and its masks, the vaporize pictures,
// the backdrop, the next window, the score digits, the menu, the pause's logo, the
// still pictures, the ending's pages, and a stage's boards, backdrop, next window,
// opponent and mask), at the depth the game loads it at. A picture the decoder
// takes is no larger than its bounds and is drawn as the game draws it: scaled over
// the screen and copied, and a candy sheet or mask is drawn with for every candy,
// frame, burn, shadow and tint. Only the surfaces the drawing needs are made, once;
// nothing is read from the data folder after that.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/state.h"
#include "foundation/checksum.h"
#include "foundation/files.h"
#include "fuzzsupport.h"
#include "platform/Splash.h"
#include "support/testsupport.h"
#include "video/SDLU.h"
#include "video/graphics.h"
#include "video/gworld.h"

namespace {

// The splash has no number of its own; it is slot 0.
constexpr int kSplash = 0;

struct Slot {
  int id;
  int depth;  // what the game converts it to (0 keeps the file's)
  SDL_Surface** sheet;  // the candy sheet or mask it stands in for, else null
};

std::vector<Slot> Slots() {
  std::vector<Slot> slots = {
      {kSplash, 0, nullptr},          {picIcon, 16, nullptr},       {picIconMask, 1, nullptr},
      {picBlob, 16, &blobSurface},    {picBlobMask, 1, &maskSurface}, {picCharMask, 1, &charMaskSurface},
      {picBlast, 16, nullptr},        {picBlastMask, 16, nullptr},  {picBoard, 16, nullptr},
      {picBackdrop, 16, nullptr},     {picNextWindow, 16, nullptr}, {picNumber, 16, nullptr},
      {picNumberMask, 1, nullptr},    {picStartMenu, 16, nullptr},  {picLogo, 16, nullptr},
      {picLogoAlpha, 16, nullptr},    {picLogoMask, 1, nullptr},
  };
  for (int id : {picTitle, picCreditsRoll, picGameOver, picVossbergsCredits, picStory}) slots.push_back({id, 0, nullptr});
  for (int page = 0; page < 7; page++) slots.push_back({picEnding + page, 0, nullptr});
  for (int stage = 0; stage <= 13; stage++) {
    if (stage == 12) continue;  // no character stands there
    for (int picture : {picBoard, picBackdrop, picNextWindow, picDifficultyBoard, picBoardRight})
      slots.push_back({100 * stage + picture, 16, nullptr});
    slots.push_back({picOpponent + stage, 16, nullptr});
    slots.push_back({picOpponentMask + stage, 1, nullptr});
  }
  return slots;
}

const std::vector<Slot>& kSlots = *new std::vector<Slot>(Slots());

SDL_Surface* screen = nullptr;  // 640 x 480, 16-bit, as the screen is drawn
std::string splashFile;         // where the splash's bytes are put for its reader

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

// Every frame of the candies and every colour, each frame in a colour of its own,
// with its burn, shadow, alpha and tint.
void DrawEveryCandy() {
  SDLU_AcquireSurface(playerSurface[0]);
  MRect r;
  for (int frame = 0; frame < 28; frame++) {
    {
      const int colour = 1 + frame % kGray;
      CalcBlobRect(frame % kGridAcross, 1 + colour % 12, &r);
      SurfaceDrawBlob(0, &r, colour, frame, (frame * 37) & 0xFF);
      SurfaceDrawShadow(&r, colour, frame);
      SurfaceDrawAlpha(&r, colour, kGray, frame);
      SurfaceDrawColor(&r, colour, frame, 31, 0, 16, 20);
    }
  }
  SDLU_ReleaseSurface(playerSurface[0]);
}

void DrawWith(const Slot& slot, SDL_Surface* picture) {
  SDL_Rect from = {0, 0, static_cast<Uint16>(picture->w), static_cast<Uint16>(picture->h)};
  SDL_Rect whole = {0, 0, static_cast<Uint16>(screen->w), static_cast<Uint16>(screen->h)};
  // A still picture is drawn over the whole screen; the others are copied where they go.
  if (slot.depth == 0) SDLU_BlitSurfaceHQ(picture, &from, screen, &whole);
  if (picture->format->BitsPerPixel != 1) {
    SDL_Rect to = from;
    SDLU_BlitSurface(picture, &from, screen, &to);
  }
  if (slot.sheet) {
    SDL_Surface* real = *slot.sheet;
    *slot.sheet = picture;
    DrawEveryCandy();
    *slot.sheet = real;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartHeadlessFuzz();
  const char* data = std::getenv("QUARVEL_TEST_DATA");
  QuarvelResources = data ? data : "";
  if (QuarvelResources.empty() || QuarvelResources.back() != '/') QuarvelResources += '/';
  std::string message;
  // The real candy sheets, so that a stand-in for one is drawn beside the others.
  if (!SurvivesOrFails([] { GetBlobGraphics(); InitPlayerWorlds(); }, &message)) {
    std::fprintf(stderr, "the generated pictures do not load: %s\n", message.c_str());
    std::abort();
  }
  SDL_Rect r = {0, 0, 640, 480};
  screen = SDLU_InitSurface(&r, 16);
  const std::string dir = MakeRunFolder();
  if (dir.empty()) std::abort();
  splashFile = dir + "Splash.bmp";
  return 0;
}

// Sets every whole chunk's check sum of a PNG file to what its bytes give, so that
// a changed byte reaches the decoder instead of stopping at the check.
void MendPngCheckSums(std::vector<uint8_t>* file) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t>& b = *file;
  if (b.size() < 8 || std::memcmp(b.data(), kSignature, 8) != 0) return;
  for (size_t at = 8; b.size() - at >= 12;) {
    const uint32_t length = uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
    if (length > b.size() - at - 12) return;
    const uint32_t crc = Crc32(b.data() + at + 4, length + 4);
    for (int k = 0; k < 4; k++) b[at + 8 + length + k] = uint8_t(crc >> (24 - 8 * k));
    at += 12 + length;
  }
}

// Input: a byte choosing the picture and how it is made, then either the file's
// bytes or a width, a height and pixels for a well-formed picture. Slots past the
// first 128 take the low bits of a second byte; its top bit keeps a file's bytes as
// they are, where otherwise a PNG's check sums are mended before it is decoded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const Slot& slot = kSlots[((data[0] & 0x7F) | ((data[1] & 0x7F) << 7)) % kSlots.size()];
  const bool wellFormed = data[0] & 0x80;
  const bool asTheyAre = data[1] & 0x80;
  data += 2;
  size -= 2;
  const bool splash = slot.id == kSplash;
  std::vector<uint8_t> file;
  if (wellFormed) {
    if (size < 3) return 0;
    const int w = 1 + ((data[0] | (data[1] << 8)) % 1024);
    const int h = 1 + data[2] % 512;
    file = splash ? MakeBMP(w, h, data + 3, size - 3) : MakePNG(w, h, 3, data + 3, size - 3);
  } else {
    file.assign(data, data + size);
    if (!asTheyAre) MendPngCheckSums(&file);
  }

  if (splash) {
    // The splash's reader takes a file name.
    FILE* f = std::fopen(splashFile.c_str(), "wb");
    FuzzCheck(f != nullptr, "the splash's scratch file opens");
    if (!file.empty()) std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    CSplash shown;
    shown.SetBitmap(splashFile.c_str());
    return 0;
  }

  std::string why;
  SDL_Surface* picture = DecodePicture(slot.id, file.data(), file.size(), slot.depth, &why);
  if (!picture) {
    FuzzCheck(!why.empty(), "a picture refused says why");
    return 0;
  }
  FuzzCheck(picture->w > 0 && picture->h > 0 && picture->w <= 2048 && picture->h <= 2048,
            "a decoded picture is within its bounds");
  if (slot.depth == 1) FuzzCheck(picture->format->BitsPerPixel == 1, "a decoded mask is a mask");
  DrawWith(slot, picture);
  SDL_FreeSurface(picture);
  FuzzCheck(SDLU_AcquireDepth() == 0, "every surface is given back");
  return 0;
}
