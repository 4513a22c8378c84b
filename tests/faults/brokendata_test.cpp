// A data folder with one file missing, empty or cut in half, for every file in
// turn: the game either stops with its fatal-error text naming what is wrong and
// a non-zero status, or plays on without it; it never crashes.
//
// Each case runs in a child process that starts the game from the broken folder,
// loads every resource, sets up the stage the file belongs to (or plays the song)
// and plays a round for a few seconds.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/main.h"
#include <zlib.h>
#include "audio/fmodmusic.h"
#include "board/state.h"
#include "flow/level.h"
#include "flow/pictures.h"
#include "flow/refresh.h"
#include "foundation/files.h"
#include "foundation/run.h"
#include "platform/Splash.h"
#include "support/testsupport.h"
#include "video/gworld.h"

namespace {

const char kFatalText[] = "Sorry, a critical error has occurred. Please report the following error message:";

enum Damage { kMissing, kEmpty, kTruncated };
const char* const kDamageNames[] = {"missing", "empty", "truncated"};

struct Case {
  std::string file;
  Damage damage;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string GeneratedData() {
  const char* data = std::getenv("QUARVEL_TEST_DATA");
  std::string d = data ? data : "";
  if (!d.empty() && d.back() != '/') d += '/';
  return d;
}

std::vector<std::string> DataFiles() {
  std::vector<std::string> files;
  const std::string dir = GeneratedData();
  DIR* d = opendir(dir.c_str());
  if (!d) return files;
  while (dirent* e = readdir(d)) {
    struct stat st;
    const std::string name = e->d_name;
    if (name[0] == '.' || stat((dir + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (name == "Splash.bmp") continue;  // shown by the start-up before the game, tested end to end
    files.push_back(name);
  }
  closedir(d);
  std::sort(files.begin(), files.end());
  return files;
}

int NumberIn(const std::string& file) {
  const size_t u = file.find('_');
  return u == std::string::npos ? -1 : std::atoi(file.c_str() + u + 1);
}

// The level whose character stands on `stage`, or 1.
int LevelOfStage(int stage) {
  for (int l = 1; l <= 12; l++)
    if (characterTable[l].picture == stage) return l;
  return 1;
}

// The child: the game from the broken folder, as far as it gets.
[[noreturn]] void PlayFrom(const std::string& folder, const std::string& file) {
  alarm(120);  // a case that hangs ends as a failure, not as a test that never ends
  StartHeadlessSDL();
  std::atexit(SDL_Quit);  // as the game does: the audio thread stops before the process ends
  QuarvelResources = folder;
  OpenHeadlessScreen();
  InstallWindowIcon();  // as the game does when it opens its screen
  RetrieveResources();
  const int number = NumberIn(file);
  int playLevel = 1;
  if (file.rfind("mod_", 0) == 0) {
    ChooseMusic((short)(number - 128));
  } else if (file.rfind("PICT_", 0) == 0) {
    int stage = -1;
    if (number >= 1000 && number < 2400) stage = (number - 1000) / 100;
    if (number >= 5000 && number < 5200) stage = number % 100;
    if (stage >= 0) {
      PrepareStageGraphics(stage);
      playLevel = LevelOfStage(stage);
    }
    // A picture of a screen not played here (the menu, the title, an ending page, the
    // dialog's logo, the difficulty choice's boards) is loaded as that screen loads it.
    if (number != picIcon && number != picIconMask)
      if (SDL_Surface* picture = LoadPICTAsSurface(number, 0)) SDL_FreeSurface(picture);
  }
  InitGame(kAIControl, kAIControl);
  level = playLevel;
  BeginRound(true);
  showStartMenu = false;
  for (int t = 0; t < 600 && !finished && !showStartMenu; t++) {
    RunOneFrame();
    AdvanceTicks(1);
  }
  RefreshAll();
  std::fflush(stdout);
  std::exit(0);
}

struct Outcome {
  std::string what;  // "plays on", "fatal: <message>" or "CRASH: ..."
  bool crashed;
};

Outcome Classify(int status, const std::string& err) {
  const bool sanitizer = err.find("Sanitizer") != std::string::npos || err.find("runtime error") != std::string::npos;
  if (WIFSIGNALED(status)) return {"CRASH: signal " + std::to_string(WTERMSIG(status)) + "\n" + err, true};
  if (sanitizer) return {"CRASH: sanitizer\n" + err, true};
  if (WEXITSTATUS(status) == 0) return {"plays on", false};
  const size_t at = err.find(kFatalText);
  if (at == std::string::npos)
    return {"CRASH: status " + std::to_string(WEXITSTATUS(status)) + " without the fatal text\n" + err, true};
  // The message, with the lines that go on from its first (indented, as a file's
  // name and what is wrong with it are), joined by spaces.
  std::istringstream lines(err.substr(at + sizeof kFatalText - 1));
  std::string message, line;
  while (std::getline(lines, line)) {
    const bool goesOn = line.rfind("    ", 0) == 0;
    if (!message.empty() && !goesOn) break;
    line.erase(0, line.find_first_not_of(' '));
    if (line.empty()) continue;
    message += (message.empty() ? "" : " ") + line;
  }
  return {"fatal: " + message, false};
}

// A gray PNG of any size, all but its first row black, compressed row by row: a
// few kilobytes can hold a picture of hundreds of megabytes.
void WritePng(const std::string& path, int w, int h) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [](std::string& to, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) to.push_back((char)((v >> shift) & 0xFF));
  };
  auto chunk = [&](const char* type, const std::string& data) {
    std::string whole;
    u32(whole, (uint32_t)data.size());
    whole += type;
    whole += data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(whole.data() + 4), (uInt)(whole.size() - 4));
    u32(whole, (uint32_t)crc);
    out.write(whole.data(), (std::streamsize)whole.size());
  };
  out.write("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  u32(header, (uint32_t)w);
  u32(header, (uint32_t)h);
  header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit gray, no interlace
  chunk("IHDR", header);
  z_stream z = {};
  deflateInit(&z, 9);
  std::vector<unsigned char> row((size_t)w + 1, 0), packed(1 << 16);
  std::string data;
  for (int y = 0; y < h; y++) {
    std::fill(row.begin() + 1, row.end(), y == 0 ? 200 : 0);
    z.next_in = row.data();
    z.avail_in = (uInt)row.size();
    const int flush = y == h - 1 ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = packed.data();
      z.avail_out = (uInt)packed.size();
      deflate(&z, flush);
      data.append(reinterpret_cast<char*>(packed.data()), packed.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  chunk("IDAT", data);
  chunk("IEND", "");
}

// A WAV file whose format block says what it is told to.
void WriteWave(const std::string& path, int format, int channels, int rate, int bits, uint32_t statedBytes,
               uint32_t realBytes) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + statedBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16((uint16_t)format);
  u16((uint16_t)channels);
  u32((uint32_t)rate);
  u32((uint32_t)(rate * channels * bits / 8));
  u16((uint16_t)(channels * bits / 8));
  u16((uint16_t)bits);
  out.write("data", 4);
  u32(statedBytes);
  const std::vector<char> frames(realBytes, 0x11);
  out.write(frames.data(), (std::streamsize)frames.size());
}

class BrokenData : public ::testing::Test {
 protected:
  std::string root;
  void SetUp() override {
    char dir[] = "/tmp/quarvel-broken-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root = std::string(dir) + "/";
  }

  std::string ErrorFile(size_t i) const { return root + std::to_string(i) + ".err"; }

  // Plays each case in a child process of its own, several at a time: `folder(i)`
  // makes the case's data folder, `file(i)` names the file it is about.
  template <class Folder, class File>
  std::vector<Outcome> RunCases(size_t count, Folder folder, File file) {
    const int parallel = std::max(2, std::min(12, (int)sysconf(_SC_NPROCESSORS_ONLN) / 2));
    std::vector<Outcome> outcomes(count);
    std::map<pid_t, size_t> running;
    size_t next = 0;
    auto reap = [&]() {
      int status = 0;
      const pid_t pid = wait(&status);
      if (pid <= 0) return;
      const size_t i = running[pid];
      running.erase(pid);
      outcomes[i] = Classify(status, ReadFile(ErrorFile(i)));
    };
    while (next < count || !running.empty()) {
      if (next < count && (int)running.size() < parallel) {
        const size_t i = next++;
        const std::string where = folder(i);
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) {
          ADD_FAILURE() << "cannot fork";
          break;
        }
        if (pid == 0) {
          if (!freopen(ErrorFile(i).c_str(), "w", stderr)) std::_Exit(99);
          if (!freopen("/dev/null", "w", stdout)) std::_Exit(99);
          PlayFrom(where, file(i));
        }
        running[pid] = i;
      } else {
        reap();
      }
    }
    return outcomes;
  }

  // A private folder of links to the generated data with `c` applied.
  std::string MakeFolder(const Case& c, int index, const std::vector<std::string>& files) {
    const std::string folder = root + std::to_string(index) + "/";
    mkdir(folder.c_str(), 0755);
    const std::string data = GeneratedData();
    for (const std::string& f : files) {
      if (f != c.file) {
        if (symlink((data + f).c_str(), (folder + f).c_str()) != 0) ADD_FAILURE() << "cannot link " << f;
        continue;
      }
      if (c.damage == kMissing) continue;
      const std::string bytes = ReadFile(data + f);
      std::ofstream out(folder + f, std::ios::binary);
      if (c.damage == kTruncated) out.write(bytes.data(), (std::streamsize)(bytes.size() / 2));
    }
    return folder;
  }
};

TEST_F(BrokenData, EveryFileMissingEmptyOrCutEndsCleanly) {
  const std::vector<std::string> files = DataFiles();
  ASSERT_GT(files.size(), 100u) << "no generated data in " << GeneratedData();
  std::vector<Case> cases;
  for (const std::string& f : files)
    for (Damage d : {kMissing, kEmpty, kTruncated}) cases.push_back({f, d});

  const std::vector<Outcome> outcomes = RunCases(cases.size(), [&](size_t i) { return MakeFolder(cases[i], (int)i, files); },
                                                 [&](size_t i) { return cases[i].file; });

  std::map<std::string, int> tally;  // outcome by kind of file and damage
  int fatal = 0, playsOn = 0;
  for (size_t i = 0; i < cases.size(); i++) {
    const Case& c = cases[i];
    const Outcome& o = outcomes[i];
    const std::string where = c.file + " " + kDamageNames[c.damage];
    EXPECT_FALSE(o.crashed) << where << ": " << o.what;
    if (o.crashed) continue;
    const bool isFatal = o.what.rfind("fatal: ", 0) == 0;
    (isFatal ? fatal : playsOn)++;
    const int number = NumberIn(c.file);
    const bool font = c.file.rfind("PICT_", 0) == 0 && number >= 250 && number <= 260;
    const bool effect = c.file.rfind("snd_", 0) == 0;
    const bool song = c.file.rfind("mod_", 0) == 0;
    if (isFatal) {
      // The message says what is wrong: the picture's number or the kind of file.
      const bool named = o.what.find(std::to_string(number)) != std::string::npos ||
                         (font && o.what.find("LoadFont: files are missing or corrupt") != std::string::npos) ||
                         (effect && o.what.find("InitSound: files are missing") != std::string::npos);
      EXPECT_TRUE(named) << where << " ends with a message that does not name it: " << o.what;
    }
    if ((font || effect) && c.damage != kTruncated) EXPECT_TRUE(isFatal) << where << " should stop the game";
    // A picture or font that is there but cannot be read whole stops the game and
    // names its file; only the icons leave a window without one.
    const bool icon = c.file.rfind("Icon_", 0) == 0 || number == picIcon || number == picIconMask;
    if (c.file.rfind("PICT_", 0) == 0 && !icon && c.damage != kMissing) {
      EXPECT_TRUE(isFatal) << where << " should stop the game";
      EXPECT_NE(o.what.find(c.file), std::string::npos) << where << " ends with a message that does not name it: " << o.what;
    }
    if (song) EXPECT_FALSE(isFatal) << where << " should leave silence: " << o.what;
    if (isFatal && !font && !effect) std::printf("  %s %s: %s\n", c.file.c_str(), kDamageNames[c.damage], o.what.c_str());
    const std::string kind = font ? "font" : effect ? "effect" : song ? "song" : "picture";
    tally[kind + " " + kDamageNames[c.damage] + ": " + (isFatal ? "fatal error" : "plays on")]++;
  }
  std::printf("broken data: %zu cases, %d fatal errors with the message, %d played on, no crash\n", cases.size(),
              fatal, playsOn);
  for (const auto& t : tally) std::printf("  %-40s %d\n", t.first.c_str(), t.second);
  std::string cleanup = "rm -rf '" + root + "'";
  if (std::system(cleanup.c_str()) != 0) ADD_FAILURE() << "cannot remove " << root;
}

// The offset of the first byte of the first chunk named `type` in a PNG file's
// bytes, or 0 when there is none.
size_t ChunkData(const std::string& png, const char* type) {
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = (uint32_t)(unsigned char)png[at] << 24 | (uint32_t)(unsigned char)png[at + 1] << 16 |
                            (uint32_t)(unsigned char)png[at + 2] << 8 | (unsigned char)png[at + 3];
    if (png.compare(at + 4, 4, type) == 0) return at + 8;
    at += 12 + length;
  }
  return 0;
}

// A picture or a font cut short or with one byte changed, in its header or in its
// pixels, stops the game as it loads it, with the fatal-error text, the file's
// path and what is wrong with it; the damage never reaches the screen.
TEST_F(BrokenData, DamagedPicturesAndFontsStopTheGameNamingTheFile) {
  struct Damaged {
    std::string file, what;
    std::function<void(std::string&)> damage;
    std::string said;  // what the message says is wrong
  };
  auto cutHalf = [](std::string& b) { b.resize(b.size() / 2); };
  auto cutEnd = [](std::string& b) { b.resize(b.size() - 12); };  // the end chunk gone
  auto flipHeader = [](std::string& b) { b[ChunkData(b, "IHDR") + 2] ^= 0x01; };
  auto flipData = [](std::string& b) { b[ChunkData(b, "IDAT") + 100] ^= 0x10; };
  const std::string cut = "the file ends inside its IDAT chunk", noEnd = "before its end chunk (IEND)",
                    header = "its IHDR chunk is damaged", data = "its IDAT chunk is damaged";
  std::vector<Damaged> cases;
  const struct {
    const char* file;
    const char* kind;
  } kFiles[] = {{"PICT_302.png", "the start menu"},     {"PICT_200.png", "the candy sheet"},
                {"PICT_201.png", "the candy masks"},    {"PICT_1101.png", "a stage's board"},
                {"PICT_5003.png", "an opponent"},       {"PICT_250.png", "the menu font"},
                {"PICT_253.png", "the balloon font"}};
  for (const auto& f : kFiles) {
    cases.push_back({f.file, std::string(f.kind) + " cut in half", cutHalf, cut});
    cases.push_back({f.file, std::string(f.kind) + " without its end", cutEnd, noEnd});
    cases.push_back({f.file, std::string(f.kind) + " with a byte of its header changed", flipHeader, header});
    cases.push_back({f.file, std::string(f.kind) + " with a byte of its pixels changed", flipData, data});
  }
  const std::vector<std::string> files = DataFiles();
  ASSERT_GT(files.size(), 100u) << "no generated data in " << GeneratedData();
  std::vector<std::string> folders(cases.size());
  const std::vector<Outcome> outcomes = RunCases(
      cases.size(),
      [&](size_t i) {
        folders[i] = MakeFolder({cases[i].file, kMissing}, (int)i, files);
        std::string bytes = ReadFile(GeneratedData() + cases[i].file);
        cases[i].damage(bytes);
        std::ofstream(folders[i] + cases[i].file, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
        return folders[i];
      },
      [&](size_t i) { return cases[i].file; });
  for (size_t i = 0; i < cases.size(); i++) {
    const Damaged& c = cases[i];
    const Outcome& o = outcomes[i];
    const std::string where = c.file + ", " + c.what;
    EXPECT_FALSE(o.crashed) << where << ": " << o.what;
    if (o.crashed) continue;
    EXPECT_EQ(o.what.rfind("fatal: ", 0), 0u) << where << " played on: " << ReadFile(ErrorFile(i));
    EXPECT_NE(o.what.find(folders[i] + c.file), std::string::npos) << where << " is not named: " << o.what;
    EXPECT_NE(o.what.find(c.said), std::string::npos) << where << ": " << o.what;
    if (NumberIn(c.file) >= 250 && NumberIn(c.file) <= 260)
      EXPECT_NE(o.what.find("LoadFont: files are missing or corrupt"), std::string::npos) << where << ": " << o.what;
  }
  std::string cleanup = "rm -rf '" + root + "'";
  if (std::system(cleanup.c_str()) != 0) ADD_FAILURE() << "cannot remove " << root;
}

// Files made to hurt rather than damaged: pictures far larger than the game draws,
// an icon whose mask does not fit it, pipes where files should be, effects that
// lie about their format. None may crash or hang the game, and each is either
// refused with a message that names it or played on with a word about it.
TEST_F(BrokenData, HostileFilesAreRefusedWithAMessage) {
  enum Expect { kPlaysOnSaying, kStopsNamingIt, kPlaysOnOrNamesIt };
  struct Hostile {
    std::string file, what;
    std::function<void(const std::string&)> make;
    Expect expect;
    std::string said;  // what standard error or the message must hold
  };
  auto fifo = [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); };
  auto png = [](int w, int h) { return [w, h](const std::string& path) { WritePng(path, w, h); }; };
  auto wave = [](int format, int channels, int rate, int bits, uint32_t stated, uint32_t real) {
    return [=](const std::string& path) { WriteWave(path, format, channels, rate, bits, stated, real); };
  };
  const std::vector<Hostile> cases = {
      {"PICT_10000.png", "an icon of 4000 x 3000 over its 32 x 32 mask", png(4000, 3000), kPlaysOnSaying, "icon"},
      {"PICT_10000.png", "an icon of 48 x 48 over its 32 x 32 mask", png(48, 48), kPlaysOnSaying, "icon"},
      {"PICT_10001.png", "a mask of 16 x 16 under the 32 x 32 icon", png(16, 16), kPlaysOnSaying, "icon"},
      {"PICT_1001.png", "a backdrop of 8000 x 8000", png(8000, 8000), kStopsNamingIt, "1001"},
      {"PICT_200.png", "a pipe as the candy sheet", fifo, kStopsNamingIt, "200"},
      {"PICT_251.png", "a pipe as a font", fifo, kStopsNamingIt, "LoadFont"},
      {"mod_128", "a pipe as the menu song", fifo, kPlaysOnSaying, "mod_128"},
      {"snd_128.wav", "a pipe as an effect", fifo, kStopsNamingIt, "InitSound"},
      {"snd_129.wav", "an effect of no channels", wave(1, 0, 22050, 16, 4000, 4000), kPlaysOnOrNamesIt, "snd_129"},
      {"snd_130.wav", "an effect at rate 0", wave(1, 1, 0, 16, 4000, 4000), kPlaysOnOrNamesIt, "snd_130"},
      {"snd_131.wav", "an effect of 64-bit floats", wave(3, 1, 22050, 64, 4000, 4000), kPlaysOnOrNamesIt, "snd_131"},
      {"snd_132.wav", "an effect in ADPCM of garbage", wave(2, 1, 22050, 4, 4000, 4000), kPlaysOnOrNamesIt, "snd_132"},
      {"snd_133.wav", "an effect that claims 100 times its length", wave(1, 1, 22050, 16, 400000, 4000),
       kPlaysOnOrNamesIt, "snd_133"},
  };
  const std::vector<std::string> files = DataFiles();
  ASSERT_GT(files.size(), 100u) << "no generated data in " << GeneratedData();
  const std::vector<Outcome> outcomes = RunCases(
      cases.size(),
      [&](size_t i) {
        const std::string folder = MakeFolder({cases[i].file, kMissing}, (int)i, files);
        cases[i].make(folder + cases[i].file);
        return folder;
      },
      [&](size_t i) { return cases[i].file; });
  for (size_t i = 0; i < cases.size(); i++) {
    const Hostile& c = cases[i];
    const Outcome& o = outcomes[i];
    const std::string err = ReadFile(ErrorFile(i));
    const std::string where = c.file + " as " + c.what;
    EXPECT_FALSE(o.crashed) << where << ": " << o.what;
    if (o.crashed) continue;
    const bool fatal = o.what.rfind("fatal: ", 0) == 0;
    switch (c.expect) {
      case kPlaysOnSaying:
        EXPECT_FALSE(fatal) << where << ": " << o.what;
        EXPECT_NE(err.find(c.said), std::string::npos) << where << " played on without a word:\n" << err;
        break;
      case kStopsNamingIt:
        EXPECT_TRUE(fatal) << where << " was taken";
        EXPECT_NE(o.what.find(c.said), std::string::npos) << where << ": " << o.what;
        break;
      case kPlaysOnOrNamesIt:
        if (fatal) {
          EXPECT_NE(o.what.find(c.said), std::string::npos) << where << " is there, but: " << o.what;
          EXPECT_EQ(o.what.find("missing"), std::string::npos) << where << " is there, but: " << o.what;
        }
        break;
    }
    std::printf("  %s: %s\n", where.c_str(), o.what.c_str());
  }
  std::string cleanup = "rm -rf '" + root + "'";
  if (std::system(cleanup.c_str()) != 0) ADD_FAILURE() << "cannot remove " << root;
}

// The splash's size is read from its header before anything is decoded: a small
// file that claims a picture of gigabytes is refused, and the refusal is said.
TEST_F(BrokenData, ASplashThatClaimsAHugeSizeIsRefusedFromItsHeader) {
  for (const int side : {30000, 16000}) {
    const std::string path = root + "Splash_" + std::to_string(side) + ".bmp";
    {
      std::ofstream out(path, std::ios::binary);
      auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
      auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
      out.write("BM", 2);
      u32(54 + 3u * side * side);
      u32(0);
      u32(54);
      u32(40);
      u32((uint32_t)side);
      u32((uint32_t)side);
      u16(1);
      u16(24);
      for (int k = 0; k < 6; k++) u32(0);
      out.write(std::string(1024 - 54, '\x7f').data(), 1024 - 54);
    }
    CSplash splash;
    std::fflush(stderr);
    const std::string err = root + "splash.err";
    const int saved = dup(2);
    const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    close(fd);
    splash.SetBitmap(path.c_str());
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    EXPECT_EQ(splash.Width(), 0) << side;
    EXPECT_NE(ReadFile(err).find(path), std::string::npos) << side << ": refused without a word";
  }
}

}  // namespace
