// What a player types or is given to reach a room of a match server: the room's code
// and the link that carries it (the server's address is read with the peer's, in
// packet_test.cpp).
#include <gtest/gtest.h>

#include <cstring>

#include "net/room.h"

namespace {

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
