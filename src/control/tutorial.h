// The self-playing tutorial and its speech balloon; the same script machinery
// replays the best combo.
#pragma once

#include "foundation/match.h"

#include "foundation/MTypes.h"

enum {
  kTutorialSay = 0,
  kTutorialWait = 1,
  kTutorialPair = 2,
  kTutorialMove = 3,
  kTutorialRotate = 4,
  kTutorialLand = 5,
  kTutorialDrop = 6,
  kTutorialGrays = 7,
  kTutorialEnd = 8,
  kTutorialReady = 9
};

struct AutoPattern {
  int command;
  int a;
  int b;
  const char* message;
};

constexpr int kTutorialSteps = 286;
constexpr int kHiScoreSteps = 5;

extern const AutoPattern tutorialPattern[kTutorialSteps];
extern const AutoPattern hiScorePattern[kHiScoreSteps];
inline auto& autoPattern = match.autoPattern;  // next step to run, or null
inline auto& tutorialTime = match.tutorialTime;  // end of the running wait; 0 when none

extern MRect balloonRect;  // where the balloon stands on the screen, its tail included
constexpr int kBalloonTail = 25;  // the tail's height below the balloon's body
inline auto& balloonMsg = match.balloonMsg;
inline auto& balloonChar = match.balloonChar;  // next character to type, or null once complete
inline auto& balloonPt = match.balloonPt;
inline auto& balloonTime = match.balloonTime;  // tick of the next character; INT32_MAX when idle

// The balloon's speaker starts or stops talking (a step event: the portrait follows).

// What the balloon needs of the screen: the widths of the balloon's glyphs by
// character byte (0 for one its face lacks), given by the start-up once the face is
// loaded, and the name of the second key set's key in a slot, which the start-up
// installs (null, every name is empty). The tutorial's end is a step event (the
// screen fades out) before the start menu returns.
extern int balloonGlyphWidths[256];
extern const char* (*keyNameHook)(int slot);

// What the balloon's step leaves for the screen, drawn after it and then forgotten: a
// new balloon (where the old one stood), a character typed (where the pen stood), the
// balloon taken away.
struct BalloonStep {
  bool started;
  MRect rectBefore;
  bool typed;
  unsigned char glyph;
  MPoint penBefore;
  bool gone;
};
extern BalloonStep balloonToShow;

void InitTutorial();
// Runs at most one script step for a board under kAutoControl.
void AutoControl(int player);
void EndTutorial();
void StartBalloon(const char* message);
void UpdateBalloon();
void StopBalloon();
int CalculateBalloonWidth(const char* message);
int CalculateBalloonHeight(const char* message);
