// quarvel_artgen <output folder>: writes every picture and font of the game, and
// contact sheets for a person to look at beside the folder (Quarvel-Contact).
#include "artgen.h"

#include <SDL.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "text.h"

// Ends in a slash once main has set it, because PictPath appends the file name directly: "art"
// becomes "art/", and picture 200 goes to art/PICT_200.png.
std::string outputFolder;
static std::map<int, Canvas> kept;

std::string PictPath(int id) { return outputFolder + "PICT_" + std::to_string(id) + ".png"; }

void Keep(int id, const Canvas& cv) { kept[id] = cv; }
// Null for an id not kept yet. The pointer survives later Keep calls, since map entries do not
// move, but keeping the same id again changes the canvas behind it.
const Canvas* Kept(int id) {
  auto it = kept.find(id);
  return it == kept.end() ? nullptr : &it->second;
}

void SaveColor(int id, const Canvas& cv) {
  WriteColorPng(PictPath(id), cv);
  Keep(id, cv);
}

// The kept copy is a black-on-white view cut at half coverage: 0.5 turns black, 0.49 white.
void SaveMask(int id, const Plane& in) {
  WriteMaskPng(PictPath(id), in);
  Canvas view(in.w, in.h);
  for (size_t i = 0; i < in.v.size(); i++) view.px[i] = in.v[i] >= 0.5f ? RGB{0, 0, 0} : RGB{1, 1, 1};
  Keep(id, view);
}

void SaveAlpha(int id, const Plane& alpha) {
  Canvas cv(alpha.w, alpha.h);
  for (size_t i = 0; i < alpha.v.size(); i++) cv.px[i] = RGB{alpha.v[i], alpha.v[i], alpha.v[i]};
  SaveColor(id, cv);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quarvel_artgen <output folder>\n");
    return 2;
  }
  outputFolder = argv[1];
  // An empty argument means the current folder; back() on the next line needs at least one
  // character.
  if (outputFolder.empty()) outputFolder = ".";
  if (outputFolder.back() != '/') outputFolder += '/';
  mkdir(outputFolder.c_str(), 0755);
  InitText();
  auto step = [](const char* name, void (*make)()) {
    auto start = std::chrono::steady_clock::now();
    make();
    if (getenv("QUARVEL_ARTGEN_TIMES"))
      std::fprintf(stderr, "%-12s %6.0f ms\n", name,
                   std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  };
  step("candies", MakeCandySheet);
  step("blast", MakeBlast);
  step("score font", MakeScoreFont);
  step("fonts", MakeFonts);
  step("stages", MakeStages);
  step("portraits", MakePortraits);
  step("screens", MakeScreens);
  step("icons", MakeIcons);
  // Contact sheets go beside the data folder.
  std::string base = outputFolder.substr(0, outputFolder.size() - 1);
  // The base has lost its final slash, so this finds the parent: "data/art" gives "data", "art"
  // has no slash and gives ".", and "/art" leaves an empty string that becomes "/".
  size_t slash = base.find_last_of('/');
  std::string parent = slash == std::string::npos ? std::string(".") : base.substr(0, slash);
  if (parent.empty()) parent = "/";
  MakeContactSheets(parent + "/Quarvel-Contact/");
  return 0;
}
