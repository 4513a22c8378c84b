// A UDP relay on the loopback address that makes a link as bad as a test asks:
// it delays, jitters, loses and reorders the datagrams of each direction on their
// way between a joiner and the host it stands in front of.
//
//   udp_relay --to PORT --port-file FILE [--delay MS] [--jitter MS] [--loss PERCENT]
//             [--reorder PERCENT] [--seed N] [--up-* ...] [--down-* ...]
//             [--cut-at MS --cut-for MS]
//
// It listens on a port of 127.0.0.1 the system picks and writes that port into
// FILE; datagrams that arrive there go on to 127.0.0.1:PORT ("up"), and the
// host's answers go back to whoever sent last ("down"). --delay, --jitter, --loss
// and --reorder set both directions; --up-delay, --down-loss and so on set one.
// Each datagram waits the delay plus 0..jitter ms, keeping the order of its
// direction; a reordered one waits a further jitter + 20 ms and lets later ones
// overtake it. --cut-at and --cut-for make an outage: from that many ms after the
// relay started, for that long, every datagram either way is lost. On SIGTERM or
// SIGINT it prints what it did and ends.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kLongestDatagram = 2048;   // far above ENet's packets
constexpr size_t kMostWaiting = 100000;    // datagrams held at once, each way
constexpr int64_t kReorderExtraUs = 20000;

struct Link {
  int64_t delayUs = 0;
  int64_t jitterUs = 0;
  int lossPercent = 0;
  int reorderPercent = 0;
};

struct Held {
  int64_t due;
  size_t size;
  unsigned char data[kLongestDatagram];
};

struct Direction {
  const char* name;
  Link link;
  std::vector<Held> waiting;
  int64_t lastDue = 0;
  unsigned long passed = 0, lost = 0, reordered = 0, dropped = 0;
};

volatile sig_atomic_t stopping = 0;
int64_t cutFromUs = -1, cutUntilUs = -1;  // the outage, in NowUs() time
uint64_t randomState = 88172645463325252ull;

void Stop(int) { stopping = 1; }

uint32_t Draw(uint32_t n) {
  randomState ^= randomState << 13;
  randomState ^= randomState >> 7;
  randomState ^= randomState << 17;
  return n ? static_cast<uint32_t>((randomState >> 11) % n) : 0;
}

int64_t NowUs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

void Take(Direction& d, const unsigned char* data, size_t size, int64_t now) {
  if (static_cast<int>(Draw(100)) < d.link.lossPercent || (now >= cutFromUs && now < cutUntilUs)) {
    d.lost++;
    return;
  }
  if (d.waiting.size() >= kMostWaiting) {
    d.dropped++;
    return;
  }
  Held h;
  h.size = size;
  std::memcpy(h.data, data, size);
  const int64_t jitter = d.link.jitterUs > 0 ? Draw(static_cast<uint32_t>(d.link.jitterUs) + 1) : 0;
  h.due = now + d.link.delayUs + jitter;
  if (static_cast<int>(Draw(100)) < d.link.reorderPercent) {
    h.due += d.link.jitterUs + kReorderExtraUs;
    d.reordered++;
  } else {
    if (h.due < d.lastDue) h.due = d.lastDue;
    d.lastDue = h.due;
  }
  d.waiting.push_back(h);
}

// Sends what is due; returns the time of the next one due, or -1.
int64_t Release(Direction& d, int64_t now, int socket, const sockaddr_in* to) {
  int64_t next = -1;
  for (size_t i = 0; i < d.waiting.size();) {
    Held& h = d.waiting[i];
    if (h.due <= now) {
      if (to) sendto(socket, h.data, h.size, 0, reinterpret_cast<const sockaddr*>(to), sizeof *to);
      d.passed++;
      d.waiting.erase(d.waiting.begin() + static_cast<long>(i));
      continue;
    }
    if (next < 0 || h.due < next) next = h.due;
    i++;
  }
  return next;
}

bool ReadNumber(const char* text, long low, long high, long* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!end || *end || v < low || v > high) return false;
  *out = v;
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: udp_relay --to PORT --port-file FILE [--delay MS] [--jitter MS] [--loss PERCENT] "
               "[--reorder PERCENT] [--seed N] [--up-... | --down-...] [--cut-at MS --cut-for MS]\n");
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  Direction up{"up"}, down{"down"};
  long toPort = 0, cutAt = -1, cutFor = 0;
  const char* portFile = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    const char* value = argv[i + 1];
    long v = 0;
    if (option == "--port-file") {
      portFile = value;
      continue;
    }
    if (!ReadNumber(value, 0, 1000000, &v)) return Usage();
    if (option == "--to") {
      toPort = v;
      continue;
    }
    if (option == "--cut-at" || option == "--cut-for") {
      (option == "--cut-at" ? cutAt : cutFor) = v;
      continue;
    }
    if (option == "--seed") {
      randomState = static_cast<uint64_t>(v) * 2654435761u + 1;
      continue;
    }
    std::vector<Direction*> which = {&up, &down};
    if (option.rfind("--up-", 0) == 0) {
      which = {&up};
      option = "--" + option.substr(5);
    } else if (option.rfind("--down-", 0) == 0) {
      which = {&down};
      option = "--" + option.substr(7);
    }
    for (Direction* d : which) {
      if (option == "--delay") d->link.delayUs = v * 1000;
      else if (option == "--jitter") d->link.jitterUs = v * 1000;
      else if (option == "--loss" && v <= 100) d->link.lossPercent = static_cast<int>(v);
      else if (option == "--reorder" && v <= 100) d->link.reorderPercent = static_cast<int>(v);
      else return Usage();
    }
  }
  if (toPort < 1 || toPort > 65535 || !portFile) return Usage();
  if (cutAt >= 0) {
    cutFromUs = NowUs() + cutAt * 1000;
    cutUntilUs = cutFromUs + cutFor * 1000;
  }

  const int front = socket(AF_INET, SOCK_DGRAM, 0);
  const int back = socket(AF_INET, SOCK_DGRAM, 0);
  if (front < 0 || back < 0) return 1;
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  any.sin_port = 0;
  if (bind(front, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) return 1;
  if (bind(back, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) return 1;
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (getsockname(front, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return 1;
  sockaddr_in host = any;
  host.sin_port = htons(static_cast<uint16_t>(toPort));

  const std::string temporary = std::string(portFile) + ".part";
  FILE* f = std::fopen(temporary.c_str(), "w");
  if (!f) return 1;
  std::fprintf(f, "%u\n", ntohs(bound.sin_port));
  std::fclose(f);
  if (std::rename(temporary.c_str(), portFile) != 0) return 1;

  struct sigaction action {};
  action.sa_handler = Stop;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  sockaddr_in joiner{};
  bool joinerKnown = false;
  static unsigned char buffer[kLongestDatagram];
  while (!stopping) {
    const int64_t now = NowUs();
    const int64_t nextUp = Release(up, now, back, &host);
    const int64_t nextDown = Release(down, now, front, joinerKnown ? &joiner : nullptr);
    int64_t next = nextUp < 0 ? nextDown : (nextDown < 0 ? nextUp : (nextUp < nextDown ? nextUp : nextDown));
    int wait = 100;
    if (next >= 0) wait = static_cast<int>((next - now + 999) / 1000);
    if (wait < 0) wait = 0;
    struct pollfd fds[2] = {{front, POLLIN, 0}, {back, POLLIN, 0}};
    if (poll(fds, 2, wait) <= 0) continue;
    const int64_t arrived = NowUs();
    if (fds[0].revents & POLLIN) {
      sockaddr_in from{};
      socklen_t fromLength = sizeof from;
      const ssize_t n = recvfrom(front, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
      if (n >= 0) {
        joiner = from;
        joinerKnown = true;
        Take(up, buffer, static_cast<size_t>(n), arrived);
      }
    }
    if (fds[1].revents & POLLIN) {
      sockaddr_in from{};
      socklen_t fromLength = sizeof from;
      const ssize_t n = recvfrom(back, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
      // Only the host's own answers go back.
      if (n >= 0 && from.sin_port == host.sin_port) Take(down, buffer, static_cast<size_t>(n), arrived);
    }
  }
  for (const Direction* d : {&up, &down})
    std::printf("%s: passed %lu lost %lu reordered %lu dropped %lu\n", d->name, d->passed, d->lost, d->reordered,
                d->dropped);
  return 0;
}
