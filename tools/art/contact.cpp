// Contact sheets for a person to look at: the candy sheet composed on a board at 4x,
// its masks, every stage side by side, every portrait, every font read back through
// its own ruler, and the menu with its hot areas outlined.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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

// A play screen put together as the game draws it: backdrop, both boards with a few
// settled candies, grays, a falling pair with its shadow, next windows, score windows,
// gray monitors and the portrait.
static void Sprite(Canvas& dst, int x, int y, int column, int row) {
  const Canvas& sheet = *Kept(200);
  const Canvas& mask = *Kept(201);
  for (int yy = 0; yy < 24; yy++)
    for (int xx = 0; xx < 24; xx++)
      if (mask.at(column * 24 + xx, row * 24 + yy).r < 0.5f && dst.inside(x + xx, y + yy))
        dst.at(x + xx, y + yy) = sheet.at(column * 24 + xx, row * 24 + yy);
}
static void Shadow(Canvas& dst, int x, int y, int column, int row) {
  const Canvas& mask = *Kept(201);
  const int off[4][2] = {{0, -2}, {-2, 0}, {0, 2}, {2, 0}};
  for (auto& o : off)
    for (int yy = 0; yy < 24; yy++)
      for (int xx = 0; xx < 24; xx++)
        if (mask.at(column * 24 + xx, row * 24 + yy).r < 0.5f && dst.inside(x + xx + o[0], y + yy + o[1]))
          dst.at(x + xx + o[0], y + yy + o[1]) = Scale(dst.at(x + xx + o[0], y + yy + o[1]), 29.0f / 32);
}
static void Gray(Canvas& dst, int x, int y, int column) {
  const Canvas& sheet = *Kept(200);
  for (int yy = 0; yy < 24; yy++)
    for (int xx = 0; xx < 24; xx++) {
      if (!dst.inside(x + xx, y + yy)) continue;
      RGB a = sheet.at(column * 24 + xx, 240 + yy), g = sheet.at(column * 24 + xx, 216 + yy), &d = dst.at(x + xx, y + yy);
      d = RGB{g.r * (1 - a.r) + d.r * a.r, g.g * (1 - a.g) + d.g * a.g, g.b * (1 - a.b) + d.b * a.b};
    }
}
static void ScoreGlyph(Canvas& dst, int x, int y, int index) {
  const Canvas& pic = *Kept(203);
  const Canvas& mask = *Kept(204);
  for (int yy = 0; yy < 32; yy++)
    for (int xx = 0; xx < 16; xx++)
      if (mask.at(index * 16 + xx, yy).r < 0.5f) dst.at(x + xx, y + yy) = pic.at(index * 16 + xx, yy);
}
static Canvas PlayScene(int s) {
  Canvas cv = *Kept(1001 + 100 * s);
  const Canvas& board = *Kept(1000 + 100 * s);
  const Canvas& right = *Kept(1005 + 100 * s);
  Blit(cv, board, 76, 96);
  Blit(cv, right, 416, 96);
  // Left board: a joined L of reds, a pair of blues, greens and yellows, grays on top.
  struct Cell {
    int x, y, row, column;
  } cells[] = {{0, 11, 0, 2}, {1, 11, 0, 8 | 1}, {1, 10, 0, 4}, {2, 11, 2, 0}, {3, 11, 1, 2}, {4, 11, 1, 8},
               {5, 11, 3, 1}, {5, 10, 3, 4 | 1}, {5, 9, 3, 4}, {2, 10, 4, 0}, {3, 10, 5, 2}, {4, 10, 5, 8},
               {0, 10, 6, 0}, {4, 9, 4, 0}};
  for (const Cell& c : cells) Sprite(cv, 76 + c.x * 24, 96 + (c.y - 1) * 24, c.column, c.row);
  Gray(cv, 76 + 1 * 24, 96 + 8 * 24, 0);
  Gray(cv, 76 + 2 * 24, 96 + 8 * 24, 2);
  Gray(cv, 76 + 3 * 24, 96 + 9 * 24, 0);
  // The falling pair with its shadow.
  Shadow(cv, 76 + 2 * 24 + 6, 96 + 2 * 24 + 6, 0, 3);
  Shadow(cv, 76 + 2 * 24 + 6, 96 + 3 * 24 + 6, 0, 1);
  Sprite(cv, 76 + 2 * 24, 96 + 2 * 24, 27, 3);
  Sprite(cv, 76 + 2 * 24, 96 + 3 * 24, 0, 1);
  // Right board: a bomb, scorch-free candies and a pop in progress.
  Sprite(cv, 416 + 2 * 24, 96 + 9 * 24, 3, 7);
  Sprite(cv, 416 + 2 * 24, 96 + 10 * 24, 3, 8);
  for (int x = 0; x < 6; x++) Sprite(cv, 416 + x * 24, 96 + 11 * 24 - 24, x == 2 ? 16 : 2 | 8 * (x > 0), x < 3 ? 4 : 6);
  Sprite(cv, 416 + 4 * 24, 96 + 9 * 24, 20, 2);
  Sprite(cv, 416 + 5 * 24, 96 + 8 * 24, 21, 2);
  // Next windows.
  for (int p = 0; p < 2; p++) {
    int nx = p ? 328 : 276, ny = 102;
    Blit(cv, *Kept(1002 + 100 * s), nx, ny);
    Shadow(cv, nx + 8, ny + 26, 0, p ? 5 : 0);
    Sprite(cv, nx + 4, ny + 22, 0, p ? 5 : 0);
    Shadow(cv, nx + 8, ny + 50, 0, p ? 6 : 4);
    Sprite(cv, nx + 4, ny + 46, p ? 17 : 0, p ? 6 : 4);
  }
  // Score windows and gray monitors on the board's top-left strip.
  for (int p = 0; p < 2; p++) {
    int wx = p ? 416 : 76;
    const Canvas& b = p ? right : board;
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 144; x++) cv.at(wx + x, 398 + y) = cv.at(wx + x, 49 + y) = b.at(x, y);
    ScoreGlyph(cv, wx + 2, 398, 37);
    ScoreGlyph(cv, wx + 18, 398, 38);
    const char* digits = p ? "2040" : "128375";
    int n = (int)strlen(digits);
    for (int i = 0; i < n; i++) ScoreGlyph(cv, wx + 126 - 17 * (n - 1 - i), 398, 27 + digits[i] - '0');
    if (p == 0) {
      Sprite(cv, wx + 4, 53, 24, 3);
      Gray(cv, wx + 28, 53, 0);
      Gray(cv, wx + 52, 53, 12);
      Gray(cv, wx + 76, 53, 13);
    }
  }
  // The portrait, and the stage window.
  const Canvas& face = *Kept(5000 + s);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) cv.at(288 + x, 208 + y) = face.at(x, y);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 64; x++) cv.at(288 + x, 291 + y) = board.at(x, y);
  ScoreGlyph(cv, 288, 291, 39);
  ScoreGlyph(cv, 304, 291, 40);
  ScoreGlyph(cv, 326, 291, 27 + (s + 1) % 10);
  return cv;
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
  for (int s : {0, 3, 8, 13}) Sheet(folder + "play-stage-" + std::to_string(s) + ".png", PlayScene(s));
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
