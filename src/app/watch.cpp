#include "app/watch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/main.h"
#include "audio/fmodmusic.h"
#include "flow/menu.h"
#include "flow/pictures.h"
#include "flow/playback.h"
#include "flow/refresh.h"
#include "flow/step.h"
#include "flow/tick.h"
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
// score windows, in both layouts, and left of the stage's name in the corner: a line
// of how far the replay has played, over a row of buttons that do what their keys do.
const MRect kBarArea = {436, 36, 476, 466};
// A sentence about a file that cannot be played has the whole width of the black
// screen, in lines of its words.
const MRect kSentenceArea = {420, 20, 476, 620};
constexpr int kBarLineHeight = 16, kBarMargin = 3, kButtonTop = 20, kButtonHeight = 16, kButtonPad = 5,
              kButtonGap = 4;

const char* const kButtonLabel[kBarButtons] = {"Space Pause", "1x", "2x", "4x", "Right +10 s", "N Next round",
                                                  "Esc Back"};
MRect buttonArea[kBarButtons] = {};  // on the screen, as the bar was drawn last

int speed = 1;
bool paused = false;
bool ended = false;

// m:ss of a count of ticks.
void FormatTime(uint32_t ticks, char* text, size_t size) {
  const uint32_t seconds = ticks / 60;
  std::snprintf(text, size, "%u:%02u", seconds / 60, seconds % 60);
}

void DrawText(VuzodovuRove* font, const char* text, MPoint at, int r, int g, int b) {
  for (const char* c = text; *c; c++) SurfaceBlitCharacter(font, static_cast<unsigned char>(*c), &at, r, g, b, 0);
}

// Where each button stands: a row in the middle of the bar, each as wide as its label.
void PlaceButtons(VuzodovuRove* font) {
  int widths[kBarButtons], total = -kButtonGap;
  for (int i = 0; i < kBarButtons; i++) {
    widths[i] = GetTextWidth(font, kButtonLabel[i]) + 2 * kButtonPad;
    total += widths[i] + kButtonGap;
  }
  short left = static_cast<short>(kBarArea.left + (kBarArea.right - kBarArea.left - total) / 2);
  for (int i = 0; i < kBarButtons; i++) {
    const short top = static_cast<short>(kBarArea.top + kButtonTop);
    buttonArea[i] = {top, left, static_cast<short>(top + kButtonHeight), static_cast<short>(left + widths[i])};
    left = static_cast<short>(left + widths[i] + kButtonGap);
  }
}

// The button standing for what is on now: the speed played at, or pause.
bool ButtonIsOn(int button) {
  if (button == kBarPause) return paused;
  if (button == kBarSpeed1) return !paused && speed == 1;
  if (button == kBarSpeed2) return !paused && speed == 2;
  if (button == kBarSpeed4) return !paused && speed == 4;
  return false;
}

int ButtonUnder(MPoint at) {
  for (int i = 0; i < kBarButtons; i++)
    if (MPointInMRect(at, &buttonArea[i])) return i;
  return -1;
}

// The box of an area, dark. It reaches a pointer's size beyond the area's right and
// foot, so that the whole pointer can be drawn on it anywhere inside; only the area
// is shown.
SDL_Surface* NewBox(const MRect& area, SDL_Rect* where) {
  MRect bar = area;
  SDLU_MRectToSDLRect(&bar, where);
  SDL_Rect whole = {0, 0, static_cast<Uint16>(where->w + kCursorWidth), static_cast<Uint16>(where->h + kCursorHeight)};
  SDL_Surface* box = SDLU_InitSurface(&whole, 16);
  if (box) SDL_FillRect(box, nullptr, SDL_MapRGB(box->format, 24, 16, 48));
  return box;
}

void ShowBox(SDL_Surface* box, const SDL_Rect& where, const MRect& area) {
  MPoint mouse;
  SDLU_GetMouse(&mouse);
  if (MPointInMRect(mouse, &area)) {
    SDL_Rect cursorSize = {0, 0, static_cast<Uint16>(kCursorWidth), static_cast<Uint16>(kCursorHeight)};
    if (SDL_Surface* backup = SDLU_InitSurface(&cursorSize, 16)) {
      const MPoint at = {static_cast<short>(mouse.v - area.top), static_cast<short>(mouse.h - area.left)};
      InsertCursor(at, backup, box);
      SDL_FreeSurface(backup);
    }
  }
  SDL_Rect whole = {0, 0, where.w, where.h};
  SDL_Rect to = where;
  SDLU_BlitFrontSurface(box, &whole, &to);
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
  SDL_Rect where;
  SDL_Surface* box = NewBox(kBarArea, &where);
  if (!box) return;
  VuzodovuRove* font = GetFont(picTinyFont);
  if (font) {
    PlaceButtons(font);
    MPoint mouse;
    SDLU_GetMouse(&mouse);
    const int under = ButtonUnder(mouse);
    SDLU_AcquireSurface(box);
    DrawText(font, first, {kBarMargin, static_cast<short>((where.w - GetTextWidth(font, first)) / 2)}, 31, 27, 12);
    for (int i = 0; i < kBarButtons; i++) {
      const bool on = ButtonIsOn(i);
      SDL_Rect face = {static_cast<Sint16>(buttonArea[i].left - kBarArea.left),
                       static_cast<Sint16>(buttonArea[i].top - kBarArea.top),
                       static_cast<Uint16>(buttonArea[i].right - buttonArea[i].left),
                       static_cast<Uint16>(kButtonHeight)};
      const Uint32 fill = on ? SDL_MapRGB(box->format, 150, 90, 200)
                             : (i == under ? SDL_MapRGB(box->format, 90, 66, 150) : SDL_MapRGB(box->format, 52, 40, 96));
      SDL_FillRect(box, &face, fill);
      DrawText(font, kButtonLabel[i], {static_cast<short>(face.y + 1), static_cast<short>(face.x + kButtonPad)}, 31,
               31, 31);
    }
    SDLU_ReleaseSurface(box);
  }
  ShowBox(box, where, kBarArea);
  SDL_FreeSurface(box);
}

// The words of `text` in lines no wider than `width`, at most `most` of them.
std::vector<std::string> WrapWords(VuzodovuRove* font, const std::string& text, int width, size_t most) {
  std::vector<std::string> lines;
  std::string line, word;
  for (size_t i = 0; i <= text.size(); i++) {
    if (i < text.size() && text[i] != ' ') {
      word += text[i];
      continue;
    }
    if (word.empty()) continue;
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && GetTextWidth(font, longer.c_str()) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
    word.clear();
  }
  if (!line.empty()) lines.push_back(line);
  if (lines.size() > most) lines.resize(most);
  return lines;
}

// A sentence over the black screen until a key or a click.
void SayOnBar(const char* sentence) {
  SDL_Rect where;
  SDL_Surface* box = NewBox(kSentenceArea, &where);
  VuzodovuRove* font = GetFont(picTinyFont);
  if (box && font) {
    std::vector<std::string> lines = WrapWords(font, sentence, where.w - 2 * kBarMargin, 2);
    lines.push_back("Press a key to go back.");
    SDLU_AcquireSurface(box);
    short top = static_cast<short>((where.h - kBarLineHeight * static_cast<int>(lines.size())) / 2);
    for (size_t i = 0; i < lines.size(); i++, top = static_cast<short>(top + kBarLineHeight)) {
      const bool last = i + 1 == lines.size();
      DrawText(font, lines[i].c_str(), {top, static_cast<short>((where.w - GetTextWidth(font, lines[i].c_str())) / 2)},
               31, last ? 31 : 27, last ? 31 : 12);
    }
    SDLU_ReleaseSurface(box);
  }
  if (box) {
    ShowBox(box, where, kSentenceArea);
    SDL_FreeSurface(box);
  }
  SDLU_Present();
  WaitForRelease();
  while (!AnyKeyIsPressed() && !SDLU_Button() && !finished) SDLU_Yield();
  WaitForRelease();
}

// What a button (or its key) does. True when it goes back.
bool PressButton(int button) {
  switch (button) {
    case kBarPause:
      paused = !paused;
      break;
    case kBarSpeed1:
    case kBarSpeed2:
    case kBarSpeed4:
      speed = button == kBarSpeed1 ? 1 : (button == kBarSpeed2 ? 2 : 4);
      paused = false;
      break;
    case kBarJump:
      JumpReplayTo(PlaybackTicksPlayed() + kReplayJumpTicks);
      break;
    case kBarNextRound:
      JumpReplayTo(NextRoundTick());
      break;
    case kBarBack:
      return true;
    default:
      break;
  }
  return false;
}

// The button a key stands for, or -1.
int ButtonOfKey(SDLKey key, char typed) {
  if (key == SDLK_ESCAPE || key == SDLK_BACKSPACE) return kBarBack;
  if (key == SDLK_SPACE || typed == 'p' || typed == 'P') return kBarPause;
  if (typed == '1') return kBarSpeed1;
  if (typed == '2') return kBarSpeed2;
  if (typed == '4') return kBarSpeed4;
  if (key == SDLK_RIGHT) return kBarJump;
  if (typed == 'n' || typed == 'N') return kBarNextRound;
  return -1;
}

}  // namespace

// The song the ticks jumped over last chose, or -1.
static int songJumpedTo = -1;

static void NoteSongJumpedTo() {
  for (int i = 0; i < stepEventCount; i++)
    if (stepEvents[i].kind == kStepMusic) songJumpedTo = stepEvents[i].which;
}

void JumpReplayTo(uint32_t ticks) {
  if (ended) return;
  songJumpedTo = -1;
  if (!PlayPlaybackUnseen(ticks, NoteSongJumpedTo)) ended = true;
  if (songJumpedTo >= 0) ChooseMusic(static_cast<short>(songJumpedTo));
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
  // A button still held from the click that chose the replay presses nothing.
  bool wasDown = SDLU_Button();
  MPoint shownAt;
  SDLU_GetMouse(&shownAt);
  while (!leave && !finished) {
    char typed = 0;
    SDLKey key = SDLK_UNKNOWN;
    bool changed = false;
    while (!leave && SDLU_CheckTyping(&typed, &key)) {
      changed = true;
      const int button = ButtonOfKey(key, typed);
      if (button >= 0) leave = PressButton(button);
    }
    // A click on a button does what its key does; the pointer shows over the bar.
    MPoint mouse;
    SDLU_GetMouse(&mouse);
    const bool down = SDLU_Button();
    if (!leave && down && !wasDown) {
      const int button = ButtonUnder(mouse);
      if (button >= 0) {
        leave = PressButton(button);
        changed = true;
      }
    }
    wasDown = down;
    if (mouse.h != shownAt.h || mouse.v != shownAt.v) {
      if (MPointInMRect(mouse, &kBarArea) || MPointInMRect(shownAt, &kBarArea)) changed = true;
      shownAt = mouse;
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

MRect ReplayButtonArea(int button) {
  if (button < 0 || button >= kBarButtons) return {0, 0, 0, 0};
  if (VuzodovuRove* font = GetFont(picTinyFont)) PlaceButtons(font);
  return buttonArea[button];
}
