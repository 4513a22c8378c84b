/*
 * Walks two replays in step and stops at the first tick where they part, leaving one sentence
 * about it for the player. CompareReplays first checks that both began alike, then takes one tick
 * at a time from a ReplayTicks of either side and compares the clock, the keys and the round's end
 * there. The small helpers turn ticks, key bits and round ends into words. When the ticks agree to
 * the end, the lengths and then the final digests decide.
 */
#include "foundation/replaycompare.h"

#include <cstdio>

namespace {

// The slots held, as the keys' names.
std::string KeysNamed(uint8_t keys) {
  static const char* const kSlot[4] = {"left", "right", "drop", "rotate"};
  std::string s;
  for (int slot = 0; slot < 4; slot++) {
    if (!(keys & (1 << slot))) continue;
    if (!s.empty()) s += "+";
    s += kSlot[slot];
  }
  return s.empty() ? "none" : s;
}

// Counts 60 ticks a second and shows tenths: tick 3750 is 3750 / 3600 = 1 minute, 62 % 60 = 2
// seconds and 30 / 6 = 5 tenths, so 1:02.5.
std::string When(uint32_t tick) {
  char text[64];
  std::snprintf(text, sizeof text, "tick %u (%u:%02u.%u into the match)", tick, tick / 3600, tick / 60 % 60,
                tick % 60 / 6);
  return text;
}

const ReplayBreak* BreakAt(const Replay& r, uint32_t tick) {
  for (const ReplayBreak& e : r.breaks)
    if (e.tick == tick) return &e;
  return nullptr;
}

std::string Describe(const ReplayBreak* e) {
  if (!e) return "no round ended";
  static const char* const kOutcome[4] = {"play went on", "the next round began", "the round was played again",
                                          "the game ended"};
  return std::string(e->what == kReplayRoundWon ? "the round was won" : "the round was lost") + " by the " +
         (e->board == 0 ? "left" : "right") + " board and " + kOutcome[e->outcome & 3];
}

}  // namespace

bool CompareReplays(const Replay& a, const Replay& b, std::string* sentence) {
  char text[400];
  // The tests for empty rounds stand before rounds[0] is read, so a replay without rounds is
  // refused here.
  if (a.gameVersion != b.gameVersion || a.kind != b.kind || a.rulesSeed != b.rulesSeed ||
      a.control[0] != b.control[0] || a.control[1] != b.control[1] || a.difficulty[0] != b.difficulty[0] ||
      a.difficulty[1] != b.difficulty[1] || a.rounds.empty() || b.rounds.empty() ||
      a.rounds[0].pieceSeed != b.rounds[0].pieceSeed) {
    *sentence = "They are not replays of one match: they began differently (another version, kind of game, "
                "difficulty or seed).";
    return false;
  }
  ReplayTicks ta(a), tb(b);
  size_t roundA = 0, roundB = 0;
  for (;;) {
    if (ta.Done() || tb.Done()) break;
    // Read before Take, which moves the count on. Both walks take one tick a turn, so this number
    // holds for b as well.
    const uint32_t tick = ta.Next();
    int32_t clockA, clockB;
    uint8_t keysA[2], keysB[2];
    ta.Take(&clockA, keysA);
    tb.Take(&clockB, keysB);
    if (clockA != clockB) {
      std::snprintf(text, sizeof text, "They differ first at %s: the game clock reads %d in the first and %d in the second.",
                    When(tick).c_str(), clockA, clockB);
      *sentence = text;
      return false;
    }
    for (int set = 0; set < 2; set++) {
      if (keysA[set] == keysB[set]) continue;
      std::snprintf(text, sizeof text, "They differ first at %s: the %s keys hold %s in the first and %s in the second.",
                    When(tick).c_str(), set == 0 ? "left player's" : "right player's", KeysNamed(keysA[set]).c_str(),
                    KeysNamed(keysB[set]).c_str());
      *sentence = text;
      return false;
    }
    const ReplayBreak* ea = BreakAt(a, tick);
    const ReplayBreak* eb = BreakAt(b, tick);
    // Two nulls count as equal and one null alone is a difference; the fields are read just when
    // both pointers are set.
    const bool sameEnd = (!ea && !eb) || (ea && eb && ea->what == eb->what && ea->board == eb->board &&
                                          ea->outcome == eb->outcome && ea->resumeTick == eb->resumeTick);
    if (!sameEnd) {
      *sentence = "They differ first at " + When(tick) + ": in the first " + Describe(ea) + ", in the second " +
                  Describe(eb) + ".";
      return false;
    }
    // The ends are equal by now, so ea speaks for both sides. These two outcomes are the ones that
    // begin another round.
    if (ea && (ea->outcome == kReplayNextRound || ea->outcome == kReplayContinued)) {
      roundA++;
      roundB++;
      const bool sameRound = roundA < a.rounds.size() && roundB < b.rounds.size() &&
                             a.rounds[roundA].pieceSeed == b.rounds[roundB].pieceSeed &&
                             a.rounds[roundA].startTick == b.rounds[roundB].startTick;
      if (!sameRound) {
        *sentence = "They differ first at " + When(tick) + ": the round that began there began otherwise.";
        return false;
      }
    }
  }
  // One side is done and the other is not. Ticks count from 0, so with 100 and 120 ticks they
  // agree through 99 and the longer one goes on to 119.
  if (!ta.Done() || !tb.Done()) {
    const bool firstEnds = ta.Done();
    std::snprintf(text, sizeof text, "They agree through tick %u, where the %s ends; the %s goes on to tick %u.",
                  (firstEnds ? a : b).TickCount() - 1, firstEnds ? "first" : "second", firstEnds ? "second" : "first",
                  (firstEnds ? b : a).TickCount() - 1);
    *sentence = text;
    return false;
  }
  // With the same keys and clock throughout, the digest is what can still show that the games
  // played apart.
  if (a.finalDigest != b.finalDigest) {
    std::snprintf(text, sizeof text,
                  "Every one of their %u ticks had the same keys and clock, but the matches they ended with differ: "
                  "one game played the same keys otherwise.",
                  a.TickCount());
    *sentence = text;
    return false;
  }
  std::snprintf(text, sizeof text, "The two replays agree at every one of their %u ticks.", a.TickCount());
  *sentence = text;
  return true;
}
