// The notice that the records could not be saved: two lines in the balloon's letters
// on a dark band at the foot of the screen, the reason and the folder.
#include "flow/savenotice.h"

#include <string>

#include "flow/prefs.h"
#include "flow/refresh.h"
#include "foundation/gameticks.h"
#include "foundation/run.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/font.h"
#include "video/keys.h"

namespace {

constexpr MRect kNoticeRect = {432, 20, 478, 620};  // under the score windows
constexpr unsigned kNoticeTicks = 6 * 60;  // in play
constexpr unsigned kLastWordTicks = 5 * 60;  // at quit

int failureShown = 0;
bool noticeUp = false;
unsigned noticeUntil = 0;

// The folder line keeps its end when it is too wide: the game's own folder is the
// part that tells where.
std::string FitLine(VuzodovuRove* font, std::string line, int width) {
  if (GetTextWidth(font, line.c_str()) <= width) return line;
  while (line.size() > 4 && GetTextWidth(font, ("..." + line).c_str()) > width) line.erase(0, 1);
  return "..." + line;
}

void DrawNotice(const char* text) {
  const std::string all = text;
  const size_t split = all.rfind(" (");
  const std::string lines[2] = {split == std::string::npos ? all : all.substr(0, split),
                                split == std::string::npos ? "" : all.substr(split + 1)};
  SDL_Rect area;
  SDLU_MRectToSDLRect(&kNoticeRect, &area);
  SDL_Rect whole = {0, 0, area.w, area.h};
  SDL_Surface* box = SDLU_InitSurface(&whole, 16);
  if (!box) return;
  SDL_FillRect(box, nullptr, SDL_MapRGB(box->format, 48, 8, 16));
  VuzodovuRove* font = GetFont(picBalloonFont);
  if (font) {
    SDLU_AcquireSurface(box);
    for (int i = 0; i < 2; i++) {
      const std::string line = FitLine(font, lines[i], area.w - 12);
      MPoint at = {static_cast<short>(2 + 22 * i), static_cast<short>((area.w - GetTextWidth(font, line.c_str())) / 2)};
      for (unsigned char c : line) SurfaceBlitCharacter(font, c, &at, 31, 31, 31, 0);
    }
    SDLU_ReleaseSurface(box);
  }
  SDLU_BlitFrontSurface(box, &whole, &area);
  SDL_FreeSurface(box);
}

}  // namespace

void UpdateSaveNotice() {
  int failure = 0;
  const char* text = PrefsFailureNotice(&failure);
  if (text && failure != failureShown) {
    failureShown = failure;
    DrawNotice(text);
    noticeUp = true;
    noticeUntil = MTickCount() + kNoticeTicks;
    return;
  }
  if (noticeUp && MTickCount() >= noticeUntil && !showStartMenu && !finished) {
    noticeUp = false;
    RefreshAll();
  }
}

void SayUnsavedRecords() {
  const char* text = PrefsFailureNotice(nullptr);
  if (!text) return;
  // Whatever the last screen was, it may have faded out: the notice stands alone.
  SDL_Rect all = {0, 0, 640, 480};
  if (SDL_Surface* black = SDLU_InitSurface(&all, 16)) {
    SDL_FillRect(black, nullptr, 0);
    SDL_Rect from = all, to = all;
    SDLU_BlitFrontSurface(black, &from, &to);
    SDL_FreeSurface(black);
  }
  DrawNotice(text);
  SDLU_SetBrightness(1.0f);
  WaitForRelease();
  const unsigned deadline = MTickCount() + kLastWordTicks;
  while (MTickCount() < deadline && !AnyKeyIsPressed() && !SDLU_Button()) SDLU_Yield();
}
