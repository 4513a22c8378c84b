// A font picture of any size and any ruler: the font either loads and draws every
// character inside the surface, or the game stops with the font message.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "video/SDLU.h"
#include "video/font.h"

namespace {

SDL_Surface* page = nullptr;  // 15-bit, where the characters are drawn

// The picture's own rows from the input, repeated, its bottom row a ruler of white
// and ink.
std::vector<uint8_t> FillFontPixels(int w, int h, const uint8_t* data, size_t size) {
  std::vector<uint8_t> pixels(size_t(w) * h, 0);
  for (size_t at = 0; size > 0 && at < pixels.size(); at += size)
    std::memcpy(pixels.data() + at, data, std::min(size, pixels.size() - at));
  for (uint8_t* p = pixels.data() + size_t(h - 1) * w; p < pixels.data() + pixels.size(); p++) *p = (*p & 0x80) ? 255 : 0;
  return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartGame();
  SDL_Rect r = {0, 0, 320, 96};
  page = SDLU_InitSurface(&r, 16);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int id = picFont + data[0] % 11;
  const int w = 1 + ((data[1] | (data[2] << 8)) % 1024);
  const int h = 1 + data[3] % 64;
  data += 4;
  size -= 4;

  const std::vector<uint8_t> pixels = FillFontPixels(w, h, data, size);
  std::vector<uint8_t> png = MakePNG(w, h, 1, pixels.data(), pixels.size());
  RemovePicture(id);
  PutDataFile("PICT_" + std::to_string(id) + ".png", png.data(), png.size());

  std::string message;
  // The ruler is read for the printable characters, as many as any of the game's fonts has.
  static unsigned char printable[96];
  for (int c = 0; c < 95; c++) printable[c] = (unsigned char)(32 + c);
  const bool loaded = SurvivesOrFails([id] { LoadFont(GetFont(id), id, printable); }, &message);
  RestoreDataFile("PICT_" + std::to_string(id) + ".png");
  RestoreDataFile("PICT_" + std::to_string(id) + ".jpg");
  if (!loaded) {
    FuzzCheck(message.rfind("LoadFont: files are missing or corrupt:\n    ", 0) == 0 &&
                  message.find("PICT_" + std::to_string(id)) != std::string::npos,
              "a broken font says so and names its file");
    return 0;
  }

  VuzodovuRove* font = GetFont(id);
  char all[256];
  for (int c = 1; c < 256; c++) all[c - 1] = (char)c;
  all[255] = 0;
  (void)GetTextWidth(font, all);
  SDLU_AcquireSurface(page);
  // Every character, a fifth of them from each start at the edges and in the middle,
  // with and without shadow.
  const MPoint starts[] = {{0, 0}, {40, 150}, {95, 318}, {-3, -3}, {90, 300}};
  for (int k = 0; k < 5; k++) {
    const MPoint& start = starts[k];
    MPoint at = start;
    for (int c = k; c < 256; c += 5) {
      if (at.h > 320) at.h = start.h;
      SurfaceBlitCharacter(font, (unsigned char)c, &at, 31, 20, 5, c & 3);
      SurfaceBlitWeightedCharacter(font, (unsigned char)c, &at, 5, 20, 31, c & 31);
    }
  }
  SDLU_ReleaseSurface(page);
  return 0;
}
