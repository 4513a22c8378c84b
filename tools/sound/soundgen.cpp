// quarvel_soundgen <folder>: writes every sound effect and song of the game.

#include <cstdio>
#include <string>

#include "effects.h"
#include "songs.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quarvel_soundgen <output folder>\n");
    return 2;
  }
  std::string folder = argv[1];
  if (folder.empty() || folder.back() != '/') folder += '/';
  if (!WriteEffects(folder) || !WriteSongs(folder)) return 1;
  return 0;
}
