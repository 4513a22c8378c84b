/*
 * Lists the stored replays as rows of text and lets the player browse, mark, save or watch them.
 * ShowReplaysPage owns the loop: each pass reads the pointer, the keys and a dropped file, scrolls
 * to the focus, then either plays a replay or redraws. The entries are the source and the rows
 * their text, so the rows are built again after the entries change. Drawing also reports where
 * each row stands, and the next pass tests the pointer against those places.
 */
#include "app/replaypage.h"

#include <time.h>

#include <cstdio>
#include <vector>

#include "app/watch.h"
#include "flow/dialog.h"
#include "flow/menu.h"
#include "flow/panel.h"
#include "foundation/gameticks.h"
#include "foundation/run.h"
#include "platform/PageFiles.h"
#include "video/SDLU.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUInput.h"
#include "video/gworld.h"
#include "video/keys.h"

namespace {

constexpr int kRowsShown = 7;
const char kNote[] = "Return watches, K keeps it for good, Escape goes back";
// Where the page can hand a file over (the browser), D saves a copy of one.
const char kNoteWithSaving[] = "Return watches, K keeps it, D saves a copy, Esc back";

// The kind of game and who played the right board.
const char* KindAndOpponent(const Replay& r) {
  switch (r.kind) {
    case kReplayOnePlayer: return "1 Player vs computer";
    case kReplayTwoPlayers: return "2 Players";
    case kReplayOneBoard: return "Solitaire";
    case kReplayOnline: return "Online 2 Players";
    default: return "";
  }
}

// The page over a stage's backdrop, the pointer drawn on it.
void DrawPage(SDL_Surface* behind, const std::vector<std::string>& rows, int first, int lit, MRect* rects) {
  SDL_Rect full = {0, 0, static_cast<Uint16>(kScreenWidth), static_cast<Uint16>(kScreenHeight)};
  SDL_Surface* work = SDLU_InitSurface(&full, 16);
  if (!work) return;
  std::vector<const char*> lines;
  // These pointers borrow the text of `rows`, which must stay unchanged until the panel is drawn.
  for (int i = first; i < static_cast<int>(rows.size()) && i < first + kRowsShown; i++) lines.push_back(rows[i].c_str());
  DrawCandyPanel(behind, work, "Replays", lines.data(), static_cast<int>(lines.size()), lit - first, false,
                 CanHandFilesOver() ? kNoteWithSaving : kNote, PanelTurn(MTickCount()), rects);
  ShowPanelScreen(work, true);
  SDL_FreeSurface(work);
}

// The file's own name, without its folder.
const char* NameOf(const std::string& path) {
  // The result points into `path`, so it holds only while that string lives unchanged.
  const size_t slash = path.rfind('/');
  return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

}  // namespace

std::string DescribeReplay(const ReplayEntry& entry) {
  const Replay& r = entry.replay;
  char line[160];
  // Any other reading returns here, before the date, scores and version are used.
  if (entry.reading != kReplayPlayable && entry.reading != kReplayOtherVersion) {
    std::snprintf(line, sizeof line, "A damaged replay");
    return line;
  }
  const time_t when = static_cast<time_t>(r.date);
  struct tm local;
  localtime_r(&when, &local);
  char date[32];
  strftime(date, sizeof date, "%d %b %H:%M", &local);
  const int chain = r.longestChain[0] > r.longestChain[1] ? r.longestChain[0] : r.longestChain[1];
  if (r.kind == kReplayOneBoard) {
    std::snprintf(line, sizeof line, "%s%s  %s  %d  chain %d", entry.kept ? "* " : "", date, KindAndOpponent(r),
                  r.finalScore[0], chain);
  } else {
    std::snprintf(line, sizeof line, "%s%s  %s  %d : %d  chain %d", entry.kept ? "* " : "", date, KindAndOpponent(r),
                  r.finalScore[0], r.finalScore[1], chain);
  }
  if (entry.reading == kReplayOtherVersion) {
    std::string s = line;
    return s + "  (v" + r.gameVersion + ")";
  }
  return line;
}

void ShowReplaysPage() {
  SDL_Surface* behind = LoadPICTAsSurface(picBackdrop, 16);
  SDL_Rect full = {0, 0, static_cast<Uint16>(kScreenWidth), static_cast<Uint16>(kScreenHeight)};
  if (!behind) {
    behind = SDLU_InitSurface(&full, 16);
    if (!behind) return;
    SDL_FillRect(behind, nullptr, 0);
  }
  std::vector<ReplayEntry> entries = ListReplays();
  std::vector<std::string> rows;
  auto describe = [&]() {
    rows.clear();
    for (const ReplayEntry& e : entries) rows.push_back(DescribeReplay(e));
    // This row has no entry behind it, so bounds are checked against `entries`, not `rows`.
    if (rows.empty()) rows.push_back("None yet: every game you play is kept here");
  };
  describe();
  int focus = entries.empty() ? -1 : 0, first = 0;
  MRect rects[kRowsShown] = {};
  MPoint shownAt = {-1, -1};
  // Starting as down, a button still held from the screen before is no click until it is let go.
  bool wasDown = true, leave = false;
  WaitForRelease();
  SDLU_StartWatchingTyping();
  unsigned int shownTick = 0;
  bool drawn = false;
  while (!leave && !finished) {
    MPoint mouse;
    SDLU_GetMouse(&mouse);
    int under = -1;
    for (int i = 0; i < kRowsShown; i++)
      if (first + i < static_cast<int>(entries.size()) && MPointInMRect(mouse, &rects[i])) under = first + i;
    // Only a pointer that moved since the last drawing takes the focus; one at rest would
    // otherwise undo every arrow key.
    if ((mouse.h != shownAt.h || mouse.v != shownAt.v) && shownAt.h >= 0 && under >= 0) focus = under;
    int chosen = -1;
    const bool down = SDLU_Button();
    if (down && !wasDown && under >= 0) chosen = under;
    wasDown = down;
    char c;
    SDLKey key;
    while (SDLU_CheckTyping(&c, &key)) {
      const int count = static_cast<int>(entries.size());
      if (key == SDLK_ESCAPE) {
        leave = true;
      } else if (count == 0) {
        continue;
      } else if (key == SDLK_UP && focus > 0) {
        focus--;
      } else if (key == SDLK_DOWN && focus + 1 < count) {
        focus++;
      } else if ((key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE) && focus >= 0) {
        chosen = focus;
      } else if ((c == 'k' || c == 'K') && focus >= 0) {
        ReplayEntry& e = entries[static_cast<size_t>(focus)];
        // The mark flips only when the call succeeds, so the row's star does not change after a
        // failure.
        if (MarkReplayKept(&e.path, !e.kept)) e.kept = !e.kept;
        describe();
      } else if ((c == 'd' || c == 'D') && focus >= 0 && CanHandFilesOver()) {
        const ReplayEntry& e = entries[static_cast<size_t>(focus)];
        HandFileOver(e.path.c_str(), NameOf(e.path));
      }
    }
    // A replay file the player dropped on the page plays at once.
    char dropped[512];
    const bool wasDropped = TakeDroppedFile(dropped, sizeof dropped);
    if (focus >= 0) {
      if (focus < first) first = focus;
      // Scrolls just far enough: with `first` 0, moving to row 7 makes `first` 1, showing rows 1
      // to 7.
      if (focus >= first + kRowsShown) first = focus - kRowsShown + 1;
    }
    if (chosen >= 0 || wasDropped) {
      SDLU_StopWatchingTyping();
      QuickFadeOut(nullptr);
      // A dropped file wins over a row chosen in the same pass; `chosen` may then be -1 and must
      // not be used as an index.
      WatchReplay(wasDropped ? dropped : entries[static_cast<size_t>(chosen)].path.c_str());
      if (finished) break;
      // The folder is read again after playback, and a focus past the new end moves to the last
      // entry, or to -1 when none is left.
      entries = ListReplays();
      describe();
      if (focus >= static_cast<int>(entries.size())) focus = static_cast<int>(entries.size()) - 1;
      // Forces a drawing on the next pass, which also brings the screen back from the fade above.
      drawn = false;
      WaitForRelease();
      SDLU_StartWatchingTyping();
      continue;
    }
    // Drawn again every other tick as the box's colours turn.
    if (!drawn || MTickCount() - shownTick >= 2) {
      DrawPage(behind, rows, first, focus, rects);
      shownAt = mouse;
      shownTick = MTickCount();
      if (!drawn && SDLU_GetBrightness() < 1.0f) QuickFadeIn(nullptr);
      drawn = true;
    }
    SDLU_Yield();
  }
  SDLU_StopWatchingTyping();
  WaitForRelease();
  // The backdrop is loaded anew on each visit, so it is freed here.
  SDL_FreeSurface(behind);
  QuickFadeOut(nullptr);
}
