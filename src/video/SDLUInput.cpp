// The surface layer's input: event pumping and its filter, time and time slicing,
// the mouse, typing, the key state and the gamepads. Everything the game reads of
// time and input comes through here, so scenario tests can drive it.
#include "video/SDLUInput.h"

#include <cstring>

#include "foundation/ending.h"
#include "foundation/gameticks.h"
#include "video/SDLUDisplay.h"
#include "video/SDLUPrivate.h"

namespace {

// Capacity of the typing ring, shared by the filter's key presses and a pad's Start. A press that
// arrives when 16 are waiting is dropped, and the older ones are kept.
constexpr int kKeyBufferSize = 16;

bool s_isForeground = true;
int s_mouseButton = 0;
// A press of the left button since the screen last asked, kept so that a press and
// release that both fall between two of its reads still count as one click. It is
// read once, and it lapses after kClickLatchTicks, so a click that no screen asked
// for (during play) is not taken by the next screen that opens.
bool s_pressLatched = false;
unsigned int s_pressTick = 0;
constexpr unsigned int kClickLatchTicks = 2;
// Held in the game's screen coordinates, not the display's, so readers need no conversion.
MPoint s_mousePosition = {0, 0};

bool s_interestedInTyping = false;
char s_keyBufferASCII[kKeyBufferSize];
SDLKey s_keyBufferSDL[kKeyBufferSize];
int s_keyBufferPullFrom = 0;
int s_keyBufferPutAt = 0;
// Tells an empty ring from a full one, since the pull and put positions are equal in both cases.
// It must change together with whichever position moves.
int s_keyBufferFilled = 0;

// The gamepads opened at start, and the key state with a pad's Start shown as Escape.
SDL_Joystick* s_pads[kMaxPads];
int s_padCount = 0;
Uint8 s_mergedKeys[SDLK_LAST];
Uint32 s_padHeldBefore = 0;
constexpr Sint16 kStickThreshold = 16384;  // half the stick's travel

void (*s_quitHook)() = nullptr;
void (*s_focusHook)(bool) = nullptr;
void (*s_yieldHook)() = nullptr;
const Uint8* s_inputOverride = nullptr;

void TypeKey(char ascii, SDLKey key) {
  if (!s_interestedInTyping || s_keyBufferFilled >= kKeyBufferSize) return;
  s_keyBufferFilled++;
  s_keyBufferASCII[s_keyBufferPutAt] = ascii;
  s_keyBufferSDL[s_keyBufferPutAt] = key;
  s_keyBufferPutAt = (s_keyBufferPutAt + 1) % kKeyBufferSize;
}

// A fresh press on any pad is typed as the key it stands for in the menus: the d-pad
// as the arrows, A as Return, B and Start as Escape.
void TypePadPresses() {
  if (s_padCount == 0 && !scriptedInputOn) return;
  Uint32 held = 0;
  for (int pad = 0; pad < kMaxPads; pad++) held |= SDLU_GetPadButtons(pad);
  const Uint32 fresh = held & ~s_padHeldBefore;
  s_padHeldBefore = held;
  if (!fresh) return;
  static const struct {
    Uint32 action;
    char ascii;
    SDLKey key;
  } kTyped[] = {{kPadUp, 0, SDLK_UP},           {kPadDrop, 0, SDLK_DOWN},        {kPadLeft, 0, SDLK_LEFT},
                {kPadRight, 0, SDLK_RIGHT},     {kPadConfirm, 13, SDLK_RETURN}, {kPadBack, 27, SDLK_ESCAPE},
                {kPadStart, 27, SDLK_ESCAPE}};
  for (const auto& t : kTyped)
    if (fresh & t.action) TypeKey(t.ascii, t.key);
}

void PollSDL() {
  ActOnEndSignal();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
  }
  TypePadPresses();
  SDLUi_HandleDisplaySwitch();
  if (tickHook) tickHook();
  if (s_yieldHook) s_yieldHook();
}


// A pointer position on the display, in the game's screen, kept on the screen over
// the black around a full-screen picture.
void SetMousePosition(int x, int y) {
  SDLUi_DisplayToScreen(&x, &y);
  // Clamping comes after the conversion because a point on the black border maps outside the
  // screen: with a width of 640, -5 becomes 0 and 700 becomes 639.
  s_mousePosition.h = static_cast<short>(x < 0 ? 0 : (x >= kScreenWidth ? kScreenWidth - 1 : x));
  s_mousePosition.v = static_cast<short>(y < 0 ? 0 : (y >= kScreenHeight ? kScreenHeight - 1 : y));
}

}  // namespace

void SDLUi_SetMouse(int x, int y, bool buttonDown) {
  s_mousePosition.h = static_cast<short>(x);
  s_mousePosition.v = static_cast<short>(y);
  if (buttonDown && !s_mouseButton) {
    s_pressLatched = true;
    s_pressTick = MTickCount();
  }
  s_mouseButton = buttonDown ? 1 : 0;
}

// The button is not ours while the window is away: its release is never seen then.
static void ForgetButton() {
  s_mouseButton = 0;
  s_pressLatched = false;
}

void SDLU_SetQuitHook(void (*hook)()) { s_quitHook = hook; }
void SDLU_SetFocusHook(void (*hook)(bool gained)) { s_focusHook = hook; }

// ---- Gamepads ----------------------------------------------------------------------

int SDLU_OpenPads() {
  // A repeated call keeps the pads already open. If none were opened, it looks again.
  if (s_padCount > 0) return s_padCount;
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) < 0) return 0;
  SDL_JoystickEventState(SDL_IGNORE);  // read when asked, not queued
  const int present = SDL_NumJoysticks();
  for (int i = 0; i < present && s_padCount < kMaxPads; i++) {
    SDL_Joystick* pad = SDL_JoystickOpen(i);
    // Pads that fail to open are skipped without leaving a gap, so a pad's number here can differ
    // from SDL's device index.
    if (pad) s_pads[s_padCount++] = pad;
  }
  return s_padCount;
}

void SDLU_ClosePads() {
  for (int i = 0; i < s_padCount; i++) SDL_JoystickClose(s_pads[i]);
  // Null slots make SDLU_GetPadButtons return 0 after closing, and the zero count lets
  // SDLU_OpenPads open pads again.
  std::memset(s_pads, 0, sizeof s_pads);
  s_padCount = 0;
}

Uint32 SDLU_PadActions(const Sint16* axes, int axisCount, Uint8 hat, const Uint8* buttons, int buttonCount) {
  auto pressed = [&](int b) { return b < buttonCount && buttons[b] != 0; };
  const int stickX = axisCount > 0 ? axes[0] : 0, stickY = axisCount > 1 ? axes[1] : 0;
  // Pads that report their analogue triggers as buttons too carry Start two places on.
  const int start = buttonCount >= 13 ? 9 : 7;
  Uint32 actions = 0;
  if ((hat & SDL_HAT_LEFT) || stickX <= -kStickThreshold) actions |= kPadLeft;
  if ((hat & SDL_HAT_RIGHT) || stickX >= kStickThreshold) actions |= kPadRight;
  if ((hat & SDL_HAT_DOWN) || stickY >= kStickThreshold || pressed(4) || pressed(5)) actions |= kPadDrop;
  if ((hat & SDL_HAT_UP) || stickY <= -kStickThreshold) actions |= kPadUp;
  if (pressed(0) || pressed(1)) actions |= kPadRotate;
  if (pressed(0)) actions |= kPadConfirm;
  if (pressed(1)) actions |= kPadBack;
  if (pressed(start)) actions |= kPadStart;
  return actions;
}

Uint32 SDLU_GetPadButtons(int pad) {
  // The override is tested before the scripted pads, so it silences both kinds.
  if (pad < 0 || pad >= kMaxPads || s_inputOverride) return 0;
  if (scriptedInputOn) return scriptedPads[pad];
  SDL_Joystick* joystick = s_pads[pad];
  if (!joystick) return 0;
  // Joystick events are turned off, so the state must be refreshed by hand before it is read.
  SDL_JoystickUpdate();
  constexpr int kButtonsRead = 16;
  Sint16 axes[2] = {0, 0};
  Uint8 buttons[kButtonsRead] = {};
  const int axisCount = SDL_JoystickNumAxes(joystick) < 2 ? SDL_JoystickNumAxes(joystick) : 2;
  for (int a = 0; a < axisCount; a++) axes[a] = SDL_JoystickGetAxis(joystick, a);
  const Uint8 hat = SDL_JoystickNumHats(joystick) > 0 ? SDL_JoystickGetHat(joystick, 0) : SDL_HAT_CENTERED;
  const int buttonCount = SDL_JoystickNumButtons(joystick);
  for (int b = 0; b < buttonCount && b < kButtonsRead; b++) buttons[b] = SDL_JoystickGetButton(joystick, b);
  // The count is capped to the array's 16 entries, so a pad reporting 20 buttons is mapped from
  // its first 16.
  return SDLU_PadActions(axes, axisCount, hat, buttons, buttonCount < kButtonsRead ? buttonCount : kButtonsRead);
}

// ---- Time --------------------------------------------------------------------------

Uint32 SDLU_GetTicks() { return virtualClockOn ? virtualMs : SDL_GetTicks(); }

void SDLU_Delay(Uint32 ms) {
  // Pending areas are shown before the wait, so the picture is not left stale during it.
  SDLUi_ShowPendingAreas();
  if (virtualClockOn) {
    virtualMs += ms;
  } else {
    SDL_Delay(ms);
  }
}

// ---- Input and time slicing --------------------------------------------------------

void SDLU_PumpEvents() {
  static unsigned int lastPump = 0;
  const unsigned int now = MTickCount();
  // Limits pumping to once per tick, so SDLU_GetMouse and SDLU_Button can be called repeatedly in
  // a loop at little cost.
  if (now == lastPump) return;
  SDLUi_ShowPendingAreas();
  PollSDL();
  lastPump = now;
}

void SDLU_Yield() {
  ActOnEndSignal();
  SDLU_Delay(2);
  SDL_PumpEvents();
  TypePadPresses();
  SDLUi_HandleDisplaySwitch();
  if (tickHook) tickHook();
}

void SDLU_GetMouse(MPoint* out) {
  SDLU_PumpEvents();
  *out = s_mousePosition;
}

bool SDLU_Button() {
  SDLU_PumpEvents();
  const bool latched = s_pressLatched && MTickCount() - s_pressTick <= kClickLatchTicks;
  s_pressLatched = false;
  return s_mouseButton != 0 || latched;
}

bool SDLU_IsForeground() { return s_isForeground; }

void SDLU_StartWatchingTyping() {
  s_interestedInTyping = true;
  // Emptying the ring keeps keys from an earlier watch from reaching the new reader.
  s_keyBufferPullFrom = s_keyBufferPutAt = s_keyBufferFilled = 0;
  // SDL fills in a key's character only while this is on, and the filter stores that character.
  // Repeat starts after 500 ms, then comes every 30 ms.
  SDL_EnableUNICODE(1);
  SDL_EnableKeyRepeat(500, 30);
}

void SDLU_StopWatchingTyping() {
  // Presses already in the ring stay there and can still be taken with SDLU_CheckTyping.
  s_interestedInTyping = false;
  SDL_EnableUNICODE(0);
  SDL_EnableKeyRepeat(0, 0);
}

bool SDLU_CheckTyping(char* ascii, SDLKey* key) {
  if (s_keyBufferFilled == 0) {
    *ascii = 0;
    *key = SDLK_UNKNOWN;
    return false;
  }
  *ascii = s_keyBufferASCII[s_keyBufferPullFrom];
  *key = s_keyBufferSDL[s_keyBufferPullFrom];
  // Wraps round the ring: after position 15 comes 0.
  s_keyBufferPullFrom = (s_keyBufferPullFrom + 1) % kKeyBufferSize;
  s_keyBufferFilled--;
  return true;
}

int SDLU_EventFilter(const SDL_Event* e) {
  switch (e->type) {
    case SDL_KEYDOWN:
      if ((e->key.keysym.sym == SDLK_RETURN || e->key.keysym.sym == SDLK_KP_ENTER) &&
          (e->key.keysym.mod & (KMOD_LALT | KMOD_RALT))) {
        SDLUi_RequestDisplaySwitch();  // Alt+Enter: full screen or window; never typed
        break;
      }
      if (e->key.keysym.unicode < 128) TypeKey(static_cast<char>(e->key.keysym.unicode), e->key.keysym.sym);
      if (e->key.keysym.sym == SDLK_F4 && (e->key.keysym.mod & (KMOD_LALT | KMOD_RALT)) && s_quitHook) s_quitHook();
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e->button.button == SDL_BUTTON_LEFT) {
        s_mouseButton = e->type == SDL_MOUSEBUTTONDOWN ? 1 : 0;
        if (s_mouseButton) {
          s_pressLatched = true;
          s_pressTick = MTickCount();
        }
      }
      SetMousePosition(e->button.x, e->button.y);
      break;
    case SDL_MOUSEMOTION:
      SetMousePosition(e->motion.x, e->motion.y);
      s_mouseButton = (e->motion.state & SDL_BUTTON(SDL_BUTTON_LEFT)) ? 1 : 0;
      break;
    case SDL_QUIT:
      if (s_quitHook) s_quitHook();
      break;
    case SDL_VIDEORESIZE:
      SDLUi_RequestResize(e->resize.w, e->resize.h);
      break;
    case SDL_VIDEOEXPOSE:
      SDLUi_MarkExposed();
      break;
    case SDL_ACTIVEEVENT:
      if (e->active.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)) ForgetButton();
      if (e->active.state & SDL_APPINPUTFOCUS) {
        if (!e->active.gain && s_isForeground) {
          s_isForeground = false;
          if (s_focusHook) s_focusHook(false);
        } else if (e->active.gain && !s_isForeground) {
          s_isForeground = true;
          if (s_focusHook) s_focusHook(true);
        }
      }
      break;
    default:
      break;
  }
  return 0;
}

Uint8* SDLU_GetKeyState(int* numkeys) {
  if (s_inputOverride) {
    if (numkeys) *numkeys = SDLK_LAST;
    return const_cast<Uint8*>(s_inputOverride);
  }
  int count = SDLK_LAST;
  Uint8* keys = scriptedInputOn ? scriptedKeys : SDL_GetKeyState(&count);
  if (numkeys) *numkeys = count;
  if (!scriptedInputOn && s_padCount == 0) return keys;
  bool start = false;
  for (int pad = 0; pad < kMaxPads; pad++) start = start || (SDLU_GetPadButtons(pad) & kPadStart) != 0;
  if (!start) return keys;
  const int copied = count < SDLK_LAST ? count : SDLK_LAST;
  // Works on a copy so that Escape is never written into SDL's or the scripted array. The copy is
  // static: the next merge overwrites it, and callers must not free it.
  std::memcpy(s_mergedKeys, keys, static_cast<size_t>(copied));
  s_mergedKeys[SDLK_ESCAPE] = 1;
  if (numkeys) *numkeys = copied;
  return s_mergedKeys;
}

// ---- Key names ----------------------------------------------------------------------

// SDL names a key by what the keyboard's layout makes it type, so an AZERTY keyboard's
// keys read as their labels. Two kinds of name are spelled out, since the small fonts
// of the controls page and the tutorial's balloon draw only letters, digits, spaces
// and a little punctuation: a sign they lack ("semicolon" for ";"), and a letter
// beyond ASCII, which SDL hands over as its Latin-1 code and names "world 73" (here
// "e acute").
static const char* const kLatinLetters[32] = {
    "a grave", "a acute", "a circumflex", "a tilde", "a umlaut", "a ring",  "ae",           "c cedilla",
    "e grave", "e acute", "e circumflex", "e umlaut", "i grave", "i acute", "i circumflex", "i umlaut",
    "eth",     "n tilde", "o grave",      "o acute",  "o circumflex", "o tilde", "o umlaut",   nullptr,
    "o slash", "u grave", "u acute",      "u circumflex", "u umlaut", "y acute", "thorn",      "y umlaut"};

static const char* LatinKeyName(int key) {
  switch (key) {
    case 0xA3: return "pound";
    case 0xA7: return "section";
    case 0xA8: return "umlaut";
    case 0xB0: return "degree";
    case 0xB2: return "squared";
    case 0xB4: return "acute";
    case 0xB5: return "micro";
    case 0xBD: return "half";
    case 0xD7: return "times";
    case 0xDF: return "sharp s";
    case 0xF7: return "divide";
    default: break;
  }
  if (key >= 0xC0 && key <= 0xDE) return kLatinLetters[key - 0xC0];  // one key for both cases
  if (key >= 0xE0 && key <= 0xFF) return kLatinLetters[key - 0xE0];
  return nullptr;
}

static const char* SpelledSign(char c) {
  static const struct {
    char sign;
    const char* name;
  } kSigns[] = {{';', "semicolon"}, {'=', "equals"},   {'[', "left bracket"}, {']', "right bracket"},
                {'\\', "backslash"}, {'`', "backquote"}, {'<', "less than"},    {'>', "greater than"},
                {'$', "dollar"},    {'*', "star"},       {'^', "caret"},        {'#', "hash"},
                {'&', "ampersand"}, {'"', "quote"},      {'@', "at"},           {'_', "underscore"},
                {'~', "tilde"},     {'|', "bar"},        {'{', "left brace"},   {'}', "right brace"},
                {'%', "percent"}};
  for (const auto& s : kSigns)
    if (s.sign == c) return s.name;
  return nullptr;
}

const char* SDLU_GetKeyName(int key) {
  if (const char* latin = LatinKeyName(key)) return latin;
  const char* name = SDL_GetKeyName(static_cast<SDLKey>(key));
  if (!name || name[0] == 0) return name;
  if (name[1] == 0) {
    const char* spelled = SpelledSign(name[0]);
    return spelled ? spelled : name;
  }
  // The desktop's SDL names the semicolon key ");".
  if (key > 32 && key < 127 && std::strchr(name, key))
    if (const char* spelled = SpelledSign(static_cast<char>(key))) return spelled;
  return name;
}

void SDLU_SetYieldHook(void (*hook)()) { s_yieldHook = hook; }
// Only the pointer is kept, so the array must stay valid until another is set. Null restores the
// normal sources.
void SDLU_SetInputOverride(const Uint8* keys) { s_inputOverride = keys; }

