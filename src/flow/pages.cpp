// The dialogs' pages. Each page keeps one table of its areas, which its drawing and
// its answer to the mouse both read.
#include "flow/pages.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/fmodmusic.h"
#include "audio/fmodsoundfx.h"
#include "board/state.h"
#include "control/keyselect.h"
#include "flow/hiscore.h"
#include "foundation/gameticks.h"
#include "video/SDLU.h"
#include "video/SDLUInput.h"
#include "video/font.h"
#include "video/keys.h"
#include "video/playerkeys.h"

// Set by DrawContinueContents when the count runs out and acted on by ContinueSelected, so the
// time limit works as long as the drawing function keeps being called.
bool continueTimeOut = false;
// The key field waiting for a new key, 0 to 7, or -1 for none. The low bit is the player and the
// rest the action: field 5 is playerKeys[1][2].
int controlToReplace = -1;

// The level the hidden warp spot takes the game to.
static int Warp() { return 8; }

// ---- The keys' focus, shared by the pages ------------------------------------------

static int pageFocus = -1;
static MPoint pageMouse = {-1, -1};

void ResetPageFocus() {
  pageFocus = -1;
  pageMouse = {-1, -1};
}

// The item a page lights and acts on: the one under the pointer, unless the keys have
// moved the focus since the pointer last moved. *chosen tells that the key chose it.
static int FocusedItem(const int* items, int count, int columns, SDLKey key, int underMouse, bool* chosen) {
  MPoint mouse;
  SDLU_GetMouse(&mouse);
  if (pageMouse.h >= 0 && (mouse.h != pageMouse.h || mouse.v != pageMouse.v)) pageFocus = -1;
  pageMouse = mouse;
  *chosen = MoveDialogFocus(count, columns, key, &pageFocus);
  return pageFocus >= 0 && pageFocus < count ? items[pageFocus] : underMouse;
}

// ---- The pause page ----------------------------------------------------------------

// The six items in two columns, and the hidden warp spot at the box's edge.
static const DialogArea kPauseAreas[] = {
    {kItemMusic, {240, 180, 260, 320}, {240, 180}},    {kItemEndGame, {240, 340, 260, 480}, {240, 340}},
    {kItemSound, {270, 180, 290, 320}, {270, 180}},    {kItemHideGame, {270, 340, 290, 480}, {270, 340}},
    {kItemControls, {300, 180, 320, 320}, {300, 180}}, {kItemResume, {300, 340, 320, 480}, {300, 340}},
    {kItemWarpSpot, {120, 550, 130, 560}, {-1, -1}}};
constexpr int kPauseAreaCount = sizeof kPauseAreas / sizeof kPauseAreas[0];

bool pauseOffersOnlyResumeAndEnd = false;

// DrawPauseContents passes its row number here as an item, so the first six areas must stay in the
// order of their item numbers, 0 to 5.
static bool PauseItemOffered(int item) {
  return !pauseOffersOnlyResumeAndEnd || item == kItemEndGame || item == kItemResume;
}

void DrawPauseContents(int* item, int shade) {
  if (!dialogSurface) return;
  SDLU_AcquireSurface(dialogSurface);
  for (int i = 0; i < 6; i++) {
    char label[32];
    const char* text = "";
    unsigned char glyph = 0xA3;
    switch (i) {
      case 0: text = "Music"; glyph = musicOn ? 0xC1 : 0xAA; break;
      case 1: text = level == 14 ? "Skip Tutorial" : "End Game"; break;
      case 2: text = "Sound"; glyph = soundOn ? 0xC1 : 0xAA; break;
      case 3: text = "Hide Game"; break;
      case 4: text = "Controls"; break;
      case 5: text = "Resume"; break;
    }
    std::snprintf(label, sizeof label, "%c %s", glyph, text);
    const int mode = !PauseItemOffered(i) ? kTextGray : (i == *item ? kTextLit : kTextRainbow);
    DrawRainbowText(smallFont, label, kPauseAreas[i].text, i * 0.25f + shade * 0.075f, mode);
  }
  SDLU_ReleaseSurface(dialogSurface);
}

bool PauseSelected(int* item, unsigned char typed, SDLKey key) {
  static bool lastDown = false;

  bool click;
  bool byKey = false;  // a key acts on its own press, whatever the button does
  if (typed == 27) {
    *item = kItemResume;
    click = byKey = true;
  } else {
    MPoint mouse;
    SDLU_GetMouse(&mouse);
    int under = DialogItemAt(kPauseAreas, kPauseAreaCount, mouse);
    // The hidden warp spot is an item too, and is not offered either.
    if (under != kItemNone && (under == kItemWarpSpot ? pauseOffersOnlyResumeAndEnd : !PauseItemOffered(under)))
      under = kItemNone;
    // The keys move among the items offered, in their two columns.
    static const int kAll[] = {kItemMusic, kItemEndGame, kItemSound, kItemHideGame, kItemControls, kItemResume};
    static const int kOnlyTwo[] = {kItemEndGame, kItemResume};
    const bool two = pauseOffersOnlyResumeAndEnd;
    bool chosen = false;
    *item = FocusedItem(two ? kOnlyTwo : kAll, two ? 2 : 6, 2, key, under, &chosen);
    if (chosen) {
      click = byKey = true;
    } else {
      click = *item == under && SDLU_Button();
    }
  }

  if (!click) {
    lastDown = false;
    return false;
  }
  if (lastDown && !byKey) return false;
  if (!byKey) lastDown = true;

  switch (*item) {
    case kItemMusic:
      PlayMono(kClickSound);
      musicOn = !musicOn;
      EnableMusic(musicOn);
      return false;
    case kItemEndGame:
    case kItemControls:
    case kItemResume:
      PlayMono(kClickSound);
      return true;
    case kItemSound:
      PlayMono(kClickSound);
      soundOn = !soundOn;
      PlayMono(kClickSound);
      return false;
    case kItemHideGame:
      PlayMono(kClickSound);
      SDL_WM_IconifyWindow();
      WaitForRegainFocus();
      ItsTimeToRedraw();
      return false;
    case kItemWarpSpot:
      if (ControlKeyIsPressed()) {
        *item = kItemWarp;
        level = Warp();
        return true;
      }
      if (OptionKeyIsPressed()) ItsTimeToRedraw();
      return false;
    default:
      return false;
  }
}

// ---- The continue page -------------------------------------------------------------

// Yes and No; the question and the credits stand around them.
static const DialogArea kContinueAreas[] = {{kItemContinue, {280, 220, 300, 260}, {280, 220}},
                                            {kItemEndGame, {280, 400, 300, 440}, {280, 400}}};
constexpr int kContinueAreaCount = sizeof kContinueAreas / sizeof kContinueAreas[0];

void DrawContinueContents(int* item, int shade) {
  static int lastCountdown = 0;
  // The countdown runs on the page's own time, drawn or not.
  const int n = shade / 100;
  continueTimeOut = n > 9;
  if (!continueTimeOut) {
    if (n != 0 && n != lastCountdown) PlayMono(kNoticeSound);
    lastCountdown = n;
  }
  if (!dialogSurface) return;
  SDLU_AcquireSurface(dialogSurface);

  char creditLine[32];
  std::snprintf(creditLine, sizeof creditLine, "%d credit%c", credits, credits == 1 ? ' ' : 's');
  struct Line {
    const char* text;
    MPoint at;
    int mode;
  };
  const Line lines[4] = {
      {"Do you want to continue?", {233, 210}, kTextBrightRainbow},
      {"Yes", kContinueAreas[0].text, *item == kContinueAreas[0].item ? kTextLit : kTextRainbow},
      {"No", kContinueAreas[1].text, *item == kContinueAreas[1].item ? kTextLit : kTextRainbow},
      {creditLine, {335, 400}, kTextRainbow}};
  for (int i = 0; i < 4; i++)
    DrawRainbowText(smallFont, lines[i].text, lines[i].at, i * 0.25f + shade * 0.075f, lines[i].mode);

  if (continueTimeOut) {
    SDLU_ReleaseSurface(dialogSurface);
    return;
  }

  // Each digit starts white and turns from green through yellow to red.
  const unsigned char digit = static_cast<unsigned char>('0' + 9 - n);
  int target[3];
  if (n <= 4) {
    target[0] = n * 31 / 5;
    target[1] = 31;
  } else {
    target[0] = 31;
    target[1] = (10 - n) * 31 / 5;
  }
  // Light enough at its reddest to stand out from the deep box.
  target[2] = 0;
  if (target[1] < 10) target[1] = target[2] = 10;
  int f = shade % 100;
  if (f > 50) f = 50;
  int colour[3];
  for (int ch = 0; ch < 3; ch++) colour[ch] = ((49 - f) * 31 + f * target[ch]) / 49;

  if (continueFont) {
    const short x = static_cast<short>(320 - continueFont->width[digit] / 2);
    for (int k = 4; k >= 1; k--) {
      MPoint shadow = {static_cast<short>(255 + 2 * k), static_cast<short>(x + 2 * k)};
      SurfaceBlitWeightedCharacter(continueFont, digit, &shadow, 0, 0, 0, 20 - 4 * k);
    }
    MPoint at = {255, x};
    SurfaceBlitCharacter(continueFont, digit, &at, colour[0], colour[1], colour[2], 0);
  }
  SDLU_ReleaseSurface(dialogSurface);
}

bool ContinueSelected(int* item, unsigned char typed, SDLKey key) {
  if (continueTimeOut) {
    *item = kItemEndGame;
    return true;
  }
  if (typed == 27) {
    *item = kItemContinue;
    return true;
  }
  MPoint mouse;
  SDLU_GetMouse(&mouse);
  const int under = DialogItemAt(kContinueAreas, kContinueAreaCount, mouse);
  static const int kYesNo[] = {kItemContinue, kItemEndGame};
  bool chosen = false;
  *item = FocusedItem(kYesNo, 2, 2, key, under, &chosen);
  if (chosen) return true;
  return *item == under && SDLU_Button() && *item != kItemNone;
}

// ---- The name-entry page -----------------------------------------------------------

void DrawHiScoreContents(int* item, int shade) {
  if (!dialogSurface) return;
  SDLU_AcquireSurface(dialogSurface);

  if (dashedLineFont && dashedLineFont->width['.'] > 0) {
    MPoint pen = {320, 140};
    while (pen.h <= 489) SurfaceBlitCharacter(dashedLineFont, '.', &pen, 0, 0, 0, 0);
  }

  MPoint pen = {294, 145};
  if (bigFont) {
    // The name can never grow wider than the line: a character that runs past
    // its end is taken off again.
    for (size_t i = 0; i < sizeof highScoreName && highScoreName[i]; i++) {
      SurfaceBlitCharacter(bigFont, static_cast<unsigned char>(highScoreName[i]), &pen, 31, 31, 31, 1);
      if (pen.h > 474) {
        highScoreName[i] = 0;
        break;
      }
    }
    // A light-blue caret pulsing with the clock, never so deep that it sinks into the box.
    const int b = 20 + static_cast<int>((std::sin(MTickCount() / 7.5) + 1.0) * 5.5);
    SurfaceBlitCharacter(bigFont, '|', &pen, b, b, 31, 1);
  }

  const float phase = shade * 0.075f;
  if (highScoreText && smallFont) {
    const MPoint at = {240, static_cast<short>((640 - GetTextWidth(smallFont, highScoreText)) / 2)};
    DrawRainbowText(smallFont, highScoreText, at, phase, kTextBrightRainbow);
  }
  static const char kPrompt[] = "Please enter your name and press return:";
  if (smallFont) {
    const MPoint at = {260, static_cast<short>((640 - GetTextWidth(smallFont, kPrompt)) / 2)};
    DrawRainbowText(smallFont, kPrompt, at, 0.25f + phase, kTextBrightRainbow);
  }
  if (highScoreRank) {
    const MPoint at = {335, 400};
    DrawRainbowText(smallFont, highScoreRank, at, 0.5f + phase, kTextRainbow);
  }
  SDLU_ReleaseSurface(dialogSurface);
}

bool HiScoreSelected(int* item, unsigned char typed, SDLKey key) {
  *item = kItemNone;
  const size_t length = strnlen(highScoreName, sizeof highScoreName);
  if (typed == 13) {
    // An empty name is refused: return just clicks, and the page stays up.
    if (length > 0) {
      *item = kItemResume;
      PlayMono(kZapSound);
      return true;
    }
    PlayMono(kClickSound);
    return false;
  }
  if (typed == 8) {
    if (length > 0) {
      highScoreName[length - 1] = 0;
      PlayMono(kClickSound);
    }
    return false;
  }
  // Takes characters that the font has a width for. The last one that fits goes to index 254,
  // which leaves 255 for the closing zero.
  if (typed != 0 && bigFont && bigFont->width[typed] != 0 && length + 1 < sizeof highScoreName) {
    highScoreName[length] = static_cast<char>(typed);
    highScoreName[length + 1] = 0;
    PlayMono(kPlaceSound);
  }
  return false;
}

// ---- The controls page -------------------------------------------------------------

static const char* const kControlLabels[8] = {"1P Left",  "2P Left",  "1P Right",  "2P Right",
                                              "1P Drop",  "2P Drop",  "1P Rotate", "2P Rotate"};

// The eight key fields, two columns of four (the label where the field starts),
// then OK and Reset.
static const DialogArea kControlsAreas[] = {
    {kItemKeyField + 0, {229, 130, 253, 305}, {229, 130}}, {kItemKeyField + 1, {229, 325, 253, 500}, {229, 325}},
    {kItemKeyField + 2, {255, 130, 279, 305}, {255, 130}}, {kItemKeyField + 3, {255, 325, 279, 500}, {255, 325}},
    {kItemKeyField + 4, {281, 130, 305, 305}, {281, 130}}, {kItemKeyField + 5, {281, 325, 305, 500}, {281, 325}},
    {kItemKeyField + 6, {307, 130, 331, 305}, {307, 130}}, {kItemKeyField + 7, {307, 325, 331, 500}, {307, 325}},
    {kItemOK, {340, 200, 360, 255}, {340, 200}},           {kItemReset, {340, 365, 360, 450}, {340, 365}}};
constexpr int kControlsAreaCount = sizeof kControlsAreas / sizeof kControlsAreas[0];
// These two are found by position after the eight key fields, so a change to the table must keep
// them at 8 and 9.
static const DialogArea& kOKArea = kControlsAreas[8];
static const DialogArea& kResetArea = kControlsAreas[9];

static const char* KeyNameOf(SDLKey key) {
  if (key <= SDLK_UNKNOWN || key >= SDLK_LAST) return "???";
  const char* name = SDLU_GetKeyName(key);
  return (name && *name) ? name : "???";
}

void DrawControlsContents(int* item, int shade) {
  if (!dialogSurface) return;
  SDLU_AcquireSurface(dialogSurface);
  for (int i = 0; i < 8; i++) {
    const int r = i / 2, c = i & 1;
    const bool hovered = *item == kItemKeyField + i;

    DrawRainbowText(smallFont, kControlLabels[i], kControlsAreas[i].text, i * 0.25f + shade * 0.075f,
                    hovered ? kTextLit : kTextRainbow);

    if (dashedLineFont) {
      // Quiet gray dots on the deep box; a pulse between white and red while lit.
      int red = 19, green = 19, blue = 23;
      if (hovered) {
        const int v = static_cast<int>(31.0 - (std::sin(shade * 0.2) + 1.0) * 11.0);
        red = 31;
        green = blue = v;
      }
      MPoint pen = {static_cast<short>(245 + 26 * r), static_cast<short>(c ? 420 : 225)};
      for (int dot = 0; dot < 5; dot++) SurfaceBlitCharacter(dashedLineFont, '.', &pen, red, green, blue, 0);
    }

    const SDLKey key = static_cast<SDLKey>(playerKeys[i & 1][i >> 1]);
    const char* name = KeyNameOf(key);
    const int centre = c ? 460 : 265;
    const int width = tinyFont ? GetTextWidth(tinyFont, name) : 0;
    const MPoint nameAt = {static_cast<short>(231 + 26 * r), static_cast<short>(centre - width / 2)};
    DrawRainbowText(tinyFont, name, nameAt, shade * 0.1f,
                    controlToReplace == i ? kTextBlueGlow : kTextWhite);
  }
  DrawRainbowText(smallFont, "\xA3 OK", kOKArea.text, shade * 0.075f + 8.0f,
                  *item == kOKArea.item ? kTextLit : kTextRainbow);
  DrawRainbowText(smallFont, "\xA3 Reset", kResetArea.text, shade * 0.075f + 8.25f,
                  *item == kResetArea.item ? kTextLit : kTextRainbow);
  SDLU_ReleaseSurface(dialogSurface);
}

bool ControlsSelected(int* item, unsigned char typed, SDLKey key) {
  static bool lastDown = false;
  static const int kItems[] = {kItemKeyField + 0, kItemKeyField + 1, kItemKeyField + 2, kItemKeyField + 3,
                               kItemKeyField + 4, kItemKeyField + 5, kItemKeyField + 6, kItemKeyField + 7,
                               kItemOK,           kItemReset};
  *item = kItemNone;
  const bool button = SDLU_Button();
  MPoint mouse;
  SDLU_GetMouse(&mouse);
  const bool newPress = button && !lastDown;
  const int underMouse = DialogItemAt(kControlsAreas, kControlsAreaCount, mouse);

  // While a field waits, the key typed is its new key: any key, Escape included, and
  // the same key may serve two fields.
  if (key != SDLK_UNKNOWN && controlToReplace != -1) {
    playerKeys[controlToReplace & 1][controlToReplace >> 1] = key;
    controlToReplace = -1;
    key = SDLK_UNKNOWN;
    typed = 0;
  }
  // Otherwise the keys move the focus among the fields, OK and Reset; Return or Space
  // presses the one in focus, and Escape is OK.
  bool chosen = false;
  const int under = FocusedItem(kItems, 10, 2, key, underMouse, &chosen);
  if (typed == 27) {
    PlayMono(kClickSound);
    *item = kItemOK;
    lastDown = button;
    return true;
  }
  const bool byPointer = under == underMouse;
  const bool press = chosen || (byPointer && newPress);

  if (under == kItemOK) {
    *item = kItemOK;
    if (chosen || (byPointer && button)) {
      PlayMono(kClickSound);
      controlToReplace = -1;
      lastDown = button;
      return true;
    }
  } else if (under == kItemReset) {
    *item = kItemReset;
    if (press) {
      PlayMono(kClickSound);
      std::memcpy(playerKeys, defaultPlayerKeys, sizeof playerKeys);
    }
  } else if (under != kItemNone) {
    const int i = under - kItemKeyField;
    *item = under;
    // A click arms the field only while no key is held; Return itself is held as it chooses.
    if (press && (chosen || !AnyKeyIsPressed())) controlToReplace = controlToReplace == i ? -1 : i;
  }
  lastDown = button;
  return false;
}

// ---- The pages by dialog ----------------------------------------------------------

static const DialogPage kPages[] = {
    {kPauseDialog, DrawPauseContents, PauseSelected, false, true},
    {kHiScoreDialog, DrawHiScoreContents, HiScoreSelected, false, true},
    {kContinueDialog, DrawContinueContents, ContinueSelected, false, true},
    {kControlsDialog, DrawControlsContents, ControlsSelected, true, true},
};

// The pointer leads into the static table, so it stays valid and must not be freed. An id without
// a page gives null, which the caller has to test for.
const DialogPage* FindDialogPage(int id) {
  for (const DialogPage& page : kPages) {
    if (page.id == id) return &page;
  }
  return nullptr;
}
