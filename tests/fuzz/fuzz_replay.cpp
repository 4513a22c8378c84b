// A replay file as anyone may have made it: whatever it holds is read without harm,
// turned away with a word for the player or taken whole; a replay taken is written
// again byte for byte as it came, and its ticks walk within the game's clock. Each
// input is tried as it is and with its check mended, so the fields behind it are
// reached.
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/replayfile.h"
#include "foundation/version.h"
#include "fuzzsupport.h"

namespace {

// One game of each kind, as seeds: three rounds of one player with a continue, two
// players with a pairing after the first, a one-board game lost at once.
Replay Seed(uint8_t kind) {
  Replay r;
  r.gameVersion = kQuarvelVersion;
  r.kind = kind;
  r.control[0] = 0;
  r.control[1] = kind == kReplayOnePlayer ? 1 : kind == kReplayTwoPlayers ? 0 : 2;
  if (kind == kReplayTwoPlayers) r.difficulty[1] = 110;
  r.rulesSeed = 4242;
  r.date = 1798675200;
  r.names[0] = "Bea";
  r.finalScore[0] = 4560;
  r.longestChain[0] = 3;
  r.finalDigest = 99;
  r.firstTick = 30001;
  r.clock = {{900, 1}, {1, 240}, {1, 0}, {1299, 1}};
  r.keys = {{3, 0, 1}, {20, 0, 0}, {40, 1, 4}, {41, 1, 0}, {700, 0, 8}, {701, 0, 0}, {1500, 1, 2}, {2201, 0, 3}};
  if (kind == kReplayOnePlayer) {
    r.rounds = {{11, 30000, 1, {0, 0}}, {12, 30601, 2, {1, 1}}, {13, 31640, 2, {1, 1}}};
    r.breaks = {{600, kReplayRoundWon, 0, kReplayNextRound, 30602}, {1400, kReplayRoundLost, 0, kReplayContinued, 31640},
                {2201, kReplayRoundLost, 0, kReplayGameOver, 32445}};
  } else if (kind == kReplayTwoPlayers) {
    r.rounds = {{11, 30000, 7, {7, 2}}, {12, 30601, 4, {4, 9}}};
    r.breaks = {{600, kReplayRoundLost, 1, kReplayPlayOn, 30601}, {600, kReplayRoundWon, 0, kReplayNextRound, 30602}};
  } else {
    r.rounds = {{11, 30000, 1, {0, 0}}};
    r.breaks = {{2201, kReplayRoundLost, 0, kReplayGameOver, 32444}};
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // With QUARVEL_FUZZ_SEEDS set, writes one replay of each kind into that folder.
  if (const char* seeds = std::getenv("QUARVEL_FUZZ_SEEDS")) {
    const char* names[] = {"", "one-player", "two-players", "one-board"};
    for (uint8_t kind = kReplayOnePlayer; kind <= kReplayOneBoard; kind++) {
      std::string why;
      const std::string path = std::string(seeds) + names[kind] + kReplayExtension;
      FuzzCheck(SaveReplay(path.c_str(), Seed(kind), &why), "a seed replay is written");
      Replay back;
      FuzzCheck(LoadReplay(path.c_str(), &back, &why) == kReplayPlayable, "a seed replay plays");
    }
  }
  return 0;
}

namespace {

void TryReplay(const uint8_t* data, size_t size) {
  Replay replay;
  std::string why;
  const ReplayReading how = DecodeReplay(data, size, &replay, &why);
  FuzzCheck(how != kReplayUnreadable, "bytes in hand are never unreadable");
  FuzzCheck((how == kReplayPlayable) == why.empty(), "a word for every replay that does not play, and only for those");
  if (how != kReplayPlayable && how != kReplayOtherVersion) return;

  // Every tick within the clock's bounds, every key set within its four slots.
  ReplayTicks ticks(replay);
  uint32_t count = 0;
  while (!ticks.Done()) {
    int32_t clock;
    uint8_t keys[2];
    ticks.Take(&clock, keys);
    FuzzCheck(clock >= 0 && clock <= kReplayLatestTick, "a tick within the game's clock");
    FuzzCheck(keys[0] < 16 && keys[1] < 16, "the keys within their slots");
    count++;
  }
  FuzzCheck(count == replay.TickCount() && count <= kReplayMostTicks, "as many ticks as the replay holds");
  for (const ReplayBreak& e : replay.breaks)
    FuzzCheck(e.tick < count && e.resumeTick >= 0 && e.resumeTick <= kReplayLatestTick, "round ends within the match");

  // What was taken is written again exactly as it came, and read the same.
  const std::string again = EncodeReplay(replay);
  FuzzCheck(again.size() == size && std::memcmp(again.data(), data, size) == 0, "written again byte for byte");
  Replay reread;
  std::string whyAgain;
  FuzzCheck(DecodeReplay(reinterpret_cast<const unsigned char*>(again.data()), again.size(), &reread, &whyAgain) == how,
            "read again the same way");
  FuzzCheck(reread == replay, "read again the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // As it came, which a changed byte all but always leaves failing its check; and
  // with its last four bytes made the check of the rest, so that every field behind
  // the check is tried.
  TryReplay(data, size);
  if (size >= 4) {
    std::string mended(reinterpret_cast<const char*>(data), size);
    const uint32_t crc = ReplayCrc32(reinterpret_cast<const unsigned char*>(mended.data()), size - 4);
    for (int i = 0; i < 4; i++) mended[size - 4 + i] = static_cast<char>(crc >> (8 * i));
    TryReplay(reinterpret_cast<const uint8_t*>(mended.data()), size);
  }
  return 0;
}
