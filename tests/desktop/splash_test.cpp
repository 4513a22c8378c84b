// The splash picture: what SetBitmap makes of the file it is given.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/files.h"
#include "platform/Splash.h"
#include "support/testsupport.h"

namespace {

// Writes the text without its terminating NUL, replacing any earlier file of that name, and
// returns the full path for SetBitmap.
std::string WriteScratch(const char* name, const char* text) {
  const std::string path = ScratchFolder() + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fputs(text, f);
    std::fclose(f);
  }
  return path;
}

}  // namespace

TEST(Splash, APictureThatCannotBeLoadedLeavesNoPictureAndIsNoFailure) {
  StartHeadlessSDL();
  const std::string picture = std::string(QuarvelResources) + "Splash.bmp";
  struct Case {
    const char* what;
    std::string file;
    bool isPicture;
  } cases[] = {
      {"the splash picture", picture, true},
      {"a file that does not exist", ScratchFolder() + "no-such-splash.bmp", false},
      {"a file that is no picture", WriteScratch("text.bmp", "not a bitmap at all"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSplash splash;
    // Whatever was shown before goes, whether or not the new file loads.
    ASSERT_TRUE(splash.SetBitmap(picture.c_str()));
    // Proves there is a picture to lose, so a zero width further down comes from the second
    // SetBitmap.
    ASSERT_GT(splash.Width(), 0);
    // True is expected even for the missing file, so only the size tells whether a picture loaded.
    EXPECT_TRUE(splash.SetBitmap(c.file.c_str()));
    EXPECT_EQ(splash.Width() > 0 && splash.Height() > 0, c.isPicture);
    // The check above would also pass with just the height at zero; this pins the width itself.
    if (!c.isPicture) EXPECT_EQ(splash.Width(), 0);
  }
  // A null name on a fresh object also counts as success and leaves the width at 0.
  CSplash none;
  EXPECT_TRUE(none.SetBitmap(nullptr));
  EXPECT_EQ(none.Width(), 0);
}
