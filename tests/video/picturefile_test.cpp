// Whether a picture file is whole: every cut of a PNG, JPEG or BMP file and every
// changed byte of a PNG is found before a decoder sees the file, and said in words
// that tell what is wrong.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/testsupport.h"
#include "video/picturefile.h"
#include "videofixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Takes the bytes from memory, so the tests can cut or alter a copy of a picture without writing
// another file.
std::string DamageOf(const Bytes& b) { return FindPictureDamage(b.data(), b.size()); }

// Binary mode keeps line-end bytes as they are; a file that cannot be opened gives an empty
// vector.
Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  return Bytes(text.begin(), text.end());
}

class PictureFiles : public ::testing::Test {
 protected:
  void SetUp() override { StartHeadlessSDL(); }

  // A small PNG written as the data generator writes pictures: a palette, a few rows.
  Bytes Png() {
    SDL_Surface* s = MakePicture8(19, 7);
    // The values vary along rows and columns and wrap in the cast: the last pixel is 18 x 13 + 6 x
    // 7 = 276, stored as 20.
    for (int y = 0; y < 7; y++)
      for (int x = 0; x < 19; x++) BytePixel(s, x, y) = static_cast<Uint8>(x * 13 + y * 7);
    const std::string path = folder.path() + "small.png";
    EXPECT_TRUE(WritePNG(path, s));
    SDL_FreeSurface(s);
    return ReadBytes(path);
  }
  Bytes Bmp() {
    SDL_Surface* s = MakePicture24(5, 3, 200, 100, 50);
    const std::string path = folder.path() + "small.bmp";
    EXPECT_EQ(SDL_SaveBMP(s, path.c_str()), 0);
    SDL_FreeSurface(s);
    return ReadBytes(path);
  }
  // Built with the fixture, so before SetUp runs; Png and Bmp use only its path.
  PictureFolder folder;
};

// A baseline JPEG's structure: its segments, coded data with a stuffed zero and a
// restart marker in it, and its end. The check reads structure, not pixels.
Bytes Jpeg() {
  Bytes b = {0xFF, 0xD8};
  // The stored length is big-endian and counts its own two bytes but not the marker: a body of 14
  // bytes stores 16 and takes 18 in the file.
  auto segment = [&](unsigned char marker, const Bytes& body) {
    b.push_back(0xFF);
    b.push_back(marker);
    b.push_back(static_cast<unsigned char>((body.size() + 2) >> 8));
    b.push_back(static_cast<unsigned char>(body.size() + 2));
    b.insert(b.end(), body.begin(), body.end());
  };
  segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
  segment(0xDB, Bytes(65, 1));
  segment(0xC0, {8, 0, 8, 0, 8, 1, 1, 0x11, 0});
  segment(0xC4, Bytes(29, 0));
  segment(0xDA, {1, 1, 0, 0, 63, 0});
  // Neither FF 00 nor FF D0 ends the coded data, so a check that stopped at the first FF would go
  // wrong here.
  for (unsigned char c : {0x12, 0x34, 0xFF, 0x00, 0x56, 0xFF, 0xD0, 0x78, 0x9A}) b.push_back(c);
  b.push_back(0xFF);
  b.push_back(0xD9);
  return b;
}

TEST_F(PictureFiles, WholeFilesPassAndWhatFollowsTheirEndIsNotTheirs) {
  for (const Bytes& whole : {Png(), Jpeg(), Bmp()}) {
    EXPECT_EQ(DamageOf(whole), "");
    Bytes longer = whole;
    // Read as another PNG chunk, these bytes would claim a length of 0x00010203, far past the end,
    // so a check that went on after IEND would report damage.
    longer.insert(longer.end(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    EXPECT_EQ(DamageOf(longer), "");
  }
}

TEST_F(PictureFiles, EveryCutIsFound) {
  const struct {
    const char* kind;
    Bytes whole;
  } kFiles[] = {{"PNG", Png()}, {"JPEG", Jpeg()}, {"BMP", Bmp()}};
  for (const auto& f : kFiles) {
    // Runs from the empty file to one byte short. For the BMP that last cut takes only padding, as
    // 5 x 3 = 15 colour bytes fill a 16-byte row, and it must still count.
    for (size_t length = 0; length < f.whole.size(); length++) {
      const Bytes cut(f.whole.begin(), f.whole.begin() + static_cast<long>(length));
      EXPECT_NE(DamageOf(cut), "") << f.kind << " cut to " << length << " of " << f.whole.size() << " bytes";
    }
  }
}

TEST_F(PictureFiles, EveryChangedByteOfAPngIsFound) {
  const Bytes whole = Png();
  for (size_t at = 0; at < whole.size(); at++) {
    // No flip is zero, so the byte always differs. A PNG chunk's checksum covers its type and data
    // but not its length; a wrong length shows because the checksum is then looked for in the
    // wrong place.
    for (unsigned char flip : {0x01, 0x20, 0x80, 0xFF}) {
      Bytes changed = whole;
      changed[at] ^= flip;
      EXPECT_NE(DamageOf(changed), "") << "byte " << at << " of " << whole.size() << " changed by " << int(flip);
    }
  }
}

// Where a file is damaged decides what is said.
TEST_F(PictureFiles, WhatIsSaidNamesThePartThatIsDamaged) {
  const Bytes png = Png(), jpeg = Jpeg(), bmp = Bmp();
  // Offset of the first data byte after the chunk's name, searched from behind the 8-byte
  // signature; 0 means not found and stops the test before the offset is used.
  const size_t idat = [&] {
    for (size_t at = 8; at + 8 <= png.size(); at++)
      if (png[at] == 'I' && png[at + 1] == 'D' && png[at + 2] == 'A' && png[at + 3] == 'T') return at + 4;
    return size_t(0);
  }();
  ASSERT_GT(idat, 0u);
  auto cut = [](const Bytes& b, size_t keep) { return Bytes(b.begin(), b.begin() + static_cast<long>(keep)); };
  // Takes its bytes by value, so the shared picture stays whole for the other cases.
  auto changed = [](Bytes b, size_t at) {
    b[at] ^= 0x04;
    return b;
  };
  // Offsets follow the layouts: a PNG's end chunk is 12 bytes and its width starts at byte 16; 2 +
  // 18 + 69 skips the JPEG's start marker and first two segments; the BMP's 48 pixel bytes less 3
  // leave two full rows of 16 and 13 bytes.
  const struct {
    const char* what;
    Bytes bytes;
    const char* said;
  } kCases[] = {
      {"nothing", {}, "the file is empty"},
      {"a PNG cut in its pixels", cut(png, idat + 3), "the file ends inside its IDAT chunk"},
      {"a PNG without its end", cut(png, png.size() - 12), "before its end chunk (IEND)"},
      {"a PNG cut in its signature", cut(png, 5), "not a PNG, JPEG or BMP picture"},
      {"a PNG cut in its header", cut(png, 20), "the file ends inside its IHDR chunk"},
      {"a PNG's width changed", changed(png, 17), "its IHDR chunk is damaged"},
      {"a PNG's pixels changed", changed(png, idat + 6), "its IDAT chunk is damaged"},
      {"a PNG's signature changed", changed(png, 1), "not a PNG, JPEG or BMP picture"},
      {"a JPEG cut in its coded data", cut(jpeg, jpeg.size() - 4), "before its end marker (it is cut short)"},
      {"a JPEG cut in its frame header", cut(jpeg, 2 + 18 + 69 + 5), "the file ends inside its frame header"},
      {"a BMP cut in its pixels", cut(bmp, bmp.size() - 3), "the file ends inside its pixels (2 of its 3 rows"},
      {"a BMP cut in its header", cut(bmp, 30), "the file ends inside its header"},
  };
  // Looks for a fragment, so the wording around it may change freely.
  for (const auto& c : kCases) EXPECT_NE(DamageOf(c.bytes).find(c.said), std::string::npos) << c.what << ": " << DamageOf(c.bytes);
}

}  // namespace
