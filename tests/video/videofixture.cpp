/*
 * Encodes an SDL surface as a PNG through libpng, 24-bit pixels as RGB and 8-bit ones with their
 * palette; other depths return false before a file is opened.
 */
#include "videofixture.h"

#include <png.h>

#include <vector>

bool WritePNG(const std::string& path, SDL_Surface* s) {
  const int bpp = s->format->BitsPerPixel;
  if (bpp != 24 && bpp != 8) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  // An error inside libpng jumps back here with a nonzero value, so the cleanup below still runs.
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    png_init_io(png, f);
    png_set_IHDR(png, info, s->w, s->h, 8, bpp == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    if (bpp == 8) {
      const SDL_Palette* p = s->format->palette;
      for (int i = 0; i < p->ncolors; i++) palette.push_back(png_color{p->colors[i].r, p->colors[i].g, p->colors[i].b});
      png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    png_write_info(png, info);
    // Rows step by pitch because SDL pads them: three 24-bit pixels hold 9 bytes but take 12.
    for (int y = 0; y < s->h; y++) png_write_row(png, static_cast<png_bytep>(s->pixels) + y * s->pitch);
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return ok;
}
