// Start-up, file naming, the main loop, the pause path and full repaints; also
// the board arrays and per-player state that all game logic shares.
#pragma once

#include <SDL.h>

#include "foundation/MTypes.h"

// ---- Board geometry and cell codes -------------------------------------------------
constexpr int kGridAcross = 6;   // columns 0..5
constexpr int kGridDown = 13;    // rows 0..12; row 0 is hidden above the window
constexpr int kBlobHorizSize = 24;
constexpr int kBlobVertSize = 24;

enum {
  kEmpty = 0,
  kFirstColor = 1,
  kLastColor = 7,
  kGrenadeTop = 8,
  kGrenadeBottom = 9,
  kGray = 10
};

// Join masks kept in `suction` for a settled candy.
enum { kNoSuction = 0, kJoinUp = 1, kJoinRight = 2, kJoinDown = 4, kJoinLeft = 8 };

// Where B sits relative to the pivot A.
enum { kBlobRight = 0, kBlobBelow = 1, kBlobLeft = 2, kBlobAbove = 3 };

// Who steers a board.
enum { kPlayerControl = 0, kAIControl = 1, kNobodyControl = 2, kAutoControl = 3 };

// The board's state machine.
enum {
  kFalling = 0,
  kRetrieveBlobs = 1,
  kPlaceBlobs = 2,
  kJiggleBlobs = 3,
  kFastJiggleBlobs = 4,
  kLockdownBlobs = 5,
  kDropBlobs = 6,
  kZapBlobs = 7,
  kKillBlobs = 8,
  kDropGrays = 9,
  kLosing = 10,
  kWinning = 11,
  kChooseDifficulty = 12,
  kWaitForDifficulty = 13,
  kIdle = 14,
  kWaitForRetrieve = 15
};

// ---- The boards (indexed [player][column][row]) ------------------------------------
extern signed char grid[2][kGridAcross][kGridDown];
extern signed char suction[2][kGridAcross][kGridDown];
extern signed char charred[2][kGridAcross][kGridDown];
extern signed char glow[2][kGridAcross][kGridDown];

// ---- Per-player state of the falling pair and the board -----------------------------
extern signed char colorA[2], colorB[2];
extern signed char blobX[2], blobY[2], blobR[2];
extern signed char halfway[2], blobSpin[2];
extern signed char speed[2], dropping[2];
extern signed char magic[2], grenade[2];
extern signed char anim[2];
extern signed char role[2];
extern signed char control[2];
extern signed char nextA[2], nextB[2], nextM[2], nextG[2];
extern int blobTime[2];
extern int animTime[2];
extern int chain[2];

extern MRect playerWindowRect[2];
extern bool playerWindowVisible[2];

// ---- Start-up and loop globals -----------------------------------------------------
constexpr int kPathBufferSize = 512;
extern char QuarvelResources[kPathBufferSize];    // data directory prefix, ends with '/'
extern char PreferenceResource[kPathBufferSize];  // configuration directory prefix, ends with '/'
extern SDL_Surface* frontSurface;  // the game's own 640 x 480 16-bit screen
extern bool finished;
extern bool showStartMenu;
extern bool pauseKey;
extern bool needsRefresh;
extern void (*DoFullRepaint)();
extern int backgroundID;

// ---- File names --------------------------------------------------------------------
const char* QuickResourceName(const char* name, int number, const char* extension);
const char* PreferenceData(const char* name, int number, const char* extension);
bool FileExists(const char* path);

// ---- Start-up ----------------------------------------------------------------------
void Initialize();
void ReserveMonitor();
void ReleaseMonitor();
void RetrieveResources();
int QuarvelMain(int argc, char* argv[]);  // the whole program; the entry point calls it
void RunMainLoop();                        // the frame loop until `finished`
void RunOneFrame();                        // one pass of the frame loop (scenario tests drive it)
// The loop sleeps until the next tick when a frame found nothing due; off, it spins
// through frames as fast as it can (the tests compare the two, tick by tick).
extern bool sleepWhenIdle;
// Called after every frame of RunMainLoop when set (tests watch the loop with it).
extern void (*mainLoopFrameHook)();

// ---- Screen refresh ----------------------------------------------------------------
void RefreshAll();
void RefreshPlayerWindow(short p);
void MaskRect(MRect* r);
void NeedRefresh();
void NoPaint();

// ---- Keyboard and mouse queries ----------------------------------------------------
bool AnyKeyIsPressed();
bool ControlKeyIsPressed();
bool OptionKeyIsPressed();
bool ExitKeyIsPressed();
void WaitForRelease();
void WaitForRegainFocus();

// ---- Fades, failure, the hidden warp -----------------------------------------------
void QuickFadeIn(MRGBColor* color);
void QuickFadeOut(MRGBColor* color);
[[noreturn]] void Error(const char* message);
int Warp();
