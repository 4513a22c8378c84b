// The tutorial: a scripted round on the left board that plays itself, with
// a speech balloon typing out what is going on while the portrait talks.
// The best-combo replay runs its own short script through the same steps.
#include "control/tutorial.h"

#include <climits>
#include <cstring>

#include "board/moving.h"
#include "board/pieces.h"
#include "board/state.h"
#include "chains/grays.h"
#include "control/keyselect.h"
#include "foundation/gameticks.h"
#include "foundation/stepevents.h"
#include "foundation/run.h"

// Pixel widths by character byte. They size the balloon and move the pen, and a character of width
// 0 is passed over without being shown.
int balloonGlyphWidths[256];
// Supplies the text for a key marker. Its result goes straight to strlen, so it must not be null;
// without a hook the markers simply vanish from the message.
const char* (*keyNameHook)(int slot) = nullptr;
// StartBalloon and UpdateBalloon draw nothing themselves but note here what changed.
BalloonStep balloonToShow;

// The builders fill command, a, b and message in that order. Only Say carries a message and only
// Pair uses b.
static constexpr AutoPattern Say(const char* message) { return {kTutorialSay, 0, 0, message}; }
static constexpr AutoPattern Wait(int ticks) { return {kTutorialWait, ticks, 0, nullptr}; }
static constexpr AutoPattern Pair(int a, int b) { return {kTutorialPair, a, b, nullptr}; }
static constexpr AutoPattern Move(int column) { return {kTutorialMove, column, 0, nullptr}; }
static constexpr AutoPattern Rotate() { return {kTutorialRotate, 0, 0, nullptr}; }
static constexpr AutoPattern Land() { return {kTutorialLand, 0, 0, nullptr}; }
static constexpr AutoPattern Drop() { return {kTutorialDrop, 0, 0, nullptr}; }
static constexpr AutoPattern Grays(int count) { return {kTutorialGrays, count, 0, nullptr}; }
static constexpr AutoPattern End() { return {kTutorialEnd, 0, 0, nullptr}; }
static constexpr AutoPattern Ready() { return {kTutorialReady, 0, 0, nullptr}; }

// Pair colours index the round's colour map; a negative pivot is the magic
// candy and 9 over 8 is the bomb. In the messages "~~", "||", "``" and "{{"
// stand for the left, right, drop and rotate keys.
const AutoPattern tutorialPattern[] = {
    Say("Welcome to the\nQuarvel\ntutorial!"),  // 0
    Wait(180),  // 1
    Say("I'll be your guide\nthroughout the\ntutorial. Let's\nget started!"),  // 2
    Pair(1, 1),  // 3
    Wait(240),  // 4
    Say("When you start the\ngame, you'll find a\npair of candies\nfalling from the sky."),  // 5
    Wait(240),  // 6
    Say("Your goal is to\nkeep these candies\nfrom overflowing the\nboard!"),  // 7
    Land(),  // 8
    Pair(2, 2),  // 9
    Wait(60),  // 10
    Say("You control the\ncandy by moving\nthem left and right."),  // 11
    Wait(120),  // 12
    Move(0),  // 13
    Wait(120),  // 14
    Drop(),  // 15
    Say("Press '~~'\nto make the pieces\nmove left."),  // 16
    Pair(3, 3),  // 17
    Wait(60),  // 18
    Move(5),  // 19
    Wait(90),  // 20
    Say("Use '||' to\nmake the pieces\nmove right."),  // 21
    Wait(180),  // 22
    Drop(),  // 23
    Say("You can also\nmake the pieces\nrotate around each\nother."),  // 24
    Pair(4, 3),  // 25
    Wait(180),  // 26
    Rotate(),  // 27
    Wait(30),  // 28
    Rotate(),  // 29
    Say("Press '{{'\nto make the pieces\nrotate."),  // 30
    Wait(30),  // 31
    Rotate(),  // 32
    Wait(30),  // 33
    Rotate(),  // 34
    Wait(30),  // 35
    Rotate(),  // 36
    Wait(30),  // 37
    Rotate(),  // 38
    Wait(30),  // 39
    Move(5),  // 40
    Wait(30),  // 41
    Say("Also, '``'\ncauses the pair\nto drop faster."),  // 42
    Wait(180),  // 43
    Drop(),  // 44
    Say("To pause the game\nor adjust settings,\npress 'esc.'"),  // 45
    Wait(280),  // 46
    Say("The candy in\nthis game is made\nfrom a highly\nunstable substance!"),  // 47
    Pair(2, 2),  // 48
    Wait(200),  // 49
    Say("So when four\npieces of the same\ncolor come into\ncontact..."),  // 50
    Move(1),  // 51
    Wait(180),  // 52
    Say("... they vaporize!"),  // 53
    Wait(30),  // 54
    Drop(),  // 55
    Wait(60),  // 56
    Say("Let's see that\nonce again."),  // 57
    Pair(1, 1),  // 58
    Wait(120),  // 59
    Drop(),  // 60
    Say("Pop!"),  // 61
    Wait(120),  // 62
    Say("You can even get\nfive or more\npieces to pop\nall at the same\ntime!"),  // 63
    Pair(4, 4),  // 64
    Wait(30),  // 65
    Rotate(),  // 66
    Move(4),  // 67
    Wait(30),  // 68
    Drop(),  // 69
    Pair(4, 4),  // 70
    Wait(30),  // 71
    Rotate(),  // 72
    Move(3),  // 73
    Wait(30),  // 74
    Drop(),  // 75
    Pair(4, 4),  // 76
    Wait(30),  // 77
    Move(4),  // 78
    Drop(),  // 79
    Say("Pop!\n\nTechniques like this\ncan earn lots of\nbonus points."),  // 80
    Wait(180),  // 81
    Say("You can also pop\nmore than one color\nat once."),  // 82
    Pair(5, 5),  // 83
    Wait(30),  // 84
    Move(4),  // 85
    Wait(30),  // 86
    Drop(),  // 87
    Pair(6, 5),  // 88
    Wait(30),  // 89
    Rotate(),  // 90
    Wait(30),  // 91
    Move(3),  // 92
    Wait(30),  // 93
    Drop(),  // 94
    Pair(3, 5),  // 95
    Wait(30),  // 96
    Rotate(),  // 97
    Wait(10),  // 98
    Rotate(),  // 99
    Wait(10),  // 100
    Rotate(),  // 101
    Wait(30),  // 102
    Move(5),  // 103
    Wait(30),  // 104
    Say("All right!"),  // 105
    Drop(),  // 106
    Pair(0, 6),  // 107
    Wait(30),  // 108
    Rotate(),  // 109
    Wait(30),  // 110
    Say("You can even set\nup devastating\nchain reactions..."),  // 111
    Drop(),  // 112
    Pair(0, 6),  // 113
    Wait(90),  // 114
    Drop(),  // 115
    Pair(6, 6),  // 116
    Wait(60),  // 117
    Drop(),  // 118
    Pair(0, 0),  // 119
    Wait(30),  // 120
    Move(1),  // 121
    Say("... like this!"),  // 122
    Wait(30),  // 123
    Drop(),  // 124
    Wait(30),  // 125
    Say("Tricky, isn't it?"),  // 126
    Pair(1, 2),  // 127
    Wait(60),  // 128
    Rotate(),  // 129
    Wait(30),  // 130
    Drop(),  // 131
    Pair(1, 2),  // 132
    Wait(60),  // 133
    Rotate(),  // 134
    Wait(30),  // 135
    Drop(),  // 136
    Pair(3, 1),  // 137
    Wait(60),  // 138
    Drop(),  // 139
    Pair(3, 2),  // 140
    Wait(30),  // 141
    Move(3),  // 142
    Say("Let's see one more\nexample of a chain\nreaction."),  // 143
    Wait(30),  // 144
    Drop(),  // 145
    Pair(1, 2),  // 146
    Wait(60),  // 147
    Rotate(),  // 148
    Wait(30),  // 149
    Drop(),  // 150
    Pair(5, 5),  // 151
    Wait(30),  // 152
    Move(1),  // 153
    Wait(30),  // 154
    Drop(),  // 155
    Pair(5, 3),  // 156
    Rotate(),  // 157
    Wait(10),  // 158
    Rotate(),  // 159
    Wait(10),  // 160
    Move(1),  // 161
    Wait(30),  // 162
    Drop(),  // 163
    Pair(3, 5),  // 164
    Wait(30),  // 165
    Move(0),  // 166
    Wait(30),  // 167
    Rotate(),  // 168
    Wait(10),  // 169
    Drop(),  // 170
    Pair(3, 3),  // 171
    Wait(30),  // 172
    Move(0),  // 173
    Wait(20),  // 174
    Drop(),  // 175
    Wait(90),  // 176
    Say("There's one more\nthing you need to\nknow about..."),  // 177
    Wait(180),  // 178
    Say("Watch out for the\nsee-through candy!"),  // 179
    Wait(60),  // 180
    Grays(18),  // 181
    Pair(1, 1),  // 182
    Wait(120),  // 183
    Rotate(),  // 184
    Move(0),  // 185
    Wait(20),  // 186
    Drop(),  // 187
    Say("When your opponent\nvaporizes a group of\ncandies, they also\nsend some transparent\npieces to you!"),  // 188
    Pair(1, 1),  // 189
    Wait(90),  // 190
    Rotate(),  // 191
    Move(4),  // 192
    Wait(30),  // 193
    Drop(),  // 194
    Pair(1, 1),  // 195
    Wait(60),  // 196
    Rotate(),  // 197
    Wait(90),  // 198
    Say("You can get rid of\nthese pieces by\nvaporizing something\nnext to them."),  // 199
    Wait(150),  // 200
    Drop(),  // 201
    Wait(60),  // 202
    Pair(1, 2),  // 203
    Say("There are also\nsome bonus items\nwhich can come\nin handy."),  // 204
    Wait(20),  // 205
    Rotate(),  // 206
    Move(0),  // 207
    Wait(20),  // 208
    Drop(),  // 209
    Pair(3, 1),  // 210
    Wait(20),  // 211
    Rotate(),  // 212
    Wait(10),  // 213
    Rotate(),  // 214
    Wait(10),  // 215
    Move(0),  // 216
    Wait(20),  // 217
    Drop(),  // 218
    Pair(1, 3),  // 219
    Wait(10),  // 220
    Move(1),  // 221
    Wait(15),  // 222
    Drop(),  // 223
    Say("One of these bonus\nitems is the Magic\nCandy!"),  // 224
    Pair(-1, 2),  // 225
    Wait(15),  // 226
    Rotate(),  // 227
    Wait(10),  // 228
    Rotate(),  // 229
    Wait(100),  // 230
    Drop(),  // 231
    Say("The Magic Candy\ntakes on the\ncolor of one of\nits neighbors."),  // 232
    Wait(60),  // 233
    Pair(3, 4),  // 234
    Wait(5),  // 235
    Rotate(),  // 236
    Move(4),  // 237
    Wait(5),  // 238
    Drop(),  // 239
    Pair(1, 5),  // 240
    Wait(5),  // 241
    Rotate(),  // 242
    Wait(5),  // 243
    Rotate(),  // 244
    Wait(5),  // 245
    Rotate(),  // 246
    Wait(5),  // 247
    Move(1),  // 248
    Drop(),  // 249
    Say("Another useful bonus\nitem is the bomb!"),  // 250
    Pair(2, 3),  // 251
    Wait(5),  // 252
    Move(0),  // 253
    Drop(),  // 254
    Pair(0, 3),  // 255
    Wait(5),  // 256
    Drop(),  // 257
    Pair(3, 2),  // 258
    Wait(5),  // 259
    Move(5),  // 260
    Wait(5),  // 261
    Rotate(),  // 262
    Drop(),  // 263
    Pair(4, 3),  // 264
    Wait(5),  // 265
    Move(3),  // 266
    Drop(),  // 267
    Pair(2, 3),  // 268
    Wait(5),  // 269
    Rotate(),  // 270
    Wait(5),  // 271
    Rotate(),  // 272
    Wait(5),  // 273
    Move(5),  // 274
    Drop(),  // 275
    Pair(9, 8),  // 276
    Say("When the bomb lands\non one color\nof candy, all\npieces of that\ncolor will\nvaporize!"),  // 277
    Wait(100),  // 278
    Move(4),  // 279
    Wait(120),  // 280
    Drop(),  // 281
    Wait(200),  // 282
    Say("Now you're ready\nto play The Game.\nGood luck!"),  // 283
    Wait(270),  // 284
    End(),  // 285
};
// AutoControl does not check the script's length. What stops it is that the End step never
// completes, so End has to stay the last entry.
static_assert(sizeof(tutorialPattern) / sizeof(tutorialPattern[0]) == kTutorialSteps,
              "the tutorial script has a fixed number of steps");

// Ready holds the script until the role is back at kWaitForRetrieve, so the second wait begins
// only after the dropped pair and any chain it set off are done.
const AutoPattern hiScorePattern[] = {Wait(60), Drop(), Ready(), Wait(60), End()};
static_assert(sizeof(hiScorePattern) / sizeof(hiScorePattern[0]) == kHiScoreSteps,
              "the replay script has a fixed number of steps");

// The bottom right corner is fixed, and longer messages make the balloon grow to the left and
// upwards.
static constexpr short kBalloonBottom = 190;
static constexpr short kBalloonRight = 210;

// Until the first message the balloon spans its whole area, which that message erases.
MRect balloonRect = {0, 0, kBalloonBottom, kBalloonRight};

static constexpr int kLineHeight = 20;
static constexpr int kBalloonMargin = 10;
static constexpr int kBalloonMinWidth = 40;
static constexpr int kTypeTicks = 2;
static constexpr int kBalloonLinger = 120;
static constexpr int kAutoMoveTicks = 12;

void InitTutorial() {
  autoPattern = tutorialPattern;
  // Zero means that no wait is running. A leftover value would be taken for the deadline of the
  // first Wait.
  tutorialTime = 0;
}

void EndTutorial() {
  PostTutorialEndedEvent();
  showStartMenu = true;
}

static int Magnitude(int v) { return v < 0 ? -v : v; }

// A script colour is an index into the round's colour map (0..6).
static signed char MappedColour(int index) {
  // The sign only marks the magic candy, so -1 uses the same map entry as 1.
  const int i = Magnitude(index);
  if (i >= 7) return static_cast<signed char>(i);  // never read past the map
  return static_cast<signed char>(pieceMap[i]);
}

// Runs at most one step of the script per call. A step that is not complete leaves the cursor
// where it is and is tried again on the next call, so each case must cope with being repeated.
void AutoControl(int player) {
  if (autoPattern == nullptr) return;

  const int now = GameTickCount();
  const bool falling = role[player] == kFalling;
  bool complete = false;

  switch (autoPattern->command) {
    case kTutorialSay:
      // Completes at once, while UpdateBalloon goes on typing during the steps that follow. A
      // later Say replaces the message even if it is unfinished, so the waits in the script give
      // the time to read.
      StartBalloon(autoPattern->message);
      complete = true;
      break;

    case kTutorialWait:
      // The first visit sets the deadline and later ones compare with it. Wait(180) begun at tick
      // 1000 completes on the first visit at or after tick 1180, then puts back 0 for the next
      // Wait.
      if (tutorialTime == 0) {
        tutorialTime = now + autoPattern->a;
      } else if (now >= tutorialTime) {
        tutorialTime = 0;
        complete = true;
      }
      break;

    case kTutorialPair:
      // Holds the script until the board is ready for a new pair, so chains from the last one can
      // run for any length of time without upsetting the order.
      if (role[player] == kWaitForRetrieve) {
        const int a = autoPattern->a, b = autoPattern->b;
        const bool bomb = a == kGrenadeBottom && b == kGrenadeTop;
        nextA[player] = static_cast<signed char>(Magnitude(a));
        nextB[player] = static_cast<signed char>(Magnitude(b));
        nextM[player] = a < 0;
        nextG[player] = bomb;
        // The bomb keeps its raw codes, while all other pairs go through the colour map. A magic
        // pivot gets a mapped colour too; its flag is what sets it apart.
        if (!bomb) {
          nextA[player] = MappedColour(a);
          nextB[player] = MappedColour(b);
        }
        // Moves the board out of its waiting state, so the next Pair or Grays step cannot act
        // until it has come back to it.
        role[player] = kRetrieveBlobs;
        complete = true;
      }
      break;

    case kTutorialMove:
      // A pair that has already landed also ends the step, or the script would hang waiting for a
      // column it can no longer reach.
      if (falling && blobX[player] != autoPattern->a) {
        if (now >= timeMove[player]) {
          // Allows one column per 12 ticks, so a move over three columns takes at least 24 ticks
          // from its first step to its last. If the way is blocked the step tries again until the
          // pair gets through or lands.
          timeMove[player] = now + kAutoMoveTicks;
          if (autoPattern->a < blobX[player]) {
            if (CanGoLeft(player)) GoLeft(player);
          } else {
            if (CanGoRight(player)) GoRight(player);
          }
        }
      } else {
        complete = true;
      }
      break;

    case kTutorialRotate:
      // With no pair falling there is nothing to turn, so the step is passed over. A blocked turn
      // is tried again on each call instead.
      if (!falling) {
        complete = true;
      } else if (CanRotate(player)) {
        DoRotate(player);
        complete = true;
      }
      break;

    case kTutorialLand:
      // Gives no input at all and waits for the pair to come down by itself.
      complete = !falling;
      break;

    case kTutorialDrop:
      // The step is visited repeatedly until the pair lands, and the test keeps DoDrop from being
      // called again during the fall.
      if (!dropping[player]) DoDrop(player);
      // Reads the role anew because falling was taken before DoDrop ran.
      complete = role[player] != kFalling;
      break;

    case kTutorialGrays:
      if (role[player] == kWaitForRetrieve) {
        // The count must be in place before SetupGrays runs. The role then goes straight to
        // kDropGrays, as it does in ZapBlobs when a chain ends.
        lockGrays[player] = autoPattern->a;
        SetupGrays(player);
        blobTime[player] = now;
        role[player] = kDropGrays;
        complete = true;
      }
      break;

    case kTutorialEnd:
      EndTutorial();  // the step stays; the start menu takes over
      break;

    case kTutorialReady:
      complete = role[player] == kWaitForRetrieve;
      break;

    default:
      complete = true;  // an unknown step is passed over
      break;
  }

  if (complete) autoPattern++;
}

// Replaces the first `marker` in balloonMsg with `name`, never writing past the buffer.
static void ReplaceMarker(const char* marker, const char* name) {
  // Only the first occurrence is replaced, so a message can use each key marker once. With the
  // name Right, "Use '||' to" becomes "Use 'Right' to".
  char* at = std::strstr(balloonMsg, marker);
  if (at == nullptr) return;

  // The text after the marker is saved first, because a name longer than the marker overwrites it
  // in place.
  char rest[kBalloonMsgSize];
  std::strncpy(rest, at + std::strlen(marker), sizeof(rest) - 1);
  rest[sizeof(rest) - 1] = '\0';

  const size_t prefix = static_cast<size_t>(at - balloonMsg);
  // One byte is held back for the terminator. The name takes its share first and the rest of the
  // message gets what remains: with room for 10, a name of 4 leaves 6, and anything beyond that is
  // cut off.
  size_t room = kBalloonMsgSize - 1 - prefix;
  size_t length = std::strlen(name);
  if (length > room) length = room;
  std::memcpy(at, name, length);
  room -= length;

  size_t restLength = std::strlen(rest);
  if (restLength > room) restLength = room;
  std::memcpy(at + length, rest, restLength);
  at[length + restLength] = '\0';
}

static int GlyphWidth(unsigned char c) { return balloonGlyphWidths[c]; }

int CalculateBalloonWidth(const char* message) {
  int widest = 0, line = 0;
  // Read as unsigned bytes, since a plain char above 127 could be negative and would index before
  // the width table.
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(message); *c; c++) {
    if (*c == '\n') {
      line = 0;
      continue;
    }
    line += GlyphWidth(*c);
    if (line > widest) widest = line;
  }
  // The widest line decides, and very short or empty messages still get 40 pixels.
  return widest < kBalloonMinWidth ? kBalloonMinWidth : widest;
}

int CalculateBalloonHeight(const char* message) {
  int breaks = 0;
  for (const char* c = message; *c; c++)
    if (*c == '\n') breaks++;
  // One break more than counted gives the number of lines, and the other extra line height makes
  // up the margins of 10 above and below. Two breaks give 80 pixels: three lines of 20 and 20 of
  // margin.
  return kLineHeight * (breaks + 2);
}

// Replaces whatever message is showing and restarts the typing from its first character. A null
// message is treated as an empty one.
void StartBalloon(const char* message) {
  std::strncpy(balloonMsg, message ? message : "", kBalloonMsgSize - 1);
  // strncpy adds no terminator when the text fills the buffer, so it is set by hand.
  balloonMsg[kBalloonMsgSize - 1] = '\0';

  // The position in this list is the slot number handed to keyNameHook, so the order must follow
  // the key slots.
  static const char* const kMarkers[kKeySlots] = {"~~", "||", "``", "{{"};
  for (int slot = 0; slot < kKeySlots; slot++)
    ReplaceMarker(kMarkers[slot], keyNameHook ? keyNameHook(slot) : "");

  balloonToShow.started = true;
  // Saved before balloonRect changes, as the old area could not be recovered afterwards.
  balloonToShow.rectBefore = balloonRect;

  // Measured only after the markers are replaced, because key names differ in length.
  const int width = CalculateBalloonWidth(balloonMsg);
  const int height = CalculateBalloonHeight(balloonMsg);
  balloonRect.bottom = kBalloonBottom;
  balloonRect.right = kBalloonRight;
  // A very long key name must not push the balloon off the screen's edge.
  int left = kBalloonRight - width - kBalloonTail;
  int top = kBalloonBottom - height - kBalloonTail;
  balloonRect.left = static_cast<short>(left < 0 ? 0 : left);
  balloonRect.top = static_cast<short>(top < 0 ? 0 : top);

  balloonPt.v = static_cast<short>(balloonRect.top + kBalloonMargin);
  balloonPt.h = static_cast<short>(balloonRect.left + kBalloonMargin);
  balloonChar = balloonMsg;
  // Due at once, which also overrides the endless pause left by StopBalloon.
  balloonTime = GameTickCount();
  PostChatterEvent(true);
}

// Handles one character per call at most. While balloonChar points into the message it is still
// typing; once it is null the finished message lingers, and when balloonTime next comes due the
// balloon goes.
void UpdateBalloon() {
  // The balloon belongs to the left board's script, so without automatic control there it neither
  // types nor disappears.
  if (control[0] != kAutoControl) return;
  if (GameTickCount() < balloonTime) return;

  if (balloonChar == nullptr) {
    balloonToShow.gone = true;
    StopBalloon();
    return;
  }

  const unsigned char c = static_cast<unsigned char>(*balloonChar++);
  if (c == '\0') {
    PostChatterEvent(false);
    // The cursor has just moved past the terminator and must not be read again; null also marks
    // the typing as finished. The balloon then stays for 120 more ticks.
    balloonChar = nullptr;
    balloonTime += kBalloonLinger;
  } else if (c == '\n') {
    // A line break moves the pen but leaves balloonTime alone, so the next character is due
    // without an extra pause.
    balloonPt.h = static_cast<short>(balloonRect.left + kBalloonMargin);
    balloonPt.v = static_cast<short>(balloonPt.v + kLineHeight);
  } else if (GlyphWidth(c) >= 1) {
    balloonToShow.typed = true;
    balloonToShow.glyph = c;
    // The pen is noted before it moves on, since the glyph belongs at the old position.
    balloonToShow.penBefore = balloonPt;
    balloonPt.h = static_cast<short>(balloonPt.h + GlyphWidth(c));
    // Counting from the due time keeps the typing even: ten visible characters take 20 ticks,
    // however irregular the calls are.
    balloonTime += kTypeTicks;
  }
}

// Puts the next step out of reach, so UpdateBalloon returns at its time test until StartBalloon
// sets a new time.
void StopBalloon() { balloonTime = INT_MAX; }
