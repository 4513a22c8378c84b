// What a room's code and a match server's address are as players type and read them,
// and what the server's reasons for closing a room say to the player: the same for
// the desktop's rooms and the page's.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "net/room.h"
#include "net/transport.h"

static constexpr char kCodeLetters[] = "BCDFGHJKLMNPQRSTVWXZ";

bool IsRoomCodeLetter(char c) { return c != '\0' && std::strchr(kCodeLetters, c) != nullptr; }

bool ReadRoomCode(const char* typed, char code[kRoomCodeLength + 1]) {
  int length = 0;
  for (const char* c = typed; *c; c++) {
    if (*c == ' ' || *c == '-') continue;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    if (!IsRoomCodeLetter(letter) || length == kRoomCodeLength) return false;
    code[length++] = letter;
  }
  code[length] = '\0';
  return length == kRoomCodeLength;
}

void ShowableRoomCode(const char* code, char* out, size_t size) {
  std::snprintf(out, size, "%.4s %.4s", code, std::strlen(code) > 4 ? code + 4 : "");
}

// The host of an address: a name, an IPv4 address or a bracketed IPv6 one; what
// follows it is a port or nothing.
static bool ReadHostAndPort(const char* text, size_t length, char* host, size_t hostSize, uint16_t* port) {
  const char* end = text + length;
  const char* hostStart = text;
  const char* hostEnd;
  const char* rest;
  if (length > 0 && *text == '[') {
    hostStart = text + 1;
    hostEnd = static_cast<const char*>(std::memchr(hostStart, ']', length - 1));
    if (!hostEnd) return false;
    rest = hostEnd + 1;
  } else {
    hostEnd = static_cast<const char*>(std::memchr(text, ':', length));
    if (!hostEnd) hostEnd = end;
    rest = hostEnd;
  }
  const size_t hostLength = static_cast<size_t>(hostEnd - hostStart);
  if (hostLength == 0 || hostLength >= hostSize) return false;
  for (const char* c = hostStart; c < hostEnd; c++) {
    const unsigned char u = static_cast<unsigned char>(*c);
    if (u <= ' ' || u > '~' || u == '/' || u == '[' || u == ']' || u == '#' || u == '?' || u == '@') return false;
  }
  if (rest < end && (*rest != ':' || !ReadPortNumber(rest + 1, static_cast<size_t>(end - rest - 1), port)))
    return false;
  std::memcpy(host, hostStart, hostLength);
  host[hostLength] = '\0';
  return true;
}

bool ParseServerAddress(const char* text, char* host, size_t hostSize, uint16_t* port) {
  if (!text || hostSize == 0) return false;
  *port = kServerDefaultPort;
  const char* start = text;
  if (std::strncmp(text, "http://", 7) == 0) {
    start = text + 7;
    *port = 80;
  } else if (std::strncmp(text, "https://", 8) == 0) {
    start = text + 8;
    *port = 443;
  } else if (std::strncmp(text, "ws://", 5) == 0) {
    start = text + 5;
    *port = 80;
  } else if (std::strstr(text, "://")) {
    return false;
  }
  // A link's path (and the code after "#") say nothing of where the server is.
  size_t length = std::strcspn(start, "/#?");
  if (start == text && start[length] != '\0') return false;
  return ReadHostAndPort(start, length, host, hostSize, port);
}

void RoomLink(const char* server, const char* code, char* out, size_t size) {
  // The page is served where the server is, over https when the address says so.
  const char* scheme = std::strstr(server, "://");
  const char* start = scheme ? scheme + 3 : server;
  const int length = static_cast<int>(std::strcspn(start, "/#?"));
  const bool secure = std::strncmp(server, "https://", 8) == 0;
  std::snprintf(out, size, "%s%.*s/#%s", secure ? "https://" : "http://", length, start, code);
}

const char* RoomClosedReason(uint8_t reason) {
  switch (reason) {
    case 1: return "The other player left the room.";
    case 2: return "No room waits under that code: check it with the player who made the room.";
    case 3: return "Nobody came to the room in time, and the match server closed it.";
    case 4: return "The match went silent, and the match server closed its room.";
    case 5: return "The match server is stopping.";
    case 6: return "The match server turned this game away: too much came from this address.";
    case 8: return "The match server speaks another protocol than this game: both need to be up to date.";
    case 9: return "The match server is full: try again later.";
    default: return "The match server closed the room.";
  }
}
