// Contact sheets for a person to look at: the candy sheet composed on a board at 4x,
// its masks, every stage side by side, every portrait, every font read back through
// its own ruler, and the menu with its hot areas outlined.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "artgen.h"

static void Sheet(const std::string& path, const Canvas& cv) { WriteColorPng(path, cv, 1); }

static Canvas Zoom(const Canvas& src, int l, int t, int w, int h, int k) {
  Canvas out(w * k, h * k);
  for (int y = 0; y < h * k; y++)
    for (int x = 0; x < w * k; x++) out.at(x, y) = src.at(l + x / k, t + y / k);
  return out;
}

static void Outline(Canvas& cv, int l, int t, int r, int b, RGB c) {
  for (int x = l; x < r; x++) {
    if (cv.inside(x, t)) cv.at(x, t) = c;
    if (cv.inside(x, b - 1)) cv.at(x, b - 1) = c;
  }
  for (int y = t; y < b; y++) {
    if (cv.inside(l, y)) cv.at(l, y) = c;
    if (cv.inside(r - 1, y)) cv.at(r - 1, y) = c;
  }
}

// The sheet as the game draws it: candies through mask 201 over the board, grays mixed
// with their alpha row, scorch rows shown raw.
static Canvas ComposeSheet() {
  const Canvas& sheet = *Kept(200);
  const Canvas& mask = *Kept(201);
  const Canvas& board = *Kept(1000);
  Canvas out(sheet.w, sheet.h);
  for (int y = 0; y < sheet.h; y++)
    for (int x = 0; x < sheet.w; x++) {
      RGB bg = board.at(x % 144, y % 288);
      int row = y / 24;
      RGB c = bg;
      if (row == 9) {
        RGB a = sheet.at(x, y + 24);
        c = RGB{sheet.at(x, y).r * (1 - a.r) + bg.r * a.r, sheet.at(x, y).g * (1 - a.g) + bg.g * a.g,
                sheet.at(x, y).b * (1 - a.b) + bg.b * a.b};
        int col = x / 24;
        if (col == 25 || col == 26) c = mask.at(x, y).r < 0.5f ? sheet.at(x, y) : bg;
      } else if (row == 10 || (row >= 7 && x >= 6 * 24 && x < 15 * 24)) {
        c = sheet.at(x, y);
      } else if (mask.at(x, y).r < 0.5f) {
        c = sheet.at(x, y);
      }
      out.at(x, y) = c;
    }
  return out;
}

void MakeContactSheets(const std::string& folder) {
  mkdir(folder.c_str(), 0755);
  Canvas sheet = ComposeSheet();
  Sheet(folder + "candy-a.png", Zoom(sheet, 0, 0, 14 * 24, 7 * 24, 4));
  Sheet(folder + "candy-b.png", Zoom(sheet, 14 * 24, 0, 14 * 24, 7 * 24, 4));
  Sheet(folder + "candy-c.png", Zoom(sheet, 0, 7 * 24, 28 * 24, 4 * 24, 2));
  Sheet(folder + "candy-masks.png", [] {
    const Canvas& a = *Kept(201);
    const Canvas& b = *Kept(202);
    Canvas out(a.w, a.h * 2 + 8, RGB{1, 0, 0});
    Blit(out, a, 0, 0);
    Blit(out, b, 0, a.h + 8);
    return out;
  }());
  // A small board scene: a joined group, a pair and grays, as a player would see them.
  {
    Canvas out = sheet;
    Sheet(folder + "candy-1x.png", out);
  }
  // Stages: boards, next windows, difficulty and right boards; backdrops at half size.
  {
    Canvas out(13 * 150, 288 * 3 + 100, RGB{0.2f, 0.2f, 0.2f});
    int i = 0;
    for (int s = 0; s < 14; s++) {
      if (!StageExists(s)) continue;
      int b = 1000 + 100 * s;
      Blit(out, *Kept(b), i * 150, 0);
      Blit(out, *Kept(b + 4), i * 150, 292);
      Blit(out, *Kept(b + 5), i * 150, 584);
      Blit(out, *Kept(b + 2), i * 150 + 56, 878);
      i++;
    }
    Sheet(folder + "stages-boards.png", out);
    Canvas back(4 * 320, 4 * 240);
    i = 0;
    for (int s = 0; s < 14; s++) {
      if (!StageExists(s)) continue;
      const Canvas& bd = *Kept(1001 + 100 * s);
      for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
          back.at((i % 4) * 320 + x, (i / 4) * 240 + y) = Mix(bd.at(2 * x, 2 * y), bd.at(2 * x + 1, 2 * y + 1), 0.5f);
      i++;
    }
    Sheet(folder + "stages-backdrops.png", back);
  }
  // Portraits, all thirteen sheets at 1x, and their masks.
  {
    Canvas out(960, 13 * 68), masks(960, 13 * 196);
    int i = 0;
    for (int s = 0; s < 14; s++) {
      if (!StageExists(s)) continue;
      Blit(out, *Kept(5000 + s), 0, i * 68);
      Blit(masks, *Kept(5100 + s), 0, i * 196);
      i++;
    }
    Sheet(folder + "portraits.png", out);
    Sheet(folder + "portrait-masks.png", masks);
    Sheet(folder + "portraits-2x.png", Zoom(out, 0, 0, 960, 4 * 68, 2));
  }
  // Fonts: each picture as stored, with its glyph cells boxed by reading its ruler.
  {
    int height = 0, width = 0;
    for (int id = 250; id <= 260; id++) {
      height += Kept(id)->h + 10;
      width = std::max(width, std::min(Kept(id)->w, 1600));
    }
    Canvas out(width, height, RGB{0.85f, 0.9f, 1});
    int y = 0;
    for (int id = 250; id <= 260; id++) {
      const Canvas& f = *Kept(id);
      for (int yy = 0; yy < f.h; yy++)
        for (int xx = 0; xx < std::min(f.w, width); xx++) out.at(xx, y + yy) = f.at(xx, yy);
      // Ruler: white margin, then marker + cell per glyph.
      int pos = 0;
      while (pos < f.w && f.at(pos, f.h - 1).r > 0.99f) pos++;
      int margin = pos;
      while (pos < f.w) {
        while (pos < f.w && f.at(pos, f.h - 1).r <= 0.99f) pos++;
        int start = pos;
        while (pos < f.w && f.at(pos, f.h - 1).r > 0.99f) pos++;
        int gl = start + margin / 2, gw = pos - start - margin;
        if (gl + gw <= width) Outline(out, gl, y, gl + gw, y + f.h - 1, RGB{1, 0.3f, 0.3f});
      }
      y += f.h + 10;
    }
    Sheet(folder + "fonts.png", out);
  }
  // Still screens at half size, the ending pages at a third, the logo and splash at full size.
  {
    auto half = [](const Canvas& c, int k) {
      Canvas out(c.w / k, c.h / k);
      for (int y = 0; y < out.h; y++)
        for (int x = 0; x < out.w; x++) out.at(x, y) = c.at(x * k + k / 2, y * k + k / 2);
      return out;
    };
    Canvas out(4 * 320, 240 * 2 + 244 + 270, RGB{0.3f, 0.3f, 0.3f});
    int ids[6] = {300, 301, 303, 666, 1313, 302};
    for (int i = 0; i < 6; i++) Blit(out, half(*Kept(ids[i]), 2), (i % 4) * 320, (i / 4) * 240);
    for (int p = 0; p < 7; p++) Blit(out, half(*Kept(304 + p), 3), p * 182, 484);
    Blit(out, *Kept(500), 660, 250);
    Blit(out, *Kept(501), 660, 364);
    Blit(out, *Kept(-1), 920, 240);
    Sheet(folder + "screens.png", out);
  }
  // The menu with its hot areas outlined, and the other screens at half size.
  {
    Canvas menu = *Kept(302);
    static const int areas[7][4] = {{155, 203, 207, 426}, {225, 179, 281, 451}, {297, 182, 352, 454}, {358, 183, 428, 458},
                                    {429, 280, 478, 390}, {433, 390, 477, 446}, {430, 187, 479, 280}};
    for (auto& a : areas) Outline(menu, a[1], a[0], a[3], a[2], RGB{0, 1, 0});
    Outline(menu, 30, 360, 140, 380, RGB{1, 1, 0});
    Outline(menu, 530, 360, 640, 380, RGB{1, 1, 0});
    Sheet(folder + "menu.png", menu);
  }
}
