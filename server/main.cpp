// quarvel-server: rooms by code for online matches of Quarvel, relaying each
// match's packets between its two players, and the web page beside them.
#include <sys/resource.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "protocol.h"
#include "rooms.h"
#include "serve.h"

#ifndef QUARVEL_SERVER_VERSION
#define QUARVEL_SERVER_VERSION "0"
#endif

constexpr uint16_t kDefaultServerPort = 47624;

// The numbers in brackets are the defaults, written out by hand: a default changed in the code
// must be changed here too.
static const char kUsage[] =
    "Usage: quarvel-server [options]\n"
    "  --port N                   TCP port of the page, /metrics and the WebSocket /play (47624; 0: any)\n"
    "  --udp-port N               UDP port of the game's datagrams (the TCP port's number)\n"
    "  --address A                the address to listen on (:: = every address, IPv4 too)\n"
    "  --site DIR                 the web page's files to serve (none when not given)\n"
    "  --code-letter L            the first letter of this process's room codes (B)\n"
    "  --max-rooms N              rooms open at once (20000)\n"
    "  --connections-per-address N   TCP connections and UDP players of one address (32)\n"
    "  --rooms-per-minute N       rooms one address may make (20)\n"
    "  --codes-per-minute N       codes one address may try that lead to no room (20)\n"
    "  --messages-per-second N    messages of one address (600)\n"
    "  --bytes-per-second N       bytes of one address (98304)\n"
    "  --waiting-room-seconds N   a room nobody joins closes after (900)\n"
    "  --silent-room-seconds N    a match that relays nothing closes after (60)\n"
    "  --first-message-ms N       a connection that asks for no room is closed after (20000)\n"
    "  --udp-silent-ms N          a UDP player that sends nothing is gone after (30000)\n"
    "  --send-queue-bytes N       bytes queued for a WebSocket player before it is cut off (262144)\n"
    "  --stall-ms N               a write to a player stalled this long cuts it off (10000)\n"
    "  --version, --help\n";

// Reads a whole decimal number from 0 to `most`. Text that is missing, empty, too large or
// followed by anything else gives false and leaves `*value` alone: "80x" is refused, and so is
// "70000" under a limit of 65535.
static bool ReadNumber(const char* text, unsigned long long most, unsigned long long* value) {
  if (text == nullptr || *text == 0) return false;
  char* end = nullptr;
  // strtoull reports an overflow through errno and never clears it, so an older error has to be
  // wiped first.
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 10);
  // strtoull takes a minus sign and wraps the number round, hence the look at the first character.
  if (errno != 0 || *end != 0 || text[0] == '-' || v > most) return false;
  *value = v;
  return true;
}

int main(int argc, char** argv) {
  // Line by line even into a pipe or a file, where stdout would otherwise hold the log back until
  // its buffer fills.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // Writing to a connection the other end has closed would by default end the process; with the
  // signal ignored the write returns an error instead.
  std::signal(SIGPIPE, SIG_IGN);
  // Every player is a socket: as many as the system lets this process have.
  rlimit files;
  // The soft limit goes up to the hard one, which needs no privilege. If either call fails, the
  // server goes on with the limit it had.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  ServeOptions options;
  options.port = kDefaultServerPort;
  // A number of at most `most` is stored times `scale`: 900 for --waiting-room-seconds becomes
  // 900000 ms. The product must fit 32 bits, as the largest scaled one does (86400 * 1000 =
  // 86400000).
  struct NumberOption {
    const char* name;
    uint32_t* target;
    unsigned long long most;
    unsigned long long scale;
  } numbers[] = {
      {"--max-rooms", &serverLimits.maxRooms, 10000000, 1},
      {"--connections-per-address", &serverLimits.connectionsPerAddress, 1000000, 1},
      {"--rooms-per-minute", &serverLimits.roomsPerMinute, 1000000, 1},
      {"--codes-per-minute", &serverLimits.codesPerMinute, 1000000, 1},
      {"--messages-per-second", &serverLimits.messagesPerSecond, 10000000, 1},
      {"--bytes-per-second", &serverLimits.bytesPerSecond, 1000000000, 1},
      {"--waiting-room-seconds", &serverLimits.waitingRoomMs, 86400, 1000},
      {"--silent-room-seconds", &serverLimits.silentRoomMs, 86400, 1000},
      {"--first-message-ms", &serverLimits.firstMessageMs, 86400000, 1},
      {"--udp-silent-ms", &serverLimits.udpSilentMs, 86400000, 1},
      {"--stall-ms", &options.stallMs, 86400000, 1},
  };
  // Arguments are used in order, a name and its value at a time. --help and --version end the run
  // when they are reached, so a bad argument before them still wins.
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    unsigned long long n = 0;
    if (!std::strcmp(arg, "--help")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!std::strcmp(arg, "--version")) {
      std::printf("quarvel-server %s (protocol %d)\n", QUARVEL_SERVER_VERSION, kServerProtocol);
      return 0;
    }
    bool taken = false;
    if (!std::strcmp(arg, "--port") && ReadNumber(value, 65535, &n)) {
      options.port = uint16_t(n);
      taken = true;
    } else if (!std::strcmp(arg, "--udp-port") && ReadNumber(value, 65535, &n)) {
      options.udpPort = int(n);
      taken = true;
    } else if (!std::strcmp(arg, "--address") && value) {
      options.address = value;
      taken = true;
    } else if (!std::strcmp(arg, "--site") && value) {
      options.site = value;
      while (options.site.size() > 1 && options.site.back() == '/') options.site.pop_back();
      taken = true;
    } else if (!std::strcmp(arg, "--code-letter") && value && std::strlen(value) == 1 &&
               std::strchr(kRoomCodeLetters, value[0])) {
      // The length test above matters: strchr also finds the ending NUL, so an empty value would
      // pass without it.
      serverProcessLetter = value[0];
      taken = true;
    } else if (!std::strcmp(arg, "--send-queue-bytes") && ReadNumber(value, 1u << 30, &n) && n >= kMaxServerMessage) {
      // The queue must have room for at least one server message of the greatest length, so
      // smaller numbers are refused.
      options.sendQueueLimit = size_t(n);
      taken = true;
    } else {
      for (const NumberOption& o : numbers) {
        if (!std::strcmp(arg, o.name) && ReadNumber(value, o.most, &n)) {
          *o.target = uint32_t(n * o.scale);
          taken = true;
        }
      }
    }
    if (!taken) {
      std::fprintf(stderr, "quarvel-server: cannot use '%s%s%s'\n%s", arg, value ? " " : "", value ? value : "",
                   kUsage);
      return 2;
    }
    i++;
  }
  // The hint of 1 tells asio that a single thread runs the handlers: this one, in io.run() below.
  // The tables in rooms.cpp have no locks and rely on that.
  boost::asio::io_context io(1);
  if (!StartServing(io, options)) return 1;
  boost::asio::signal_set signals(io, SIGTERM, SIGINT);
  signals.async_wait([](const boost::system::error_code& ec, int signal) {
    if (ec) return;
    std::printf("quarvel-server: stopping (%s), telling every player\n", signal == SIGTERM ? "SIGTERM" : "SIGINT");
    StopServing();
  });
  // The ports are asked of the serving code and not read from the options, where 0 stands for any
  // port.
  std::printf("quarvel-server: listening on TCP port %u (the page, /metrics, WebSocket /play) and UDP port %u\n",
              ServingTcpPort(), ServingUdpPort());
  // Returns once no work is left or the context is stopped, so ReleaseServing comes after the last
  // handler has run.
  io.run();
  ReleaseServing();
  std::printf("quarvel-server: stopped\n");
  return 0;
}
