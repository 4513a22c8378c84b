/*
 * Turns a Replay into the bytes of its file and back, and walks its ticks. EncodeReplay puts the
 * fields through Writer in a fixed order and ends with a CRC; DecodeReplay checks the header and
 * the CRC, then lets ReadBody take the same fields through Reader, so the two orders must change
 * together. LoadReplay and SaveReplay add the file access around them. ReplayTicks unrolls the
 * clock runs and key changes tick by tick, and both directions use it to convert a round end's
 * resume time between a wait relative to its tick and an absolute clock reading.
 */
#include "foundation/replayfile.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "foundation/checksum.h"
#include "foundation/fileio.h"
#include "foundation/version.h"

namespace {

constexpr char kMagic[8] = {'Q', 'V', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr int64_t kLatestDate = 253402300800;  // the first second of the year 10000
constexpr int32_t kLongestChainLimit = 100;
constexpr int32_t kStageLimit = 99;
constexpr int32_t kLevelLimit = 12;

// The boards' controls of each kind, as the game begins them (board/state.h: 0 the
// keyboard, 1 the computer, 2 no board).
constexpr int8_t kControlsOfKind[5][2] = {{-1, -1}, {0, 1}, {0, 0}, {0, 2}, {0, 0}};

bool IsDifficulty(int32_t d) { return d == 50 || d == 70 || d == 90 || d == 110; }

// ---- Writing -----------------------------------------------------------------------

struct Writer {
  std::string out;
  void Byte(uint8_t b) { out.push_back(static_cast<char>(b)); }
  // Shifts the bytes out low first, so the file does not depend on the machine's own byte order.
  void Fixed(uint64_t v, int bytes) {
    for (int i = 0; i < bytes; i++) Byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  // Seven bits a byte, low first, with the top bit set while more follow: 300 becomes 0xAC, 0x02.
  void Varint(uint32_t v) {
    while (v >= 0x80) {
      Byte(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    Byte(static_cast<uint8_t>(v));
  }
  // Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
  // become 0, 1, 2, 3. The shift is done unsigned because the value may be negative.
  void Zigzag(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    Varint((u << 1) ^ (v < 0 ? 0xFFFFFFFFu : 0u));
  }
  // Cuts the text at `limit` bytes. The length goes into one byte, so a limit may not exceed 255.
  void Text(const std::string& s, size_t limit) {
    const size_t n = s.size() < limit ? s.size() : limit;
    Byte(static_cast<uint8_t>(n));
    out.append(s, 0, n);
  }
};

// ---- Reading -----------------------------------------------------------------------

struct Reader {
  const unsigned char* at;
  const unsigned char* end;
  const char* broken = nullptr;  // what was found wrong first

  // Returns false so that a check can return it directly. The first reason stays, since a caller
  // may fail again in its own words after an inner read has failed; DecodeReplay shows it to the
  // player.
  bool Fail(const char* what) {
    if (!broken) broken = what;
    return false;
  }
  size_t Left() const { return static_cast<size_t>(end - at); }
  bool Byte(uint8_t* b, const char* what) {
    if (at >= end) return Fail(what);
    *b = *at++;
    return true;
  }
  bool Fixed(uint64_t* v, int bytes, const char* what) {
    if (Left() < static_cast<size_t>(bytes)) return Fail(what);
    *v = 0;
    for (int i = 0; i < bytes; i++) *v |= static_cast<uint64_t>(at[i]) << (8 * i);
    at += bytes;
    return true;
  }
  // At most five bytes, no more bits than 32, and never longer than needed.
  bool Varint(uint32_t* v, const char* what) {
    uint32_t value = 0;
    for (int i = 0; i < 5; i++) {
      uint8_t b;
      if (!Byte(&b, what)) return false;
      // The fifth byte holds bits 28 to 31, so four of its bits may be set at most. This also
      // refuses a fifth byte that asks for a sixth.
      if (i == 4 && b > 0x0F) return Fail(what);
      value |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) {
        // A last byte of zero adds nothing: 0x80, 0x00 would be a second way to write 0. Refusing
        // it leaves one spelling for each number.
        if (i > 0 && b == 0) return Fail(what);
        *v = value;
        return true;
      }
    }
    return Fail(what);
  }
  bool Zigzag(int32_t* v, const char* what) {
    uint32_t u;
    if (!Varint(&u, what)) return false;
    *v = static_cast<int32_t>((u >> 1) ^ (0u - (u & 1)));
    return true;
  }
  // A varint no larger than `most`.
  bool Count(uint32_t* v, uint32_t most, const char* what) {
    if (!Varint(v, what)) return false;
    if (*v > most) return Fail(what);
    return true;
  }
  bool Ranged(int32_t* v, int32_t least, int32_t most, const char* what) {
    uint32_t u;
    if (!Varint(&u, what)) return false;
    // Compared unsigned with `most` first, so a value above INT32_MAX is refused before the cast
    // below. `most` must not be negative.
    if (u > static_cast<uint32_t>(most) || static_cast<int64_t>(u) < least) return Fail(what);
    *v = static_cast<int32_t>(u);
    return true;
  }
  // A byte of length and that many bytes, none of them a control character.
  bool Text(std::string* s, size_t limit, bool printableOnly, const char* what) {
    uint8_t n;
    if (!Byte(&n, what)) return false;
    if (n > limit || Left() < n) return Fail(what);
    for (size_t i = 0; i < n; i++) {
      const unsigned char c = at[i];
      // Bytes above 126 pass unless printableOnly is set: names may hold them, the version may
      // not.
      if (c < 32 || c == 127 || (printableOnly && c > 126)) return Fail(what);
    }
    s->assign(reinterpret_cast<const char*>(at), n);
    at += n;
    return true;
  }
};

// Reads all that lies between the version and the CRC, in the order EncodeReplay writes it. On
// false `out` is left half filled, and DecodeReplay clears it.
bool ReadBody(Reader& r, Replay* out) {
  Replay& p = *out;
  uint8_t b;
  if (!r.Byte(&p.kind, "the kind of game")) return false;
  // Must come before the controls are checked, since the kind is the index into kControlsOfKind.
  if (p.kind < kReplayOnePlayer || p.kind > kReplayOnline) return r.Fail("the kind of game");
  for (int i = 0; i < 2; i++) {
    if (!r.Byte(&b, "the boards' controls")) return false;
    p.control[i] = static_cast<int8_t>(b);
    if (p.control[i] != kControlsOfKind[p.kind][i]) return r.Fail("the boards' controls");
  }
  for (int i = 0; i < 2; i++) {
    if (!r.Ranged(&p.difficulty[i], 0, 110, "a difficulty")) return false;
    if (!IsDifficulty(p.difficulty[i])) return r.Fail("a difficulty");
    // Only the two-player game chooses them; every other game plays at 90.
    if (p.kind != kReplayTwoPlayers && p.difficulty[i] != 90) return r.Fail("a difficulty");
  }
  uint64_t v;
  if (!r.Fixed(&v, 4, "the random seed")) return false;
  p.rulesSeed = static_cast<uint32_t>(v);
  if (!r.Fixed(&v, 8, "the date")) return false;
  p.date = static_cast<int64_t>(v);
  if (p.date < 0 || p.date >= kLatestDate) return r.Fail("the date");
  for (std::string& name : p.names)
    if (!r.Text(&name, kReplayNameLimit, false, "a player's name")) return false;

  for (int32_t& s : p.finalScore)
    if (!r.Ranged(&s, 0, INT32_MAX, "a final score")) return false;
  for (int32_t& c : p.longestChain)
    if (!r.Ranged(&c, 0, kLongestChainLimit, "a longest chain")) return false;
  if (!r.Fixed(&p.finalDigest, 8, "the final digest")) return false;
  if (!r.Byte(&p.ending, "how the game ended")) return false;
  if (p.ending > kReplayCutShort) return r.Fail("how the game ended");
  if (!r.Byte(&p.flags, "how the game ended")) return false;
  // A flag bit this format does not define is refused, not ignored.
  if (p.flags & ~kReplayLastTickCut) return r.Fail("how the game ended");

  uint32_t n;
  if (!r.Count(&n, kReplayMostRounds, "the rounds")) return false;
  // The first round is required: its seed and level are how the match began.
  if (n == 0) return r.Fail("the rounds");
  // Every count is held to the bytes left, a byte or more an entry, before anything is made.
  if (n > r.Left()) return r.Fail("the rounds");
  p.rounds.resize(n);
  for (ReplayRound& round : p.rounds) {
    if (!r.Fixed(&v, 4, "a round's seed")) return false;
    round.pieceSeed = static_cast<int32_t>(static_cast<uint32_t>(v));
    if (!r.Ranged(&round.startTick, 0, kReplayLatestTick, "a round's start")) return false;
    if (!r.Ranged(&round.level, 1, kLevelLimit, "a round's level")) return false;
    for (int32_t& s : round.stage) {
      if (!r.Zigzag(&s, "a round's stage")) return false;
      if (s < -1 || s > kStageLimit) return r.Fail("a round's stage");
    }
  }

  // The clock.
  if (!r.Ranged(&p.firstTick, 0, kReplayLatestTick, "the clock")) return false;
  if (!r.Count(&n, kReplayMostClockRuns, "the clock") || n > r.Left()) return r.Fail("the clock");
  p.clock.resize(n);
  // Starts at 1 because the first tick is given by firstTick and belongs to no run.
  uint64_t ticks = 1;
  int64_t clock = p.firstTick;
  for (ReplayClockRun& run : p.clock) {
    if (!r.Count(&run.count, kReplayMostTicks, "the clock")) return false;
    if (!r.Zigzag(&run.step, "the clock")) return false;
    if (run.count == 0) return r.Fail("the clock");
    ticks += run.count;
    // A run goes one way, so its ends hold its least and its most.
    clock += static_cast<int64_t>(run.count) * run.step;
    if (ticks > kReplayMostTicks || clock < 0 || clock > kReplayLatestTick) return r.Fail("the clock");
  }
  const uint32_t tickCount = static_cast<uint32_t>(ticks);

  // The keys: changes in the order of their ticks, each one a change.
  if (!r.Count(&n, kReplayMostKeyChanges, "the keys") || n > r.Left()) return r.Fail("the keys");
  p.keys.resize(n);
  // Gaps add up in 64 bits and are tested against tickCount before the cast, so a huge gap cannot
  // wrap round to an early tick. A gap of 0 is allowed, for both sets may change in one tick.
  uint64_t tick = 0;
  uint8_t held[2] = {0, 0};
  // -1 stands for no change yet, so that a change at tick 0 is accepted.
  int64_t lastTickOf[2] = {-1, -1};
  for (ReplayKeyChange& k : p.keys) {
    uint32_t gap;
    if (!r.Varint(&gap, "the keys") || !r.Byte(&b, "the keys")) return false;
    tick += gap;
    if (tick >= tickCount) return r.Fail("the keys");
    k.tick = static_cast<uint32_t>(tick);
    k.set = b >> 4;
    k.keys = b & 15;
    // Refuses an unknown set, a change to what is already held, and a second change of one set
    // within a tick. Both sets begin with nothing held, so a set's first change must press
    // something.
    if (k.set > 1 || k.keys == held[k.set] || lastTickOf[k.set] == static_cast<int64_t>(tick)) return r.Fail("the keys");
    held[k.set] = k.keys;
    lastTickOf[k.set] = static_cast<int64_t>(tick);
  }

  // The ends of rounds: as many began a round as there are rounds after the first, and
  // one that ended the game comes last, at the last tick.
  if (!r.Count(&n, 2 * kReplayMostRounds, "the rounds' ends") || n > r.Left()) return r.Fail("the rounds' ends");
  p.breaks.resize(n);
  tick = 0;
  uint32_t roundsBegun = 0;
  for (size_t i = 0; i < p.breaks.size(); i++) {
    ReplayBreak& e = p.breaks[i];
    uint32_t gap;
    if (!r.Varint(&gap, "a round's end") || !r.Byte(&b, "a round's end") || !r.Byte(&e.outcome, "a round's end"))
      return false;
    tick += gap;
    if (tick >= tickCount) return r.Fail("a round's end");
    e.tick = static_cast<uint32_t>(tick);
    e.what = b >> 4;
    e.board = b & 15;
    if (e.what > kReplayRoundLost || e.board > 1 || e.outcome > kReplayGameOver) return r.Fail("a round's end");
    if (e.what == kReplayRoundWon && e.outcome != kReplayNextRound && e.outcome != kReplayGameOver)
      return r.Fail("a round's end");
    if (e.what == kReplayRoundWon && p.kind == kReplayOneBoard) return r.Fail("a round's end");
    if (e.what == kReplayRoundLost && e.outcome == kReplayNextRound) return r.Fail("a round's end");
    if (e.outcome == kReplayContinued && p.kind != kReplayOnePlayer) return r.Fail("a round's end");
    // A game over must be the last entry and fall on the last tick: with 100 ticks, on tick 99.
    if (e.outcome == kReplayGameOver && (i + 1 != p.breaks.size() || e.tick + 1 != tickCount))
      return r.Fail("a round's end");
    if (e.outcome == kReplayNextRound || e.outcome == kReplayContinued) roundsBegun++;
    int32_t wait;
    if (!r.Zigzag(&wait, "a round's end")) return false;
    e.resumeTick = wait;  // made absolute below, once the clock of its tick is known
  }
  // The first round begins without an end before it, so three rounds need two ends that began one.
  if (roundsBegun + 1 != p.rounds.size()) return r.Fail("the rounds");

  // Each end's clock: the reading of its tick, and then the screen's wait.
  ReplayTicks walk(p);
  for (ReplayBreak& e : p.breaks) {
    // The ends are in tick order, so one walk serves them all, and ends that share a tick leave it
    // where it is. Each e.tick is below tickCount, so the loop stops before the walk runs out,
    // with NextClock at the reading of e.tick.
    while (walk.Next() < e.tick) {
      int32_t c;
      uint8_t k[2];
      walk.Take(&c, k);
    }
    // A reading of 500 and a stored wait of 120 give a resumeTick of 620. The sum is made in 64
    // bits and checked before it is narrowed.
    const int64_t resume = static_cast<int64_t>(walk.NextClock()) + e.resumeTick;
    if (resume < 0 || resume > kReplayLatestTick) return r.Fail("a round's end");
    e.resumeTick = static_cast<int32_t>(resume);
  }
  return true;
}

}  // namespace

uint32_t ReplayCrc32(const unsigned char* bytes, size_t size) { return Crc32(bytes, size); }

// One for the first tick and the rest from the runs: runs of 3 and 4 make 8 ticks. A sum too large
// for 32 bits is held at UINT32_MAX and does not wrap.
uint32_t Replay::TickCount() const {
  uint64_t n = 1;
  for (const ReplayClockRun& run : clock) n += run.count;
  return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n);
}

bool operator==(const ReplayRound& a, const ReplayRound& b) {
  return a.pieceSeed == b.pieceSeed && a.startTick == b.startTick && a.level == b.level && a.stage[0] == b.stage[0] &&
         a.stage[1] == b.stage[1];
}
bool operator==(const ReplayKeyChange& a, const ReplayKeyChange& b) {
  return a.tick == b.tick && a.set == b.set && a.keys == b.keys;
}
bool operator==(const ReplayBreak& a, const ReplayBreak& b) {
  return a.tick == b.tick && a.what == b.what && a.board == b.board && a.outcome == b.outcome &&
         a.resumeTick == b.resumeTick;
}
bool operator==(const ReplayClockRun& a, const ReplayClockRun& b) { return a.count == b.count && a.step == b.step; }
// Compares field by field, so a field added to Replay has to be added here too, or a difference in
// it goes unseen.
bool operator==(const Replay& a, const Replay& b) {
  return a.gameVersion == b.gameVersion && a.format == b.format && a.kind == b.kind && a.control[0] == b.control[0] &&
         a.control[1] == b.control[1] && a.difficulty[0] == b.difficulty[0] && a.difficulty[1] == b.difficulty[1] &&
         a.rulesSeed == b.rulesSeed && a.date == b.date && a.names[0] == b.names[0] && a.names[1] == b.names[1] &&
         a.finalScore[0] == b.finalScore[0] && a.finalScore[1] == b.finalScore[1] &&
         a.longestChain[0] == b.longestChain[0] && a.longestChain[1] == b.longestChain[1] &&
         a.finalDigest == b.finalDigest && a.ending == b.ending && a.flags == b.flags && a.rounds == b.rounds &&
         a.firstTick == b.firstTick && a.clock == b.clock && a.keys == b.keys && a.breaks == b.breaks;
}

// Writes the values as they are given, without the range checks ReadBody makes. Keys and breaks
// must be in the order of their ticks, because the gaps are unsigned differences and would wrap if
// a tick went back.
std::string EncodeReplay(const Replay& p) {
  Writer w;
  w.out.append(kMagic, sizeof kMagic);
  w.Byte(static_cast<uint8_t>(kReplayFormat));
  w.Text(p.gameVersion, kReplayVersionLimit);
  w.Byte(p.kind);
  w.Byte(static_cast<uint8_t>(p.control[0]));
  w.Byte(static_cast<uint8_t>(p.control[1]));
  w.Varint(static_cast<uint32_t>(p.difficulty[0]));
  w.Varint(static_cast<uint32_t>(p.difficulty[1]));
  w.Fixed(p.rulesSeed, 4);
  w.Fixed(static_cast<uint64_t>(p.date), 8);
  w.Text(p.names[0], kReplayNameLimit);
  w.Text(p.names[1], kReplayNameLimit);
  w.Varint(static_cast<uint32_t>(p.finalScore[0]));
  w.Varint(static_cast<uint32_t>(p.finalScore[1]));
  w.Varint(static_cast<uint32_t>(p.longestChain[0]));
  w.Varint(static_cast<uint32_t>(p.longestChain[1]));
  w.Fixed(p.finalDigest, 8);
  w.Byte(p.ending);
  w.Byte(p.flags);

  w.Varint(static_cast<uint32_t>(p.rounds.size()));
  for (const ReplayRound& round : p.rounds) {
    w.Fixed(static_cast<uint32_t>(round.pieceSeed), 4);
    w.Varint(static_cast<uint32_t>(round.startTick));
    w.Varint(static_cast<uint32_t>(round.level));
    w.Zigzag(round.stage[0]);
    w.Zigzag(round.stage[1]);
  }

  w.Varint(static_cast<uint32_t>(p.firstTick));
  w.Varint(static_cast<uint32_t>(p.clock.size()));
  for (const ReplayClockRun& run : p.clock) {
    w.Varint(run.count);
    w.Zigzag(run.step);
  }

  w.Varint(static_cast<uint32_t>(p.keys.size()));
  uint32_t tick = 0;
  for (const ReplayKeyChange& k : p.keys) {
    w.Varint(k.tick - tick);
    // The set goes in the high half and the slots in the low: set 1 holding slots 0 and 2 is 0x15.
    w.Byte(static_cast<uint8_t>(k.set << 4 | (k.keys & 15)));
    tick = k.tick;
  }

  w.Varint(static_cast<uint32_t>(p.breaks.size()));
  // The breaks count their gaps from tick 0 again, apart from the keys.
  tick = 0;
  ReplayTicks walk(p);
  for (const ReplayBreak& e : p.breaks) {
    w.Varint(e.tick - tick);
    w.Byte(static_cast<uint8_t>(e.what << 4 | e.board));
    w.Byte(e.outcome);
    // Brings the walk to the tick of this end, so that NextClock gives the reading its wait is
    // measured from. Done stops it if the end names a tick past the last.
    while (!walk.Done() && walk.Next() < e.tick) {
      int32_t c;
      uint8_t k[2];
      walk.Take(&c, k);
    }
    w.Zigzag(static_cast<int32_t>(static_cast<int64_t>(e.resumeTick) - walk.NextClock()));
    tick = e.tick;
  }

  // Taken over everything so far, the magic included, before its own four bytes are added.
  const uint32_t crc = ReplayCrc32(reinterpret_cast<const unsigned char*>(w.out.data()), w.out.size());
  w.Fixed(crc, 4);
  return w.out;
}

// The order of the checks decides the answer: size, magic and version come first, then the CRC,
// the format, the body, and last whether the version is this one. A damaged file is thus reported
// as damaged even if its format byte is a newer one.
ReplayReading DecodeReplay(const unsigned char* bytes, size_t size, Replay* out, std::string* why) {
  *out = Replay{};
  out->gameVersion.clear();
  const std::string notOurs = "This file is not a Quarvel replay.";
  if (size > kReplayFileLimit) {
    *why = "This file is far larger than any Quarvel replay, so it was not read.";
    return kReplayDamaged;
  }
  // Room for the magic, the format byte and the version's length byte, so the read of the format
  // below cannot fail.
  if (size < sizeof kMagic + 2 || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
    *why = notOurs;
    return kReplayDamaged;
  }
  Reader r{bytes + sizeof kMagic, bytes + size};
  uint8_t format;
  r.Byte(&format, "the format");
  std::string version;
  if (format == 0 || !r.Text(&version, kReplayVersionLimit, true, "the version") || version.empty()) {
    *why = notOurs;
    return kReplayDamaged;
  }
  // Set before the later checks, so that the caller still learns which version made a file that is
  // refused further on.
  out->format = format;
  out->gameVersion = version;
  char line[200];
  std::snprintf(line, sizeof line, "This replay was recorded by Quarvel %s and cannot be played by this version (%s).",
                version.c_str(), kQuarvelVersion);
  // Every format ends in the CRC-32 of all before it.
  if (r.Left() < 4) {
    *why = "This replay file is cut short and cannot be played.";
    return kReplayDamaged;
  }
  uint64_t stated = 0;
  // A reader of its own for the last four bytes leaves r standing at the body. The test of
  // r.Left() above means these bytes do not overlap the version.
  Reader tail{bytes + size - 4, bytes + size};
  tail.Fixed(&stated, 4, "the check");
  if (ReplayCrc32(bytes, size - 4) != static_cast<uint32_t>(stated)) {
    *why = "This replay file is damaged (it is not as it was written) and cannot be played.";
    return kReplayDamaged;
  }
  // Stops before the body, since the layout after the version may differ in a newer format.
  if (format > kReplayFormat) {
    *why = line;
    return kReplayNewerFormat;
  }
  // Takes the CRC out of the body's reach, so that bytes still left after ReadBody mean the file
  // holds more than it should.
  r.end = bytes + size - 4;
  if (!ReadBody(r, out) || r.Left() != 0) {
    std::snprintf(line, sizeof line, "This replay file is damaged (%s) and cannot be played.",
                  r.broken ? r.broken : "bytes after its end");
    *why = line;
    // ReadBody may have stored some fields before it failed. They are wiped, and the version and
    // format are put back.
    const std::string keptVersion = out->gameVersion;
    *out = Replay{};
    out->gameVersion = keptVersion;
    out->format = format;
    return kReplayDamaged;
  }
  // Comes after the body has been read, so `out` is complete when the answer is
  // kReplayOtherVersion.
  if (version != kQuarvelVersion) {
    *why = line;
    return kReplayOtherVersion;
  }
  why->clear();
  return kReplayPlayable;
}

bool SaveReplay(const char* path, const Replay& replay, std::string* why) {
  return ReplaceFile(path, EncodeReplay(replay), why);
}

ReplayReading LoadReplay(const char* path, Replay* out, std::string* why) {
  FileBytes file;
  // One byte more than the limit is asked for, so a file of just 4 MiB can be told from one that
  // is larger.
  const FileReading how = ReadBoundedFile(path, kReplayFileLimit + 1, &file);
  if (how == kFileAbsent) {
    *why = std::string("There is no replay file at ") + path + ".";
    return kReplayUnreadable;
  }
  if (how == kFileNotRegular) {
    *why = std::string(path) + " is not a file.";
    return kReplayUnreadable;
  }
  if (how != kFileRead) {
    *why = std::string("The replay file ") + path + " could not be read: " + std::strerror(file.error) + ".";
    return kReplayUnreadable;
  }
  if (file.cutShort || file.bytes.size() > kReplayFileLimit) {
    *why = "This file is far larger than any Quarvel replay, so it was not read.";
    return kReplayDamaged;
  }
  return DecodeReplay(file.bytes.data(), file.bytes.size(), out, why);
}

// Keeps a pointer to the replay, which must outlive the walk with its clock and keys unchanged.
// The tick count is worked out once, here. clock_ holds the reading of the tick to come, which is
// why NextClock can answer before Take.
ReplayTicks::ReplayTicks(const Replay& replay)
    : replay_(&replay), count_(replay.TickCount()), clock_(replay.firstTick) {}

// Hands out the current tick and then moves the clock on to the next. With firstTick 10 and runs
// of 2 ticks at step 1 and 1 tick at step 5, the readings are 10, 11, 12, 17. Callers keep to
// ticks below the count.
void ReplayTicks::Take(int32_t* clock, uint8_t keys[2]) {
  *clock = clock_;
  const std::vector<ReplayKeyChange>& changes = replay_->keys;
  // Keys stay held until a change replaces them, so held_ carries over from tick to tick. A change
  // that names an earlier tick is passed over without effect.
  while (key_ < changes.size() && changes[key_].tick <= next_) {
    if (changes[key_].tick == next_ && changes[key_].set < 2) held_[changes[key_].set] = changes[key_].keys;
    key_++;
  }
  keys[0] = held_[0];
  keys[1] = held_[1];
  next_++;
  // After the last tick there is no step to take, and clock_ keeps the last reading.
  if (next_ >= count_) return;
  const std::vector<ReplayClockRun>& runs = replay_->clock;
  // inRun_ counts the steps used of the current run. A loop and not a single test, so that runs
  // with a count of 0 are passed over.
  while (run_ < runs.size() && inRun_ >= runs[run_].count) {
    run_++;
    inRun_ = 0;
  }
  if (run_ < runs.size()) {
    clock_ += runs[run_].step;
    inRun_++;
  }
}
