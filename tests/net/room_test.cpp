// What a player types or is given to reach a room of a match server: the server's
// address, the room's code and the link that carries both.
#include <gtest/gtest.h>

#include <cstring>

#include "net/room.h"

namespace {

TEST(Room, ServerAddressesAreReadAsPlayersTypeThem) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
  } cases[] = {
      {"play.example.org", true, "play.example.org", kServerDefaultPort},
      {"play.example.org:5000", true, "play.example.org", 5000},
      {"10.0.0.7:47624", true, "10.0.0.7", 47624},
      {"[::1]:6000", true, "::1", 6000},
      {"[2001:db8::5]", true, "2001:db8::5", kServerDefaultPort},
      {"http://play.example.org", true, "play.example.org", 80},
      {"https://play.example.org/", true, "play.example.org", 443},
      {"https://play.example.org:8443/#BKXMTRQP", true, "play.example.org", 8443},
      {"http://[::1]:47624/", true, "::1", 47624},
      {"ws://play.example.org", true, "play.example.org", 80},
      {"ws://127.0.0.1:47624/", true, "127.0.0.1", 47624},
      {"", false, "", 0},
      {"http://", false, "", 0},
      {"ftp://play.example.org", false, "", 0},
      {"play.example.org/path", false, "", 0},  // a path belongs to a link
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:", false, "", 0},
      {"host:12ab", false, "", 0},
      {"2001:db8::5", false, "", 0},  // an IPv6 address takes its brackets
      {"[::1", false, "", 0},
      {"a b", false, "", 0},
      {"user@host", false, "", 0},
  };
  for (const Case& c : cases) {
    char host[64] = "";
    uint16_t port = 0;
    EXPECT_EQ(ParseServerAddress(c.text, host, sizeof host, &port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_STREQ(host, c.host) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
  // A host longer than the room for it is refused, not cut.
  char tiny[4];
  uint16_t port = 0;
  EXPECT_FALSE(ParseServerAddress("abcd:1", tiny, sizeof tiny, &port));
  EXPECT_TRUE(ParseServerAddress("abc:1", tiny, sizeof tiny, &port));
}

TEST(Room, CodesAreReadInEitherCaseAndInGroups) {
  struct Case {
    const char* typed;
    const char* code;  // null: refused
  } cases[] = {
      {"BKXMTRQP", "BKXMTRQP"},
      {"bkxmtrqp", "BKXMTRQP"},
      {"bkxm trqp", "BKXMTRQP"},
      {" BKXM-TRQP ", "BKXMTRQP"},
      {"BKXMTRQ", nullptr},     // one letter short
      {"BKXMTRQPB", nullptr},   // one too many
      {"BKXMTRQA", nullptr},    // no vowels in a code
      {"BKXM1RQP", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    char code[kRoomCodeLength + 1] = "";
    EXPECT_EQ(ReadRoomCode(c.typed, code), c.code != nullptr) << c.typed;
    if (c.code) {
      EXPECT_STREQ(code, c.code) << c.typed;
    }
  }
  char shown[16];
  ShowableRoomCode("BKXMTRQP", shown, sizeof shown);
  EXPECT_STREQ(shown, "BKXM TRQP");
}

TEST(Room, TheLinkIsTheServersAddressAndTheCode) {
  struct Case {
    const char* server;
    const char* link;
  } cases[] = {
      {"localhost:47624", "http://localhost:47624/#BKXMTRQP"},
      {"play.example.org", "http://play.example.org/#BKXMTRQP"},
      {"https://play.example.org/", "https://play.example.org/#BKXMTRQP"},
      {"https://play.example.org:8443/games/#OLDCODE1", "https://play.example.org:8443/#BKXMTRQP"},
      {"http://[::1]:47624", "http://[::1]:47624/#BKXMTRQP"},
      {"ws://play.example.org:9000/", "http://play.example.org:9000/#BKXMTRQP"},
  };
  for (const Case& c : cases) {
    char link[128];
    RoomLink(c.server, "BKXMTRQP", link, sizeof link);
    EXPECT_STREQ(link, c.link) << c.server;
  }
  // Cut to the room it has, never past it.
  char small[12];
  RoomLink("play.example.org", "BKXMTRQP", small, sizeof small);
  EXPECT_EQ(std::strlen(small), sizeof small - 1);
}

TEST(Room, AnAddressOrCodeThatCannotBeReadIsSaidSo) {
  EXPECT_FALSE(OpenRoom("ftp://nowhere", nullptr));
  EXPECT_NE(std::strstr(roomMessage, "cannot be read"), nullptr) << roomMessage;
  EXPECT_FALSE(OpenRoom("localhost:47624", "BKXM"));
  EXPECT_NE(std::strstr(roomMessage, "eight letters"), nullptr) << roomMessage;
  EXPECT_EQ(roomStage, kRoomOff);
}

}  // namespace
