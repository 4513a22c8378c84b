// The Replays folder: the newest replays are kept, a replay marked to keep outlives
// any number of newer ones, and the page's list comes newest first.
#include <gtest/gtest.h>

#include <dirent.h>

#include <set>
#include <string>
#include <vector>

#include "flow/replayfolder.h"
#include "foundation/fileio.h"
#include "foundation/files.h"
#include "foundation/version.h"
#include "support/testsupport.h"

namespace {

Replay ReplayOf(int64_t date, uint8_t kind) {
  Replay r;
  r.gameVersion = kQuarvelVersion;
  r.kind = kind;
  r.control[1] = kind == kReplayOneBoard ? 2 : (kind == kReplayOnePlayer ? 1 : 0);
  r.date = date;
  r.rounds = {{7, 100, 1, {0, 0}}};
  r.firstTick = 100;
  r.clock = {{59, 1}};
  r.keys = {{3, 0, 1}, {9, 0, 0}};
  return r;
}

int FilesIn(const std::string& folder) {
  int n = 0;
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

// What a store written through the file hook holds, as the browser's page keeps it:
// the folder as it was when the hook was last called.
std::set<std::string> store;
void CopyTheFolderToTheStore(const char*) { store = NamesIn(ReplayFolder()); }

TEST(ReplayFolder, TheNewestAreKeptAndAMarkedOneIsNeverRemoved) {
  StartHeadlessSDL();
  PreferenceResource = ScratchFolder() + "folder-test/";
  const int64_t first = 1798675200;  // 2027-01-01, a minute between games
  std::string marked;
  for (int i = 0; i < kReplaysKept + 10; i++) {
    std::string path, why;
    ASSERT_TRUE(KeepReplay(ReplayOf(first + 60 * i, i % 2 ? kReplayOnePlayer : kReplayOneBoard), &path, &why)) << why;
    if (i == 1) {
      marked = path;
      ASSERT_TRUE(MarkReplayKept(&marked, true));
      EXPECT_TRUE(ReplayIsMarkedKept(marked));
    }
    EXPECT_LE(FilesIn(ReplayFolder()), kReplaysKept + 1);
  }
  const std::vector<ReplayEntry> list = ListReplays();
  ASSERT_EQ(list.size(), static_cast<size_t>(kReplaysKept + 1));
  for (size_t i = 0; i + 1 < list.size(); i++) EXPECT_GT(list[i].replay.date, list[i + 1].replay.date);
  EXPECT_EQ(list.front().replay.date, first + 60 * (kReplaysKept + 9));
  // The marked one, the second game of all, outlived fifty newer ones.
  EXPECT_EQ(list.back().path, marked);
  EXPECT_TRUE(list.back().kept);
  EXPECT_EQ(list.back().reading, kReplayPlayable) << list.back().why;
  EXPECT_EQ(list[list.size() - 2].replay.date, first + 60 * 10);

  // Unmarked, it is the oldest and goes with the next game.
  std::string path = marked, why;
  ASSERT_TRUE(MarkReplayKept(&path, false));
  ASSERT_TRUE(KeepReplay(ReplayOf(first + 60 * 100, kReplayOnePlayer), nullptr, &why)) << why;
  EXPECT_EQ(FilesIn(ReplayFolder()), kReplaysKept);
  EXPECT_FALSE(FileExists(path.c_str()));

  // Two games begun in the same second are both kept.
  const size_t before = ListReplays().size();
  ASSERT_TRUE(KeepReplay(ReplayOf(first + 60 * 200, kReplayTwoPlayers), nullptr, &why)) << why;
  ASSERT_TRUE(KeepReplay(ReplayOf(first + 60 * 200, kReplayTwoPlayers), nullptr, &why)) << why;
  const std::vector<ReplayEntry> after = ListReplays();
  EXPECT_EQ(after.size(), before);
  EXPECT_EQ(after[0].replay.date, after[1].replay.date);
  EXPECT_NE(after[0].path, after[1].path);
}

// A store written through from the file hook (the browser's) follows every change of
// the folder: a replay written, the oldest removed beyond the fifty, a mark put on or
// taken off.
TEST(ReplayFolder, AStoreWrittenThroughHearsOfEveryRemovalAndRename) {
  StartHeadlessSDL();
  PreferenceResource = ScratchFolder() + "folder-store-test/";
  fileReplacedHook = CopyTheFolderToTheStore;
  const int64_t first = 1798675200;
  std::string why, oldest, newest;
  for (int i = 0; i < kReplaysKept + 3; i++) {
    ASSERT_TRUE(KeepReplay(ReplayOf(first + 60 * i, kReplayOnePlayer), &newest, &why)) << why;
    if (i == 0) oldest = newest;
    EXPECT_EQ(store, NamesIn(ReplayFolder())) << "after game " << i;
  }
  EXPECT_EQ(store.size(), static_cast<size_t>(kReplaysKept));
  EXPECT_FALSE(FileExists(oldest.c_str()));

  std::string path = newest;
  ASSERT_TRUE(MarkReplayKept(&path, true));
  EXPECT_EQ(store, NamesIn(ReplayFolder())) << "after the mark";
  EXPECT_EQ(store.count(path.substr(path.rfind('/') + 1)), 1u);
  ASSERT_TRUE(MarkReplayKept(&path, false));
  EXPECT_EQ(store, NamesIn(ReplayFolder())) << "after the mark was taken off";
  EXPECT_EQ(path, newest);
  fileReplacedHook = nullptr;
}

}  // namespace
