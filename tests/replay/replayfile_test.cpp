// The replay file: what is written is read back whole, a replay of another version
// says so in words, and every damaged or doctored file is turned away without harm.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "foundation/replayfile.h"
#include "foundation/version.h"
#include "support/testsupport.h"

namespace {

// A one-player game of three rounds: won, lost and continued, then lost for good.
Replay SampleReplay() {
  // Other tests encode this replay after changing one thing in it, so as it stands it has to pass
  // each check of the decoder. A new inconsistency here would make the doctored cases fail for the
  // wrong field.
  Replay r;
  r.gameVersion = kQuarvelVersion;
  r.kind = kReplayOnePlayer;
  r.control[0] = 0;
  r.control[1] = 1;
  r.rulesSeed = 0xDEADBEEF;
  r.date = 1798675200;  // 2027-01-01
  r.names[0] = "Bea";
  r.finalScore[0] = 123456;
  r.finalScore[1] = 9870;
  r.longestChain[0] = 5;
  r.longestChain[1] = 2;
  r.finalDigest = 0x0123456789ABCDEFull;
  r.ending = kReplayEndedInPlay;
  // The number of rounds is tied to the breaks below: the first round, plus one for each break
  // that ends in a next round or a continue. Here that is 1 + 2 = 3; the game over begins none.
  // The first seed is negative so that the sign has to survive the file too.
  r.rounds = {{-5, 4000, 3, {3, 3}}, {77, 4700, 4, {4, 4}}, {1234567, 5900, 4, {4, 4}}};
  // The clock of tick 0. The runs that follow are pairs of a count and a step, and hold only the
  // ticks after this one: 599 + 1 + 400 + 1 + 98 = 1099 steps, which makes 1100 ticks, numbered 0
  // to 1099.
  r.firstTick = 4001;
  // Ticks 0..599 a tick apart, a screen of 300 ticks, 0..399 more, a tick played twice.
  r.clock = {{599, 1}, {1, 300}, {400, 1}, {1, 0}, {98, 1}};
  // Each entry is a tick, a key set and the keys held from that tick until the set's next entry.
  // Entries are in tick order, a set has at most one entry a tick, and each must differ from what
  // the set held before. The last one falls on tick 1099, the last tick there is.
  r.keys = {{0, 0, 4}, {0, 1, 1}, {10, 0, 0}, {11, 1, 0}, {500, 0, 9}, {1099, 0, 15}};
  r.breaks = {{300, kReplayRoundWon, 0, kReplayNextRound, 4301 + 420},
              {650, kReplayRoundLost, 0, kReplayContinued, 0},
              {1099, kReplayRoundLost, 0, kReplayGameOver, 0}};
  // The clock at each end, and the wait of its screen after it.
  r.breaks[1].resumeTick = 4001 + 599 + 300 + 50 + 600;
  r.breaks[2].resumeTick = 5398 + 5;
  return r;
}

// Copies by length, not up to a terminator, so zero bytes inside an encoded replay are kept.
std::vector<unsigned char> Bytes(const std::string& s) { return std::vector<unsigned char>(s.begin(), s.end()); }

// An empty vector may hand over a null pointer with size 0, as the shortest cut below can, so the
// decoder has to look at the size before it reads a byte.
ReplayReading Decode(const std::vector<unsigned char>& bytes, Replay* out, std::string* why) {
  return DecodeReplay(bytes.data(), bytes.size(), out, why);
}

TEST(ReplayFile, WhatIsWrittenIsReadBackWholeAndItsTicksWalkInOrder) {
  StartHeadlessSDL();
  const Replay written = SampleReplay();
  const std::string bytes = EncodeReplay(written);
  Replay read;
  std::string why;
  ASSERT_EQ(Decode(Bytes(bytes), &read, &why), kReplayPlayable) << why;
  EXPECT_TRUE(read == written);
  EXPECT_EQ(read.TickCount(), 1100u);
  EXPECT_EQ(read.StartLevel(), 3);
  // A few bytes a round and a key change: the whole game is far under a kilobyte.
  EXPECT_LT(bytes.size(), 200u);

  ReplayTicks ticks(read);
  std::vector<int32_t> clocks;
  std::vector<uint8_t> left, right;
  // Each Take gives one tick's clock and the keys both sets hold during it, changed or not, so the
  // index in the three lists is the tick's number.
  while (!ticks.Done()) {
    int32_t clock;
    uint8_t keys[2];
    ticks.Take(&clock, keys);
    clocks.push_back(clock);
    left.push_back(keys[0]);
    right.push_back(keys[1]);
  }
  ASSERT_EQ(clocks.size(), 1100u);
  EXPECT_EQ(clocks[0], 4001);
  EXPECT_EQ(clocks[599], 4600);
  EXPECT_EQ(clocks[600], 4900);  // after the screen
  EXPECT_EQ(clocks[1000], 5300);
  EXPECT_EQ(clocks[1001], 5300);  // played twice
  EXPECT_EQ(clocks[1099], 5398);
  EXPECT_EQ(left[0], 4);
  EXPECT_EQ(left[9], 4);
  EXPECT_EQ(left[10], 0);
  EXPECT_EQ(right[10], 1);
  EXPECT_EQ(right[11], 0);
  // The left set let go at tick 10 and its next entry is at 500, so 499 is the last tick of the
  // gap and 500 the first with the new keys. The pair catches a walk that is one tick off.
  EXPECT_EQ(left[499], 0);
  EXPECT_EQ(left[500], 9);
  EXPECT_EQ(left[1098], 9);
  EXPECT_EQ(left[1099], 15);

  // Through the file, as the game writes it.
  const std::string path = ScratchFolder() + "sample" + kReplayExtension;
  ASSERT_TRUE(SaveReplay(path.c_str(), written, &why)) << why;
  Replay loaded;
  ASSERT_EQ(LoadReplay(path.c_str(), &loaded, &why), kReplayPlayable) << why;
  EXPECT_TRUE(loaded == written);
}

TEST(ReplayFile, AReplayOfAnotherVersionSaysWhichVersionMadeIt) {
  Replay other = SampleReplay();
  other.gameVersion = "1.2";
  Replay read;
  std::string why;
  // The result tells the caller not to play it, yet the fields are filled in. This needs a version
  // text other than the running game's own.
  ASSERT_EQ(Decode(Bytes(EncodeReplay(other)), &read, &why), kReplayOtherVersion);
  EXPECT_EQ(why, std::string("This replay was recorded by Quarvel 1.2 and cannot be played by this version (") +
                     kQuarvelVersion + ").");
  EXPECT_EQ(read.finalScore[0], 123456) << "what another version wrote is still read, for the list of replays";

  // A later format: only the version is read, and the message is the same.
  std::string bytes = EncodeReplay(other);
  // The format number is at byte 8. Changing it breaks the checksum, and a wrong checksum is
  // reported as damage before the format counts, so the last four bytes are computed anew over
  // everything ahead of them.
  bytes[8] = 2;
  const uint32_t crc = ReplayCrc32(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size() - 4);
  // The checksum is stored lowest byte first: 0x11223344 would be written as 44 33 22 11.
  for (int i = 0; i < 4; i++) bytes[bytes.size() - 4 + i] = static_cast<char>(crc >> (8 * i));
  ASSERT_EQ(Decode(Bytes(bytes), &read, &why), kReplayNewerFormat);
  EXPECT_EQ(read.gameVersion, "1.2");
  EXPECT_NE(why.find("recorded by Quarvel 1.2 and cannot be played by this version"), std::string::npos) << why;
}

TEST(ReplayFile, EveryCutAndEveryFlippedBitIsTurnedAway) {
  const std::string bytes = EncodeReplay(SampleReplay());
  Replay read;
  std::string why;
  // Starts with no bytes at all and stops one short of the full length, which would be playable.
  for (size_t n = 0; n < bytes.size(); n++) {
    std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
    ASSERT_EQ(Decode(cut, &read, &why), kReplayDamaged) << "cut at " << n;
    EXPECT_FALSE(why.empty());
  }
  // A flip in the version text or the format byte must also come out as damage, not as another
  // version or a newer format. That holds only while the checksum is tested before those fields
  // are believed; a CRC-32 notices any single flipped bit.
  for (size_t i = 0; i < bytes.size(); i++) {
    for (int bit = 0; bit < 8; bit++) {
      std::vector<unsigned char> flipped = Bytes(bytes);
      flipped[i] ^= static_cast<unsigned char>(1 << bit);
      const ReplayReading how = Decode(flipped, &read, &why);
      ASSERT_TRUE(how == kReplayDamaged) << "byte " << i << " bit " << bit << ": " << why;
    }
  }
  std::vector<unsigned char> longer = Bytes(bytes);
  longer.push_back(0);
  EXPECT_EQ(Decode(longer, &read, &why), kReplayDamaged);
  // Text that does not begin as a replay shares the result for damage but gets a sentence of its
  // own, without a field's name.
  EXPECT_EQ(Decode(Bytes("Preferences: 00 01 02"), &read, &why), kReplayDamaged);
  EXPECT_EQ(why, "This file is not a Quarvel replay.");
}

// Files whose check is right but whose fields say what the game never writes: each is
// named damaged, with the field that gave it away.
TEST(ReplayFile, FieldsTheGameNeverWritesAreTurnedAway) {
  struct Case {
    const char* what;
    std::function<void(Replay&)> change;
    const char* field;
  };
  // Several cases lean on the sample's numbers. The clock ends at 5398, so a step of -10000 lands
  // at -4602. The right set already holds 1 from tick 0, so writing 1 again at tick 11 changes
  // nothing. A fourth round has no break that began it.
  const std::vector<Case> cases = {
      {"an unknown kind", [](Replay& r) { r.kind = 5; }, "the kind of game"},
      {"controls of another kind", [](Replay& r) { r.control[1] = 0; }, "the boards' controls"},
      {"the tutorial's controls", [](Replay& r) { r.control[0] = 3; }, "the boards' controls"},
      {"a difficulty of no column", [](Replay& r) { r.difficulty[0] = 60; }, "a difficulty"},
      {"a chosen difficulty out of the two-player game", [](Replay& r) { r.difficulty[1] = 110; }, "a difficulty"},
      {"a date before 1970", [](Replay& r) { r.date = -1; }, "the date"},
      {"a name with a control character", [](Replay& r) { r.names[1] = "a\nb"; }, "a player's name"},
      {"a negative score", [](Replay& r) { r.finalScore[1] = -5; }, "a final score"},
      {"a chain no board holds", [](Replay& r) { r.longestChain[0] = 1000; }, "a longest chain"},
      {"an unknown ending", [](Replay& r) { r.ending = 9; }, "how the game ended"},
      {"no round at all", [](Replay& r) { r.rounds.clear(); }, "the rounds"},
      {"a round past the last level", [](Replay& r) { r.rounds[1].level = 13; }, "a round's level"},
      {"a round of level 0", [](Replay& r) { r.rounds[0].level = 0; }, "a round's level"},
      {"a stage that does not exist", [](Replay& r) { r.rounds[2].stage[1] = 500; }, "a round's stage"},
      {"more rounds than round ends began", [](Replay& r) { r.rounds.push_back(r.rounds[0]); }, "the rounds"},
      {"a clock past its end", [](Replay& r) { r.clock.push_back({2, kReplayLatestTick / 2}); }, "the clock"},
      {"a clock going back before 0", [](Replay& r) { r.clock.push_back({1, -10000}); }, "the clock"},
      {"an empty run of the clock", [](Replay& r) { r.clock[1].count = 0; }, "the clock"},
      {"a key change after the last tick", [](Replay& r) { r.keys.push_back({1100, 1, 3}); }, "the keys"},
      {"a key change that changes nothing", [](Replay& r) { r.keys[3].keys = 1; }, "the keys"},
      {"a key set 2", [](Replay& r) { r.keys[5].set = 2; }, "the keys"},
      {"two changes of one set at one tick", [](Replay& r) { r.keys.insert(r.keys.begin() + 3, {10, 0, 2}); },
       "the keys"},
      {"a round's end after the last tick", [](Replay& r) { r.breaks[2].tick = 1100; }, "a round's end"},
      {"a game over before the end", [](Replay& r) { r.breaks[2].tick = 1000; }, "a round's end"},
      {"a won round that was continued", [](Replay& r) { r.breaks[0].outcome = kReplayContinued; }, "a round's end"},
      {"a lost round followed by the next stage", [](Replay& r) { r.breaks[1].outcome = kReplayNextRound; },
       "a round's end"},
      {"an unknown board", [](Replay& r) { r.breaks[0].board = 2; }, "a round's end"},
      {"a screen that ends before 0", [](Replay& r) { r.breaks[1].resumeTick = -3; }, "a round's end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh sample for each case, so one change never hides behind another.
    Replay doctored = SampleReplay();
    c.change(doctored);
    Replay read;
    std::string why;
    // The encoder writes the bad field as it is and adds a matching checksum, so only the check of
    // the field itself can turn the file away.
    ASSERT_EQ(Decode(Bytes(EncodeReplay(doctored)), &read, &why), kReplayDamaged);
    EXPECT_EQ(why, std::string("This replay file is damaged (") + c.field + ") and cannot be played.");
  }
  // The game's own one-board and two-player games pass the same checks.
  Replay twoPlayers = SampleReplay();
  twoPlayers.kind = kReplayTwoPlayers;
  twoPlayers.control[1] = 0;
  twoPlayers.difficulty[0] = 50;
  // 110 is accepted here, while the same value in the one-player sample is refused above: the
  // range depends on the kind of game.
  twoPlayers.difficulty[1] = 110;
  // Two rounds are left because only the first of the two breaks below begins a new one; playing
  // on after a lost round does not.
  twoPlayers.rounds.pop_back();
  twoPlayers.breaks = {{300, kReplayRoundWon, 1, kReplayNextRound, 4301}, {1099, kReplayRoundLost, 0, kReplayPlayOn, 9000}};
  Replay read;
  std::string why;
  EXPECT_EQ(Decode(Bytes(EncodeReplay(twoPlayers)), &read, &why), kReplayPlayable) << why;
  EXPECT_TRUE(read == twoPlayers);
}

TEST(ReplayFile, AFileFarTooLargeOrNoFileAtAllIsNamedSo) {
  StartHeadlessSDL();
  Replay read;
  std::string why;
  const std::string large = ScratchFolder() + "large" + kReplayExtension;
  FILE* f = std::fopen(large.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const std::string head = EncodeReplay(SampleReplay());
  std::fwrite(head.data(), 1, head.size(), f);
  // With a whole valid replay in front, the file is over the limit whatever the limit is, and its
  // start gives no reason to refuse it. The message checked below shows that the size alone
  // decided.
  std::vector<char> zeros(kReplayFileLimit, 0);
  std::fwrite(zeros.data(), 1, zeros.size(), f);
  // Closed before loading, so that the buffered bytes are on disk and the size seen is the full
  // one.
  std::fclose(f);
  EXPECT_EQ(LoadReplay(large.c_str(), &read, &why), kReplayDamaged);
  EXPECT_EQ(why, "This file is far larger than any Quarvel replay, so it was not read.");
  const std::string absent = ScratchFolder() + "absent" + kReplayExtension;
  EXPECT_EQ(LoadReplay(absent.c_str(), &read, &why), kReplayUnreadable);
  EXPECT_NE(why.find("There is no replay file at"), std::string::npos);
  // The scratch folder itself stands in for a path that exists but is no regular file. It shares
  // the result of the absent file, and only the sentence tells the two apart.
  EXPECT_EQ(LoadReplay(ScratchFolder().c_str(), &read, &why), kReplayUnreadable);
  EXPECT_NE(why.find("is not a file"), std::string::npos);
}

}  // namespace
