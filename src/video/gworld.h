// Pictures and the game's drawing surfaces: picture files by number, loading
// them at a chosen depth, the candy sheet and its masks, the board backgrounds,
// the two layers of each board and the full-screen backdrop.
#pragma once

#include <SDL.h>

#include <string>

#include "foundation/MTypes.h"

// ---- The picture catalogue ---------------------------------------------------------
enum {
  picBlob = 200,          // candy sheet, 24 x 24 cells
  picBlobMask = 201,      // its masks for sprites and shadows
  picCharMask = 202,      // its masks for tints and the burn overlay
  picNumber = 203,        // score glyphs, one row of 16 x 32 cells
  picNumberMask = 204,
  picBlast = 205,         // vaporize graphics
  picBlastMask = 206,     // their alpha
  picTitle = 300,
  picCreditsRoll = 301,
  picStartMenu = 302,
  picGameOver = 303,
  picEnding = 304,        // 304 + page, pages 0..6
  picLogo = 500,
  picLogoAlpha = 501,
  picLogoMask = 502,
  picVossbergsCredits = 666,
  picStory = 1313,
  picOpponent = 5000,     // + stage
  picOpponentMask = 5100, // + stage
  picIcon = 10000,
  picIconMask = 10001
};

// Stage pictures: add the stage's base (100 x stage, kept in `backgroundID`).
extern int backgroundID;
enum {
  picBoard = 1000,
  picBackdrop = 1001,
  picNextWindow = 1002,
  picDifficultyBoard = 1004,
  picBoardRight = 1005
};

// ---- Surfaces (created once while resources load) ----------------------------------
extern SDL_Surface* blobSurface;             // candy sheet (15-bit)
extern SDL_Surface* maskSurface;             // sheet masks for sprites and shadows (1-bit)
extern SDL_Surface* charMaskSurface;         // sheet masks for tints and burns (1-bit)
extern SDL_Surface* boardSurface[2];         // board backgrounds, 144 x 288
extern SDL_Surface* blastSurface;            // vaporize graphics
extern SDL_Surface* blastMaskSurface;        // their alpha (15-bit)
extern SDL_Surface* playerSurface[2];        // board layer, 144 x 312
extern SDL_Surface* playerSpriteSurface[2];  // board layer plus the falling pair, 144 x 312
extern SDL_Surface* backdropSurface;         // full-screen backdrop, 640 x 480

// ---- Picture files -----------------------------------------------------------------
bool PICTExists(int id);
// The file picture id is read from: its JPEG when there, else its PNG (named also when
// it is missing).
std::string PICTFileName(int id);
// Loads picture id and converts it to depth 16, 8 or 1 (0 keeps the file's format);
// the caller owns the surface. Null when the picture is missing (neither its JPEG nor
// its PNG file is there). A picture whose file is there but cannot be read whole ends
// the game through Error, with the file's name and what is wrong with it.
SDL_Surface* LoadPICTAsSurface(int id, int depth);
// The same for a picture the game can go on without, and for the fonts' own message:
// null when the picture is missing (`why` empty) or cannot be read (`why` names the
// file and says what is wrong, on two lines).
SDL_Surface* LoadPICTOrSayWhy(int id, int depth, std::string* why);
// Gives the window the icon and its mask, both 32 x 32; an icon of another size, or
// one that is missing or damaged, is refused with a line on standard error (false).
bool InstallWindowIcon();
// The decoding half of LoadPICTAsSurface: picture id from the bytes of its file,
// whole (FindPictureDamage) and held to the same bounds; null with what is wrong in
// `why` when it cannot be.
SDL_Surface* DecodePicture(int id, const unsigned char* data, size_t size, int depth, std::string* why);
// Copies picture id into dest, top-left corners together; silent when missing.
void DrawPICTInSurface(SDL_Surface* dest, int id);

// ---- Start-up ----------------------------------------------------------------------
void GetBlobGraphics();
void InitPlayerWorlds();
void InitBackdrop();
void DrawBackdrop();

// ---- Rounded edges of boxes (dialogs, the speech balloon) --------------------------
// Keeps the 8 x 8 corners of rect as they are now, then draws the box's rounded,
// shaded edge over them.
void SurfaceGetEdges(SDL_Surface* surface, const MRect* rect);
void SurfaceCurveEdges(SDL_Surface* surface, const MRect* rect);
