// A replay file: how a match began, the seeds it drew, and the keys of each of its
// ticks, which is all it takes to play the match again through Step. A replay holds
// no state of the match, only what was given to it, so it is a few kilobytes and a
// file from anyone can only ever steer the two boards.
//
// What it holds, in this order (numbers little-endian; "varint" is 7 bits a byte,
// low first, never longer than needed; "zigzag" a varint of a signed number):
//
//   "QVREPLAY", the format (one byte), the game's version (a byte of length, the text)
//   -- the part every format keeps, so that any later game can say who made a file --
//   the kind of game, the controls of both boards (one byte each)
//   both boards' difficulties (varints)
//   the rules' random seed as the game began (4 bytes), the date (8 bytes, seconds
//   since 1970 in UTC), the players' names (a byte of length and the text, each)
//   the end: both final scores and both longest chains (varints), the digest of
//   the match after its last tick (8 bytes), how the game ended and its flags (a byte each)
//   the rounds (a varint count; each: its piece seed (4 bytes), the tick it began at,
//   its level, both boards' stages (zigzag); the first round's level is the game's)
//   the clock: the first tick (varint), then runs of ticks (a varint count; each: how
//   many ticks (varint), and how far each is from the one before (zigzag))
//   the keys: the changes (a varint count; each: ticks since the change before, and a
//   byte: the key set << 4 | the slots now held in it, bit 1 << slot)
//   the round ends that opened a screen inside a tick (a varint count; each: ticks
//   since the one before, a byte of what ended (won 0, lost 1) << 4 | the board, what
//   followed, and how many ticks the screen took before the tick went on (zigzag))
//   a CRC-32 of every byte before it (4 bytes)
//
// "Tick n" of a replay counts the ticks the match played, from 0; the clock holds the
// game clock's reading at each. The tick a key change or a round end names is such a
// count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kReplayFormat = 1;
constexpr char kReplayExtension[] = ".qreplay";
// No replay the game writes comes near this: hours of play are a few hundred kilobytes.
constexpr size_t kReplayFileLimit = 4u << 20;
// What one replay may hold at most; the recorder stops there (over eight hours).
constexpr uint32_t kReplayMostTicks = 2000000;
constexpr uint32_t kReplayMostKeyChanges = 500000;
constexpr uint32_t kReplayMostClockRuns = 200000;
constexpr uint32_t kReplayMostRounds = 10000;
// Game clock readings stay below this (about 200 days of play), so no timer of the
// rules can overflow whatever a file says.
constexpr int32_t kReplayLatestTick = 1 << 30;
constexpr int kReplayNameLimit = 39;  // bytes of a player's name, as the high scores keep it
constexpr int kReplayVersionLimit = 31;

enum ReplayKind : uint8_t {
  kReplayOnePlayer = 1,   // the keyboard against the computer
  kReplayTwoPlayers = 2,  // two players on one keyboard
  kReplayOneBoard = 3,    // the one-board game
  kReplayOnline = 4,      // two players, each on a machine of their own
};

// What ended a round from inside a tick (the hook that opened a screen).
enum ReplayRoundEnd : uint8_t { kReplayRoundWon = 0, kReplayRoundLost = 1 };

// What followed the end of a round.
enum ReplayOutcome : uint8_t {
  kReplayPlayOn = 0,     // nothing the match holds changed (two players: the name entry)
  kReplayNextRound = 1,  // the next round began (the next stage, or the next pairing)
  kReplayContinued = 2,  // the player continued: the round's score taken back, the round again
  kReplayGameOver = 3,   // the game ended there (game over, the last stage left behind, closed)
};

// How the game ended.
enum ReplayEnding : uint8_t {
  kReplayEndedInPlay = 0,    // lost, or won all through, in the match itself
  kReplayEndedFromPause = 1, // "End game" in the pause dialog
  kReplayClosed = 2,         // the game itself was closed
  kReplayLeft = 3,           // another game began from the pause
  kReplayCutShort = 4,       // the replay reached its most ticks
};
constexpr uint8_t kReplayLastTickCut = 1;  // flag: the last tick played one frame (the game was closing)

struct ReplayRound {
  int32_t pieceSeed = 0;  // where both boards' piece streams began
  int32_t startTick = 0;  // the game clock as the round began
  int32_t level = 1;
  int32_t stage[2] = {0, 0};  // each board's character (its stage picture), -1 for none
};

struct ReplayKeyChange {
  uint32_t tick;  // the match's tick count
  uint8_t set;    // key set 0 or 1
  uint8_t keys;   // the slots held from then on
};

struct ReplayBreak {
  uint32_t tick;           // the match's tick count at which the round ended
  uint8_t what;            // ReplayRoundEnd
  uint8_t board;           // the board the hook was told of
  uint8_t outcome;         // ReplayOutcome
  int32_t resumeTick = 0;  // the game clock the rest of the tick played at
};

struct ReplayClockRun {
  uint32_t count;  // ticks
  int32_t step;    // each this far on from the one before
};

struct Replay {
  std::string gameVersion;
  int format = kReplayFormat;
  uint8_t kind = kReplayOnePlayer;
  int8_t control[2] = {0, 1};
  int32_t difficulty[2] = {90, 90};
  uint32_t rulesSeed = 1;
  int64_t date = 0;
  std::string names[2];
  int32_t finalScore[2] = {0, 0};
  int32_t longestChain[2] = {0, 0};
  uint64_t finalDigest = 0;
  uint8_t ending = kReplayEndedInPlay;
  uint8_t flags = 0;
  std::vector<ReplayRound> rounds;  // at least the first
  int32_t firstTick = 0;
  std::vector<ReplayClockRun> clock;  // the ticks after the first
  std::vector<ReplayKeyChange> keys;
  std::vector<ReplayBreak> breaks;

  uint32_t TickCount() const;  // ticks the match played
  int32_t StartLevel() const { return rounds.empty() ? 1 : rounds[0].level; }
};

bool operator==(const ReplayRound& a, const ReplayRound& b);
bool operator==(const ReplayKeyChange& a, const ReplayKeyChange& b);
bool operator==(const ReplayBreak& a, const ReplayBreak& b);
bool operator==(const ReplayClockRun& a, const ReplayClockRun& b);
bool operator==(const Replay& a, const Replay& b);

// The replay as the bytes of its file.
std::string EncodeReplay(const Replay& replay);

enum ReplayReading {
  kReplayPlayable,      // read whole, made by this very game: it plays
  kReplayOtherVersion,  // read whole, but another version made it (its rules may differ)
  kReplayNewerFormat,   // a format this game does not know: only the version was read
  kReplayDamaged,       // not a replay, or one that is broken
  kReplayUnreadable,    // no such file, or one that could not be read
};

// Reads a replay from bytes anyone may have made. Every field is checked against what
// the game itself could have written; nothing is trusted. `why` says in a sentence
// for the player what is wrong when it is not kReplayPlayable. On kReplayOtherVersion
// `out` holds all of it; on kReplayNewerFormat only its gameVersion and format.
ReplayReading DecodeReplay(const unsigned char* bytes, size_t size, Replay* out, std::string* why);

// Writes `path` as the game writes every file (a fresh file renamed into place).
bool SaveReplay(const char* path, const Replay& replay, std::string* why);
// Reads at most kReplayFileLimit bytes of `path` and decodes them.
ReplayReading LoadReplay(const char* path, Replay* out, std::string* why);

// Walks a replay's ticks in order: each one's clock reading and both key sets.
class ReplayTicks {
 public:
  explicit ReplayTicks(const Replay& replay);
  bool Done() const { return next_ >= count_; }
  uint32_t Next() const { return next_; }  // the count of the tick Take gives next
  int32_t NextClock() const { return clock_; }
  // The next tick: its clock reading and the key sets held at it.
  void Take(int32_t* clock, uint8_t keys[2]);

 private:
  const Replay* replay_;
  uint32_t count_;
  uint32_t next_ = 0;
  int32_t clock_;
  size_t run_ = 0;
  uint32_t inRun_ = 0;
  size_t key_ = 0;
  uint8_t held_[2] = {0, 0};
};

// The CRC-32 (the polynomial of zip and PNG) of `size` bytes.
uint32_t ReplayCrc32(const unsigned char* bytes, size_t size);
