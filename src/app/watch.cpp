#include "app/watch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/main.h"
#include "audio/fmodmusic.h"
#include "flow/pictures.h"
#include "flow/playback.h"
#include "flow/refresh.h"
#include "flow/step.h"
#include "foundation/gameticks.h"
#include "foundation/match.h"
#include "foundation/replayfile.h"
#include "foundation/run.h"
#include "foundation/sounds.h"
#include "foundation/stepevents.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/font.h"
#include "video/gworld.h"
#include "video/keys.h"

namespace {

// The bar of controls stands at the foot of the screen, below the boards and their
// score windows, in both layouts.
const MRect kBarArea = {436, 110, 476, 530};
constexpr int kBarLineHeight = 16, kBarMargin = 4;

int speed = 1;
bool paused = false;
bool ended = false;

// m:ss of a count of ticks.
void FormatTime(uint32_t ticks, char* text, size_t size) {
  const uint32_t seconds = ticks / 60;
  std::snprintf(text, size, "%u:%02u", seconds / 60, seconds % 60);
}

void DrawBarLines(const char* first, const char* second) {
  SDL_Rect area;
  MRect bar = kBarArea;
  SDLU_MRectToSDLRect(&bar, &area);
  SDL_Rect whole = {0, 0, area.w, area.h};
  SDL_Surface* box = SDLU_InitSurface(&whole, 16);
  if (!box) return;
  SDL_FillRect(box, nullptr, SDL_MapRGB(box->format, 24, 16, 48));
  VuzodovuRove* font = GetFont(picTinyFont);
  if (font) {
    SDLU_AcquireSurface(box);
    const char* lines[2] = {first, second};
    for (int i = 0; i < 2; i++) {
      MPoint at = {static_cast<short>(kBarMargin + i * kBarLineHeight),
                   static_cast<short>((area.w - GetTextWidth(font, lines[i])) / 2)};
      const int g = i == 0 ? 27 : 31;
      for (const char* c = lines[i]; *c; c++)
        SurfaceBlitCharacter(font, static_cast<unsigned char>(*c), &at, 31, g, i == 0 ? 12 : 31, 0);
    }
    SDLU_ReleaseSurface(box);
  }
  SDLU_BlitFrontSurface(box, &whole, &area);
  SDL_FreeSurface(box);
}

void DrawBar(const Replay& replay) {
  char now[16], all[16], first[96];
  FormatTime(PlaybackTicksPlayed(), now, sizeof now);
  FormatTime(replay.TickCount(), all, sizeof all);
  if (PlaybackOutOfStep()) {
    std::snprintf(first, sizeof first, "This replay went out of step at %s.", now);
  } else if (ended) {
    std::snprintf(first, sizeof first, "The end of the replay (%s)", all);
  } else {
    std::snprintf(first, sizeof first, "Replay %s of %s  %s", now, all,
                  paused ? "paused" : (speed == 1 ? "1x" : (speed == 2 ? "2x" : "4x")));
  }
  DrawBarLines(first, "Space pause  1 2 4 speed  Right +10 s  N next round  Esc back");
}

// A sentence on the bar until a key or a click.
void SayOnBar(const char* sentence) {
  DrawBarLines(sentence, "Press a key to go back.");
  SDLU_Present();
  WaitForRelease();
  while (!AnyKeyIsPressed() && !SDLU_Button() && !finished) SDLU_Yield();
  WaitForRelease();
}

}  // namespace

void JumpReplayTo(uint32_t ticks) {
  int song = -1;
  TickInput input;
  while (PlaybackTicksPlayed() < ticks && !ended) {
    if (!NextPlaybackTick(&input)) {
      ended = true;
      break;
    }
    Step(match, input);
    for (int i = 0; i < stepEventCount; i++)
      if (stepEvents[i].kind == kStepMusic) song = stepEvents[i].which;
    ClearStepEvents();
  }
  if (song >= 0) ChooseMusic(static_cast<short>(song));
  RefreshAll();
}

bool WatchReplay(const char* path) {
  static Replay replay;
  std::string why;
  const ReplayReading reading = LoadReplay(path, &replay, &why);
  speed = 1;
  paused = false;
  ended = false;
  if (reading != kReplayPlayable || !BeginPlayback(replay)) {
    if (why.empty()) why = "This replay cannot be played by this version.";
    std::fprintf(stderr, "Quarvel: %.200s: %s\n", path, why.c_str());
    SDL_FillRect(frontSurface, nullptr, 0);
    SDLU_SetBrightness(1.0f);
    SayOnBar(why.c_str());
    return false;
  }
  RefreshAll();
  DrawBar(replay);
  QuickFadeIn(nullptr);
  SDLU_StartWatchingTyping();
  unsigned int due = MTickCount();
  bool leave = false;
  while (!leave && !finished) {
    char typed = 0;
    SDLKey key = SDLK_UNKNOWN;
    bool changed = false;
    while (SDLU_CheckTyping(&typed, &key)) {
      changed = true;
      if (key == SDLK_ESCAPE || key == SDLK_BACKSPACE) {
        leave = true;
      } else if (key == SDLK_SPACE || typed == 'p' || typed == 'P') {
        paused = !paused;
      } else if (typed == '1' || typed == '2' || typed == '4') {
        speed = typed - '0';
        paused = false;
      } else if (key == SDLK_RIGHT) {
        JumpReplayTo(PlaybackTicksPlayed() + kReplayJumpTicks);
      } else if (typed == 'n' || typed == 'N') {
        JumpReplayTo(NextRoundTick());
      }
    }
    if (leave) break;
    const unsigned int now = MTickCount();
    if (!paused && !ended && now >= due) {
      // A late turn plays the ticks it missed, a few at most.
      for (int behind = 0; behind < 4 && due <= now && !ended; behind++, due++) {
        for (int s = 0; s < speed; s++) {
          TickInput input;
          if (!NextPlaybackTick(&input)) {
            ended = true;
            break;
          }
          PlayMatchTick(input);
        }
      }
      if (due <= now) due = now + 1;
      changed = true;
    } else if (paused || ended) {
      due = now + 1;
    }
    if (changed) DrawBar(replay);
    SDLU_Yield();
  }
  SDLU_StopWatchingTyping();
  EndPlayback();
  // The game over of the recorded game ended the replay here, not the menu's loop.
  showStartMenu = false;
  pauseKey = false;
  WaitForRelease();
  QuickFadeOut(nullptr);
  ChooseMusic(kMenuMusic);
  return true;
}

int CheckReplayFiles(int count, char* files[]) {
  if (count < 1) {
    std::fprintf(stderr, "quarvel: --check-replay needs one FILE or more\n");
    return 2;
  }
  // Nothing is shown or heard: the game runs on SDL's drivers of no device.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Initialize();
  ReserveMonitor();
  RetrieveResources();
  int wrong = 0;
  for (int i = 0; i < count; i++) {
    static Replay replay;
    std::string said;
    const ReplayReading reading = LoadReplay(files[i], &replay, &said);
    const bool same = reading == kReplayPlayable && PlayReplayThrough(replay, &said);
    if (said.empty()) said = "This replay cannot be played by this version.";
    std::printf("%.300s: %s\n", files[i], said.c_str());
    wrong += same ? 0 : 1;
  }
  ReleaseMonitor();
  return wrong ? 1 : 0;
}
