// The notices of an online match fit their box: each text is broken between words
// into lines no wider than the box, nothing of it is lost, and the small font has a
// glyph for every character the texts use.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/online.h"
#include "net/netpacket.h"
#include "support/testsupport.h"
#include "video/font.h"

namespace {

std::string WithoutSpaces(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

TEST(OnlineNotice, EveryNoticeIsBrokenIntoLinesThatFitTheBox) {
  StartGameScene();
  VuzodovuRove* font = GetFont(picTinyFont);
  ASSERT_NE(font, nullptr);
  // The widest a refusal gets: both versions as long as the field allows.
  char mismatch[200];
  std::snprintf(mismatch, sizeof mismatch,
                "The other player's game does not match this one: it is version %s (protocol %u), this is %s (protocol %d).",
                "0123456789abcdef", 65535u, "0123456789abcdef", kNetProtocol);
  const std::string longWord(120, 'W');
  const std::string texts[] = {
      mismatch,
      "A match is already being played there",
      "The connection is very slow: 1999 ms there and back",
      "Waiting for the other player. Escape leaves the match.",
      "The other player paused the game. Escape leaves the match.",
      "Trying to reach the other player again. Escape leaves the match.",
      "The other player went back to the menu.",
      "The other player's pause went on for more than a minute, and the match had to end.",
      "That address cannot be read: type it as host or host:port.",
      "Port 65535 could not be opened: is another game using it?",
      "two words " + longWord + " and the rest",
  };
  for (const std::string& text : texts) {
    char lines[kNoticeLines][kNoticeLineLength];
    const int count = BreakNoticeIntoLines(text.c_str(), lines);
    ASSERT_GE(count, 1) << text;
    std::string joined;
    for (int i = 0; i < count; i++) {
      EXPECT_LE(GetTextWidth(font, lines[i]), NoticeLineWidth()) << text << "\n line " << i << ": " << lines[i];
      EXPECT_NE(lines[i][0], ' ') << text;
      joined += lines[i];
    }
    EXPECT_EQ(WithoutSpaces(joined), WithoutSpaces(text)) << "part of the notice was lost";
    for (unsigned char c : text) EXPECT_GT(font->width[c], 0) << "no glyph for '" << c << "' in: " << text;
  }
  // A text that fits stays one line; the refusal needs more than one.
  char lines[kNoticeLines][kNoticeLineLength];
  EXPECT_EQ(BreakNoticeIntoLines("A match is already being played there", lines), 1);
  EXPECT_GE(BreakNoticeIntoLines(mismatch, lines), 2);
}

}  // namespace
