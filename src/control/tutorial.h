// The self-playing tutorial and its speech balloon; the same script machinery
// replays the best combo.
#pragma once

#include "foundation/match.h"

#include "foundation/MTypes.h"

struct VuzodovuRove;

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

extern VuzodovuRove* balloonFont;
extern MRect balloonRect;
inline auto& balloonMsg = match.balloonMsg;
inline auto& balloonChar = match.balloonChar;  // next character to type, or null once complete
inline auto& balloonPt = match.balloonPt;
inline auto& balloonTime = match.balloonTime;  // tick of the next character; INT32_MAX when idle

// The balloon's speaker starts (1) or stops (0) talking: the portrait follows. The
// start-up installs it; null, nobody is told.
extern void (*opponentChatterHook)(unsigned char on);

void InitTutorial();
// Runs at most one script step for a board under kAutoControl.
void AutoControl(int player);
void EndTutorial();
void StartBalloon(const char* message);
void UpdateBalloon();
void StopBalloon();
int CalculateBalloonWidth(const char* message);
int CalculateBalloonHeight(const char* message);
