// Pictures by number and the game's long-lived drawing surfaces.
#include "video/gworld.h"

#include <SDL_image.h>

#include <cstdio>

#include "foundation/main.h"
#include "video/SDLU.h"

SDL_Surface* blobSurface = nullptr;
SDL_Surface* maskSurface = nullptr;
SDL_Surface* charMaskSurface = nullptr;
SDL_Surface* boardSurface[2] = {nullptr, nullptr};
SDL_Surface* blastSurface = nullptr;
SDL_Surface* blastMaskSurface = nullptr;
SDL_Surface* playerSurface[2] = {nullptr, nullptr};
SDL_Surface* playerSpriteSurface[2] = {nullptr, nullptr};
SDL_Surface* backdropSurface = nullptr;

namespace {

// The file of picture id: the JPEG when it exists, else the PNG; null when neither.
const char* PictureFile(int id) {
  const char* name = QuickResourceName("PICT", id, ".jpg");
  if (FileExists(name)) return name;
  name = QuickResourceName("PICT", id, ".png");
  if (FileExists(name)) return name;
  return nullptr;
}

// A picture the game cannot draw without: ends the program naming the file.
SDL_Surface* LoadRequiredPICT(int id, int depth) {
  SDL_Surface* s = LoadPICTAsSurface(id, depth);
  if (!s) {
    static char message[kPathBufferSize + 96];
    const char* file = PictureFile(id);
    std::snprintf(message, sizeof message, "Picture %d is missing or unreadable: %s", id,
                  file ? file : QuickResourceName("PICT", id, ".png"));
    Error(message);
  }
  return s;
}

// Resources may be loaded more than once; a reload replaces what was there.
void Replace(SDL_Surface** slot, SDL_Surface* fresh) {
  if (*slot && *slot != fresh) SDL_FreeSurface(*slot);
  *slot = fresh;
}

}  // namespace

// ---- Picture files -----------------------------------------------------------------

bool PICTExists(int id) { return PictureFile(id) != nullptr; }

SDL_Surface* LoadPICTAsSurface(int id, int depth) {
  const char* file = PictureFile(id);
  if (!file) return nullptr;
  SDL_Surface* surface = IMG_Load(file);
  if (!surface) return nullptr;
  if (depth != 0) SDLU_ChangeSurfaceDepth(&surface, depth);
  return surface;
}

void DrawPICTInSurface(SDL_Surface* dest, int id) {
  SDL_Surface* picture = LoadPICTAsSurface(id, 0);
  if (!picture) return;
  SDL_Rect from = {0, 0, static_cast<Uint16>(picture->w), static_cast<Uint16>(picture->h)};
  SDL_Rect to = {0, 0, static_cast<Uint16>(dest->w), static_cast<Uint16>(dest->h)};
  SDLU_BlitSurfaceHQ(picture, &from, dest, &to);
  SDL_FreeSurface(picture);
}

// ---- Start-up ----------------------------------------------------------------------

void GetBlobGraphics() {
  Replace(&boardSurface[0], LoadRequiredPICT(picBoard, 16));
  Replace(&boardSurface[1], LoadRequiredPICT(PICTExists(picBoardRight) ? picBoardRight : picBoard, 16));
  Replace(&blobSurface, LoadRequiredPICT(picBlob, 16));
  Replace(&maskSurface, LoadRequiredPICT(picBlobMask, 1));
  Replace(&charMaskSurface, LoadRequiredPICT(picCharMask, 1));
  Replace(&blastSurface, LoadRequiredPICT(picBlast, 16));
  Replace(&blastMaskSurface, LoadRequiredPICT(picBlastMask, 16));
}

void InitPlayerWorlds() {
  SDL_Rect board = {0, 0, kGridAcross * kBlobHorizSize, kGridDown * kBlobVertSize};
  for (int player = 0; player < 2; player++) {
    Replace(&playerSurface[player], SDLU_InitSurface(&board, 16));
    Replace(&playerSpriteSurface[player], SDLU_InitSurface(&board, 16));
  }
}

void InitBackdrop() { Replace(&backdropSurface, LoadRequiredPICT(picBackdrop, 16)); }

void DrawBackdrop() {
  SDL_Rect from = {0, 0, kScreenWidth, kScreenHeight};
  SDL_Rect to = from;
  SDLU_BlitFrontSurface(backdropSurface, &from, &to);
}
