// Gamepads: the mapping of a pad's sticks, d-pad and buttons, and a virtual pad
// steering the boards exactly as the keys do.
#include <vector>

#include "board/state.h"
#include "control/controlfixture.h"
#include "control/keyselect.h"
#include "flow/boardshow.h"
#include "flow/players.h"
#include "foundation/gameticks.h"
#include "foundation/run.h"
#include "support/scene.h"
#include "support/testsupport.h"
#include "video/SDLUInput.h"
#include "video/SDLUSeams.h"
#include "video/keys.h"
#include "video/playerkeys.h"

namespace {

TEST(PadMapping, SticksDpadAndButtonsGiveTheActions) {
  struct Case {
    const char* name;
    Sint16 x, y;
    Uint8 hat;
    std::vector<int> held;
    int buttonCount;
    Uint32 expected;
  } cases[] = {
      {"resting", 0, 0, SDL_HAT_CENTERED, {}, 11, 0},
      {"d-pad left", 0, 0, SDL_HAT_LEFT, {}, 11, kPadLeft},
      {"d-pad down-right", 0, 0, SDL_HAT_RIGHTDOWN, {}, 11, kPadRight | kPadDrop},
      {"d-pad up moves up in the menus", 0, 0, SDL_HAT_UP, {}, 11, kPadUp},
      {"stick pushed left", -20000, 0, SDL_HAT_CENTERED, {}, 11, kPadLeft},
      {"stick pushed right", 32767, 0, SDL_HAT_CENTERED, {}, 11, kPadRight},
      {"stick inside its dead zone", -12000, 12000, SDL_HAT_CENTERED, {}, 11, 0},
      {"stick pulled down", 0, 20000, SDL_HAT_CENTERED, {}, 11, kPadDrop},
      {"stick pushed up", 0, -32768, SDL_HAT_CENTERED, {}, 11, kPadUp},
      {"lower face button A rotates and confirms", 0, 0, SDL_HAT_CENTERED, {0}, 11, kPadRotate | kPadConfirm},
      {"B rotates and goes back", 0, 0, SDL_HAT_CENTERED, {1}, 11, kPadRotate | kPadBack},
      {"upper face buttons do nothing", 0, 0, SDL_HAT_CENTERED, {2, 3}, 11, 0},
      {"shoulder buttons drop", 0, 0, SDL_HAT_CENTERED, {4}, 11, kPadDrop},
      {"right shoulder", 0, 0, SDL_HAT_CENTERED, {5}, 11, kPadDrop},
      {"Start", 0, 0, SDL_HAT_CENTERED, {7}, 11, kPadStart},
      {"Back is not Start", 0, 0, SDL_HAT_CENTERED, {6}, 11, 0},
      {"Start with triggers as buttons", 0, 0, SDL_HAT_CENTERED, {9}, 13, kPadStart},
      {"a trigger is not Start", 0, 0, SDL_HAT_CENTERED, {7}, 13, 0},
      {"a button the pad does not have", 0, 0, SDL_HAT_CENTERED, {7}, 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sint16 axes[2] = {c.x, c.y};
    Uint8 buttons[16] = {};
    for (int b : c.held) buttons[b] = 1;
    EXPECT_EQ(SDLU_PadActions(axes, 2, c.hat, buttons, c.buttonCount), c.expected);
  }
  // A pad without sticks reads its d-pad alone.
  EXPECT_EQ(SDLU_PadActions(nullptr, 0, SDL_HAT_LEFT, nullptr, 0), static_cast<Uint32>(kPadLeft));
}

class Pad : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareBoards();
    SDLU_ScriptReleaseAllKeys();
    for (int p = 0; p < 2; p++)
      for (int s = 0; s < kKeySlots; s++) playerKeys[p][s] = defaultPlayerKeys[p][s];
    CheckKeys();
    players = 1;
  }
  void TearDown() override {
    SDLU_ScriptReleaseAllKeys();
    CheckKeys();
  }

  // The columns, turns and drop state of player p's pair frame by frame while `hold`
  // scripts the input for each frame.
  template <typename Hold>
  std::vector<int> Trace(int player, Hold hold, int frames) {
    SDLU_ScriptReleaseAllKeys();
    CheckKeys();
    PlacePair(player, 3, 2, kBlobAbove, 1, 2);
    timeMove[player] = GameTickCount();
    std::vector<int> trace;
    for (int f = 0; f < frames; f++) {
      hold(f);
      CheckKeys();
      PlayerControl(player);
      AdvanceTicks(1);
      trace.push_back(blobX[player] * 100 + blobR[player] * 10 + dropping[player]);
    }
    return trace;
  }
};

// What a player does over 70 frames: left held, then right, a turn pressed twice and
// the drop; once on the keys, once on the pad, frame for frame the same.
struct Plan {
  bool left, right, rotate, drop;
};
Plan PlanAt(int f) {
  return {f < 20, f >= 30 && f < 45, (f >= 22 && f < 25) || (f >= 27 && f < 40), f >= 50 && f < 60};
}

TEST_F(Pad, AVirtualPadSteersItsPlayerFrameForFrameAsTheKeysDo) {
  for (int player : {0, 1}) {
    SCOPED_TRACE(player);
    players = 2;
    const std::vector<int> keys = Trace(player, [&](int f) {
      const Plan p = PlanAt(f);
      SDLU_ScriptKey(playerKeys[player][kLeftKey], p.left);
      SDLU_ScriptKey(playerKeys[player][kRightKey], p.right);
      SDLU_ScriptKey(playerKeys[player][kRotateKey], p.rotate);
      SDLU_ScriptKey(playerKeys[player][kDropKey], p.drop);
    }, 70);
    const std::vector<int> pad = Trace(player, [&](int f) {
      const Plan p = PlanAt(f);
      SDLU_ScriptPad(player, (p.left ? kPadLeft : 0) | (p.right ? kPadRight : 0) | (p.rotate ? kPadRotate : 0) |
                                 (p.drop ? kPadDrop : 0));
    }, 70);
    EXPECT_EQ(pad, keys);
    // The plan really moved, turned and dropped the pair.
    EXPECT_NE(keys.front(), keys[29]);
    EXPECT_NE(keys[29], keys[49]);
    EXPECT_EQ(keys[55] % 10, 1);
  }
}

TEST_F(Pad, EachPadSteersOnlyItsOwnBoardInTheTwoPlayerGame) {
  players = 2;
  control[1] = kPlayerControl;
  for (int pad : {0, 1}) {
    SCOPED_TRACE(pad);
    PlacePair(0, 3, 2, kBlobAbove, 1, 2);
    PlacePair(1, 3, 2, kBlobAbove, 1, 2);
    timeMove[0] = timeMove[1] = GameTickCount();
    SDLU_ScriptReleaseAllKeys();
    SDLU_ScriptPad(pad, kPadLeft);
    CheckKeys();
    PlayerControl(0);
    PlayerControl(1);
    EXPECT_EQ(blobX[pad], 2);
    EXPECT_EQ(blobX[1 - pad], 3);
  }
}

TEST_F(Pad, TheFirstPadSteersTheLoneBoardBesideEitherKeySet) {
  players = 1;
  PlacePair(0, 3, 2, kBlobAbove, 1, 2);
  timeMove[0] = GameTickCount();
  SDLU_ScriptPad(0, kPadRight);
  CheckKeys();
  PlayerControl(0);
  EXPECT_EQ(blobX[0], 4);
  // The pad held and a key set held together step once, not twice.
  AdvanceTicks(kKeyRepeatTicks);
  SDLU_ScriptKey(SDLK_RIGHT, true);
  CheckKeys();
  PlayerControl(0);
  EXPECT_EQ(blobX[0], 5);
}

TEST_F(Pad, StartReadsAsEscapeWhereverTheGameLooksForIt) {
  SDLU_ScriptPad(1, kPadStart);
  CheckKeys();
  EXPECT_TRUE(pauseKey);
  EXPECT_TRUE(SDLU_GetKeyState(nullptr)[SDLK_ESCAPE]);
  EXPECT_TRUE(AnyKeyIsPressed());  // so the pause waits for Start to be let go
  SDLU_ScriptPad(1, 0);
  CheckKeys();
  EXPECT_FALSE(pauseKey);
  EXPECT_FALSE(AnyKeyIsPressed());
  // In a dialog, each fresh press of Start is typed as Escape, once.
  SDLU_StartWatchingTyping();
  char ascii;
  SDLKey key;
  for (int press = 0; press < 2; press++) {
    SDLU_ScriptPad(0, kPadStart);
    SDLU_Yield();
    SDLU_Yield();
    SDLU_ScriptPad(0, 0);
    SDLU_Yield();
    ASSERT_TRUE(SDLU_CheckTyping(&ascii, &key));
    EXPECT_EQ(key, SDLK_ESCAPE);
    EXPECT_EQ(ascii, 27);
    EXPECT_FALSE(SDLU_CheckTyping(&ascii, &key));
  }
  SDLU_StopWatchingTyping();
  // Start leaves the keys themselves alone.
  SDLU_ScriptKey(SDLK_a, true);
  SDLU_ScriptPad(0, kPadStart);
  EXPECT_TRUE(SDLU_GetKeyState(nullptr)[SDLK_a]);
  SDLU_ScriptKey(SDLK_a, false);
  EXPECT_FALSE(SDLU_GetKeyState(nullptr)[SDLK_a]);
}

// In the menus and dialogs the pad's d-pad, A and B are typed as the keys that move
// and choose there, once per fresh press, from either pad; held, they type nothing more.
TEST_F(Pad, TheDPadAAndBAreTypedAsTheMenusKeys) {
  struct Case {
    const char* name;
    int pad;
    Uint32 actions;
    SDLKey key;
    char ascii;
  } cases[] = {{"d-pad up", 0, kPadUp, SDLK_UP, 0},
               {"d-pad down", 1, kPadDrop, SDLK_DOWN, 0},
               {"d-pad left", 0, kPadLeft, SDLK_LEFT, 0},
               {"d-pad right", 1, kPadRight, SDLK_RIGHT, 0},
               {"A", 0, kPadRotate | kPadConfirm, SDLK_RETURN, 13},
               {"B", 1, kPadRotate | kPadBack, SDLK_ESCAPE, 27}};
  SDLU_StartWatchingTyping();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDLU_ScriptPad(c.pad, c.actions);
    for (int i = 0; i < 5; i++) SDLU_Yield();
    SDLU_ScriptPad(c.pad, 0);
    SDLU_Yield();
    char ascii;
    SDLKey key;
    ASSERT_TRUE(SDLU_CheckTyping(&ascii, &key));
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(ascii, c.ascii);
    EXPECT_FALSE(SDLU_CheckTyping(&ascii, &key)) << "typed again while held";
  }
  SDLU_StopWatchingTyping();
}

}  // namespace
