// Pictures by number and the game's long-lived drawing surfaces.
#include "video/gworld.h"

#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/fileio.h"
#include "foundation/files.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/picturefile.h"

// These surfaces stay null until GetBlobGraphics, InitPlayerWorlds and InitBackdrop fill them.
// Running one of those again frees the old surfaces, so a pointer copied from here does not
// survive a reload.
SDL_Surface* blobSurface = nullptr;
SDL_Surface* maskSurface = nullptr;
SDL_Surface* charMaskSurface = nullptr;
SDL_Surface* boardSurface[2] = {nullptr, nullptr};
SDL_Surface* blastSurface = nullptr;
SDL_Surface* blastMaskSurface = nullptr;
SDL_Surface* playerSurface[2] = {nullptr, nullptr};
SDL_Surface* playerSpriteSurface[2] = {nullptr, nullptr};
SDL_Surface* backdropSurface = nullptr;

int backgroundID = -1;

namespace {

// The file of picture id: the JPEG when it exists, else the PNG; null when neither.
const char* PictureFile(int id) {
  const char* name = QuickResourceName("PICT", id, ".jpg");
  if (FileExists(name)) return name;
  name = QuickResourceName("PICT", id, ".png");
  if (FileExists(name)) return name;
  return nullptr;
}

// The size each picture is drawn at. A picture's file may be up to twice that in
// each direction and no more, so a header that claims a huge picture is refused
// before anything is decoded; fonts (250..260) are one row of glyphs of any width.
constexpr int kLargestFont[2] = {4096, 256};
constexpr int kLargestOther[2] = {2048, 2048};

// Gives the nominal size of a known picture. On false, w and h are left as they were, so the
// caller must set its own values.
bool PictureSizeOf(int id, int* w, int* h) {
  struct Size {
    int id, w, h;
  };
  static const Size kFixed[] = {
      {picBlob, 672, 264},     {picBlobMask, 672, 264}, {picCharMask, 672, 264},  {picNumber, 656, 32},
      {picNumberMask, 656, 32}, {picBlast, 72, 1008},   {picBlastMask, 72, 1008}, {picTitle, 640, 480},
      {picCreditsRoll, 640, 480}, {picStartMenu, 640, 480}, {picGameOver, 640, 480}, {picLogo, 246, 111},
      {picLogoAlpha, 246, 111}, {picLogoMask, 246, 111}, {picVossbergsCredits, 640, 480}, {picStory, 640, 480},
      {picIcon, 32, 32},       {picIconMask, 32, 32},
  };
  // Single pictures are looked up before the number ranges, so an entry here wins over a range
  // that also contains its id.
  for (const Size& s : kFixed) {
    if (s.id != id) continue;
    *w = s.w;
    *h = s.h;
    return true;
  }
  if (id >= picEnding && id < picEnding + 7) {
    *w = 640;
    *h = 730;
    return true;
  }
  if (id >= picOpponent && id < picOpponent + 100) {
    *w = 960;
    *h = 64;
    return true;
  }
  if (id >= picOpponentMask && id < picOpponentMask + 100) {
    *w = 960;
    *h = 192;
    return true;
  }
  // Board art comes in sets of one hundred ids, and the remainder tells the kind of picture:
  // picBoard + 300 has the same size as picBoard. A remainder not listed falls through to false
  // and gets the general limit.
  if (id >= picBoard && id < picBoard + 100 * 100) {
    switch (id % 100) {
      case picBoard % 100:
      case picDifficultyBoard % 100:
      case picBoardRight % 100: *w = 144, *h = 288; return true;
      case picBackdrop % 100: *w = 640, *h = 480; return true;
      case picNextWindow % 100: *w = 32, *h = 72; return true;
      default: break;
    }
  }
  return false;
}

// The largest picture `id` may be.
void LargestPicture(int id, int* w, int* h) {
  // A 672 x 264 sheet may thus be up to 1344 x 528. The font and general limits are final values
  // and are not doubled.
  if (PictureSizeOf(id, w, h)) {
    *w *= 2;
    *h *= 2;
  } else if (id >= 250 && id <= 260) {
    *w = kLargestFont[0];
    *h = kLargestFont[1];
  } else {
    *w = kLargestOther[0];
    *h = kLargestOther[1];
  }
}

// No picture file of ours comes near this; a larger one is not read.
constexpr size_t kPictureFileLimit = 16u << 20;

// A picture the game cannot draw without: ends the program naming the file.
SDL_Surface* LoadRequiredPICT(int id, int depth) {
  SDL_Surface* s = LoadPICTAsSurface(id, depth);
  if (!s) {
    static std::string message;
    message = "Picture " + std::to_string(id) + " is missing:\n    " + PICTFileName(id);
    Error(message.c_str());
  }
  return s;
}

// Resources may be loaded more than once; a reload replaces what was there.
void Replace(SDL_Surface** slot, SDL_Surface* fresh) {
  // The new surface is already loaded when this runs, so the old one is freed only once its
  // successor exists. The comparison keeps a surface stored twice from being freed while still in
  // use.
  if (*slot && *slot != fresh) SDL_FreeSurface(*slot);
  *slot = fresh;
}

}  // namespace

// ---- Picture files -----------------------------------------------------------------

bool PICTExists(int id) { return PictureFile(id) != nullptr; }

std::string PICTFileName(int id) {
  const char* file = PictureFile(id);
  return file ? file : QuickResourceName("PICT", id, ".png");
}

SDL_Surface* LoadPICTAsSurface(int id, int depth) {
  std::string why;
  SDL_Surface* surface = LoadPICTOrSayWhy(id, depth, &why);
  if (!surface && !why.empty()) {
    static std::string message;
    message = "Picture " + std::to_string(id) + " cannot be read:\n    " + why;
    Error(message.c_str());
  }
  return surface;
}

SDL_Surface* LoadPICTOrSayWhy(int id, int depth, std::string* why) {
  why->clear();
  const char* name = QuickResourceName("PICT", id, ".jpg");
  FileBytes bytes;
  FileReading how = ReadBoundedFile(name, kPictureFileLimit, &bytes);
  if (how == kFileAbsent) {
    name = QuickResourceName("PICT", id, ".png");
    how = ReadBoundedFile(name, kPictureFileLimit, &bytes);
  }
  const std::string file = name;
  switch (how) {
    case kFileAbsent: return nullptr;
    case kFileNotRegular: *why = file + "\n    it is not a regular file"; return nullptr;
    case kFileUnreadable: *why = file + "\n    it cannot be opened: " + std::strerror(bytes.error); return nullptr;
    case kFileRead: break;
  }
  if (bytes.cutShort) {
    *why = file + "\n    it is larger than " + std::to_string(kPictureFileLimit >> 20) + " MiB";
    return nullptr;
  }
  SDL_Surface* surface = DecodePicture(id, bytes.bytes.data(), bytes.bytes.size(), depth, why);
  if (!surface) *why = file + "\n    " + *why;
  return surface;
}

SDL_Surface* DecodePicture(int id, const unsigned char* data, size_t size, int depth, std::string* why) {
  if (size > kPictureFileLimit) {
    *why = "it is larger than " + std::to_string(kPictureFileLimit >> 20) + " MiB";
    return nullptr;
  }
  *why = FindPictureDamage(data, size);
  if (!why->empty()) return nullptr;
  int w = 0, h = 0, largestW = 0, largestH = 0;
  LargestPicture(id, &largestW, &largestH);
  if (!ReadPictureSize(data, size, &w, &h)) {
    *why = "its size cannot be read from its header";
    return nullptr;
  }
  if (w > largestW || h > largestH) {
    *why = "it says it is " + std::to_string(w) + " x " + std::to_string(h) + ", larger than the " +
           std::to_string(largestW) + " x " + std::to_string(largestH) + " it may be";
    return nullptr;
  }
  SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(size));
  SDL_Surface* surface = source ? IMG_Load_RW(source, 1) : nullptr;
  if (!surface) {
    const char* said = IMG_GetError();
    *why = std::string("it cannot be decoded") + (said && *said ? std::string(" (") + said + ")" : std::string());
    return nullptr;
  }
  // The decoder must agree with the header that was checked.
  if (surface->w != w || surface->h != h) {
    *why = "it decodes to " + std::to_string(surface->w) + " x " + std::to_string(surface->h) +
           " pixels where its header says " + std::to_string(w) + " x " + std::to_string(h);
    SDL_FreeSurface(surface);
    return nullptr;
  }
  if (depth != 0) SDLU_ChangeSurfaceDepth(&surface, depth);
  return surface;
}

// The icon drawn at one of the sizes the package ships (Icon_32.png ... Icon_256.png),
// read with the same bounds as every picture; null when it is missing, damaged (said
// on standard error: the window goes on with the other sizes) or not that size.
static SDL_Surface* LoadIconAtSize(int size) {
  const char* file = QuickResourceName("Icon", size, ".png");
  FileBytes bytes;
  if (ReadBoundedFile(file, kPictureFileLimit, &bytes) != kFileRead || bytes.cutShort) return nullptr;
  const std::string damage = FindPictureDamage(bytes.bytes.data(), bytes.bytes.size());
  if (!damage.empty()) {
    std::fprintf(stderr, "Quarvel: the window icon %s is not used: %s\n", file, damage.c_str());
    return nullptr;
  }
  int w = 0, h = 0;
  if (!ReadPictureSize(bytes.bytes.data(), bytes.bytes.size(), &w, &h) || w != size || h != size) return nullptr;
  SDL_RWops* source = SDL_RWFromConstMem(bytes.bytes.data(), static_cast<int>(bytes.bytes.size()));
  SDL_Surface* surface = source ? IMG_Load_RW(source, 1) : nullptr;
  if (surface && (surface->w != size || surface->h != size)) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return surface;
}

// Every size of the icon for window managers that take several and pick the one they
// show (task bars, switchers, docks).
static void InstallWindowIconSizes() {
  static const int kSizes[] = {32, 64, 128, 256};
  SDL_Surface* icons[4] = {};
  int count = 0;
  for (int size : kSizes)
    if (SDL_Surface* icon = LoadIconAtSize(size)) icons[count++] = icon;
  SDLU_SetWindowIcons(icons, count);
  for (int i = 0; i < count; i++) SDL_FreeSurface(icons[i]);
}

bool InstallWindowIcon() {
  InstallWindowIconSizes();
  std::string iconWhy, maskWhy;
  SDL_Surface* icon = LoadPICTOrSayWhy(picIcon, 16, &iconWhy);
  SDL_Surface* mask = LoadPICTOrSayWhy(picIconMask, 1, &maskWhy);
  int w = 0, h = 0;
  PictureSizeOf(picIcon, &w, &h);
  bool set = false;
  if (!icon || !mask) {
    // The game goes on without an icon.
    const std::string why = !iconWhy.empty() ? iconWhy : maskWhy;
    if (why.empty())
      std::fprintf(stderr, "Quarvel: the window icon (pictures %d and %d) is missing\n", picIcon, picIconMask);
    else
      std::fprintf(stderr, "Quarvel: the window has no icon: picture %d cannot be read:\n    %s\n",
                   !iconWhy.empty() ? picIcon : picIconMask, why.c_str());
  } else if (icon->w != w || icon->h != h || mask->w != w || mask->h != h) {
    // The icon call reads the mask at the icon's size.
    std::fprintf(stderr, "Quarvel: the window icon is %d x %d and its mask %d x %d, not %d x %d: the window has no icon\n",
                 icon->w, icon->h, mask->w, mask->h, w, h);
  } else {
    // The mask's rows packed tightly, as the icon call wants them.
    const int bytesPerRow = (w + 7) / 8;
    std::vector<Uint8> bits(static_cast<size_t>(bytesPerRow) * h);
    for (int y = 0; y < h; y++)
      std::memcpy(bits.data() + y * bytesPerRow, static_cast<Uint8*>(mask->pixels) + y * mask->pitch, bytesPerRow);
    SDL_WM_SetIcon(icon, bits.data());
    set = true;
  }
  if (icon) SDL_FreeSurface(icon);
  if (mask) SDL_FreeSurface(mask);
  return set;
}

void DrawPICTInSurface(SDL_Surface* dest, int id) {
  // The whole picture is scaled to fill the whole of dest, whatever its proportions. A picture
  // that cannot be loaded leaves dest untouched.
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
  // The right board is optional, so its presence is tested first: LoadRequiredPICT would end the
  // program over a missing one. A right board that exists but cannot be read still does so.
  Replace(&boardSurface[1], LoadRequiredPICT(PICTExists(picBoardRight) ? picBoardRight : picBoard, 16));
  Replace(&blobSurface, LoadRequiredPICT(picBlob, 16));
  // The candy masks are loaded at 1 bit, while the blast mask below is kept at 16, so they are not
  // interchangeable in a blit.
  Replace(&maskSurface, LoadRequiredPICT(picBlobMask, 1));
  Replace(&charMaskSurface, LoadRequiredPICT(picCharMask, 1));
  Replace(&blastSurface, LoadRequiredPICT(picBlast, 16));
  Replace(&blastMaskSurface, LoadRequiredPICT(picBlastMask, 16));
}

void InitPlayerWorlds() {
  SDL_Rect board = {0, 0, kGridAcross * kBlobHorizSize, kGridDown * kBlobVertSize};
  // Both layers have the same size and origin, which lets CleanSpriteArea use one rectangle for
  // source and target. A second call replaces them, and whatever was drawn there is lost.
  for (int player = 0; player < 2; player++) {
    Replace(&playerSurface[player], SDLU_InitSurface(&board, 16));
    Replace(&playerSpriteSurface[player], SDLU_InitSurface(&board, 16));
  }
}

void InitBackdrop() { Replace(&backdropSurface, LoadRequiredPICT(picBackdrop, 16)); }

// InitBackdrop must have run first, since the surface is passed on without a null check.
void DrawBackdrop() {
  SDL_Rect from = {0, 0, kScreenWidth, kScreenHeight};
  SDL_Rect to = from;
  SDLU_BlitFrontSurface(backdropSurface, &from, &to);
}

// ---- Rounded edges ----------------------------------------------------------------

static Uint16 edge[4][8][8];  // the corners as they were before the box was drawn
// The top-left corner of the box; the other three are its mirror images.
// B clean background, b background at half brightness, K black,
// h box at half brightness, X box unchanged.
static const char kCornerMask[8][9] = {
    "BBBBBBbb", "BBBBbKKK", "BBBbKhhX", "BBbKhXXX",
    "BbKhXXXX", "BKhXXXXX", "bKhXXXXX", "bKXXXXXX"};

// Halves all three 5-bit channels at once. The mask clears the bit that each channel shifts into
// its neighbour: 0x7FFF becomes 0x3DEF, 31 to 15 in each channel.
static inline Uint16 HalfBright(Uint16 pixel) { return (pixel >> 1) & 0x3DEF; }

static inline bool InSurface(SDL_Surface* s, int x, int y) {
  return x >= 0 && y >= 0 && x < s->w && y < s->h;
}

static inline Uint16* PixelAt(SDL_Surface* s, int x, int y) {
  // The pitch counts bytes, so the row is found on a byte pointer before x steps in 16-bit pixels.
  // The surface must be 16 bits deep.
  return reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch) + x;
}

// Call this before the box is drawn, then SurfaceCurveEdges afterwards with the same rectangle.
// There is one shared set of corners, so a second call before that overwrites the first box's
// background.
void SurfaceGetEdges(SDL_Surface* surface, const MRect* rect) {
  if (!surface) return;
  for (int corner = 0; corner < 4; corner++) {
    // Bit 0 of corner selects the right side and bit 1 the bottom, so 3 is bottom right. With
    // right at 200 the corner covers x 192 to 199.
    const int x0 = (corner & 1) ? rect->right - 8 : rect->left;
    const int y0 = (corner & 2) ? rect->bottom - 8 : rect->top;
    for (int row = 0; row < 8; row++) {
      for (int col = 0; col < 8; col++) {
        const int x = x0 + col, y = y0 + row;
        // Pixels off the surface are stored as 0 just to fill the array. SurfaceCurveEdges skips
        // the same positions when given the same rectangle and surface.
        edge[corner][row][col] = InSurface(surface, x, y) ? *PixelAt(surface, x, y) : 0;
      }
    }
  }
}

void SurfaceCurveEdges(SDL_Surface* surface, const MRect* rect) {
  if (!surface) return;
  const int top = rect->top, left = rect->left, bottom = rect->bottom, right = rect->right;
  // The straight edges leave 8 pixels at each end to the corner masks: a box from 100 to 200 is
  // edged from x 108 to 191. A box 16 pixels wide has no straight part and the loop does not run.
  for (int x = left + 8; x <= right - 9; x++) {
    if (InSurface(surface, x, top)) *PixelAt(surface, x, top) = 0;
    if (InSurface(surface, x, bottom - 1)) *PixelAt(surface, x, bottom - 1) = 0;
    // The second line darkens what the box already shows, so the box must be drawn by now, and
    // calling this twice would darken it twice.
    if (InSurface(surface, x, top + 1)) *PixelAt(surface, x, top + 1) = HalfBright(*PixelAt(surface, x, top + 1));
    if (InSurface(surface, x, bottom - 2)) *PixelAt(surface, x, bottom - 2) = HalfBright(*PixelAt(surface, x, bottom - 2));
  }
  for (int y = top + 8; y <= bottom - 9; y++) {
    if (InSurface(surface, left, y)) *PixelAt(surface, left, y) = 0;
    if (InSurface(surface, right - 1, y)) *PixelAt(surface, right - 1, y) = 0;
    if (InSurface(surface, left + 1, y)) *PixelAt(surface, left + 1, y) = HalfBright(*PixelAt(surface, left + 1, y));
    if (InSurface(surface, right - 2, y)) *PixelAt(surface, right - 2, y) = HalfBright(*PixelAt(surface, right - 2, y));
  }
  for (int corner = 0; corner < 4; corner++) {
    const bool mirrorX = corner & 1, mirrorY = corner & 2;
    const int x0 = mirrorX ? right - 8 : left;
    const int y0 = mirrorY ? bottom - 8 : top;
    for (int row = 0; row < 8; row++) {
      for (int col = 0; col < 8; col++) {
        const int x = x0 + col, y = y0 + row;
        if (!InSurface(surface, x, y)) continue;
        Uint16* pixel = PixelAt(surface, x, y);
        const Uint16 clean = edge[corner][row][col];
        // Mirrored corners read the mask backwards: in the top-right corner, column 7 of row 0
        // uses mask column 0, a 'B', so the outermost pixel returns to the background.
        switch (kCornerMask[mirrorY ? 7 - row : row][mirrorX ? 7 - col : col]) {
          case 'B': *pixel = clean; break;
          // The box has already overwritten this pixel, so the shade is made from the saved
          // background. 'h' below halves the box's own pixel instead.
          case 'b': *pixel = HalfBright(clean); break;
          case 'K': *pixel = 0; break;
          case 'h': *pixel = HalfBright(*pixel); break;
          default: break;
        }
      }
    }
  }
}
