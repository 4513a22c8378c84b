// Small surfaces and picture folders for the presentation tests.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/files.h"
#include "video/SDLU.h"

inline Uint16 Rgb(int r, int g, int b) { return static_cast<Uint16>((r << 10) | (g << 5) | b); }
inline int RedOf(Uint16 p) { return p >> 10; }
inline int GreenOf(Uint16 p) { return (p >> 5) & 31; }
inline int BlueOf(Uint16 p) { return p & 31; }

// A 15-bit surface filled with one colour.
inline SDL_Surface* MakeSurface(int w, int h, Uint16 fill) {
  SDL_Rect all = {0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
  SDL_Surface* s = SDLU_InitSurface(&all, 16);
  SDL_FillRect(s, nullptr, fill);
  return s;
}
inline Uint16& PixelAt(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
}
// A 1-bit mask, every bit clear.
inline SDL_Surface* MakeMask(int w, int h) {
  SDL_Rect all = {0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
  return SDLU_InitSurface(&all, 1);
}
inline void SetMaskBit(SDL_Surface* m, int x, int y) {
  static_cast<Uint8*>(m->pixels)[y * m->pitch + (x >> 3)] |= static_cast<Uint8>(0x80 >> (x & 7));
}
inline void FillMask(SDL_Surface* m, int left, int top, int right, int bottom) {
  for (int y = top; y < bottom; y++)
    for (int x = left; x < right; x++) SetMaskBit(m, x, y);
}
inline MRect Rect(int top, int left, int bottom, int right) {
  return MRect{static_cast<short>(top), static_cast<short>(left), static_cast<short>(bottom),
               static_cast<short>(right)};
}

// Writes a 24-bit (bytes red, green, blue) or 8-bit palettized surface as a PNG file.
bool WritePNG(const std::string& path, SDL_Surface* s);

// A scratch data folder that the picture loader reads while the object lives.
class PictureFolder {
 public:
  PictureFolder() {
    char folder[] = "/tmp/quarvel-pictures-XXXXXX";
    path_ = mkdtemp(folder) ? std::string(folder) + "/" : std::string("/tmp/");
    saved_ = QuarvelResources;
    QuarvelResources = path_;
  }
  ~PictureFolder() {
    QuarvelResources = saved_;
    std::string command = "rm -rf '" + path_ + "'";
    if (std::system(command.c_str()) != 0) {
    }
  }
  // Writes s (24-bit red-green-blue or 8-bit palettized) as the PNG picture file
  // PICT_<id><extension>; the loader reads files by their content, whatever the extension.
  void Write(int id, const char* extension, SDL_Surface* s) const {
    const std::string file = path_ + "PICT_" + std::to_string(id) + extension;
    ASSERT_TRUE(WritePNG(file, s)) << file;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string saved_;
};

// A 24-bit picture of one colour (bytes red, green, blue in memory).
inline SDL_Surface* MakePicture24(int w, int h, Uint8 r, Uint8 g, Uint8 b) {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
  return s;
}
// An 8-bit palettized picture with the inverted grays (value = ink), all 0.
inline SDL_Surface* MakePicture8(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
  SDL_Color grays[256];
  for (int i = 0; i < 256; i++) {
    grays[i].r = grays[i].g = grays[i].b = static_cast<Uint8>(255 - i);
    grays[i].unused = 0;
  }
  SDL_SetColors(s, grays, 0, 256);
  SDL_FillRect(s, nullptr, 0);
  return s;
}
inline Uint8& BytePixel(SDL_Surface* s, int x, int y) { return static_cast<Uint8*>(s->pixels)[y * s->pitch + x]; }
