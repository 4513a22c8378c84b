// The match server's load test: opens rooms by the thousand on the loopback, each
// relaying a match's traffic (a small packet every 1/60 s each way), and measures
// what one server process holds: its CPU and memory, the delay a packet takes
// through it (median and 99th percentile), and with loss at the receivers, how
// long a lockstep match would stand still per minute on each path.
//
//   loadtest --rooms 2000 --seconds 20 --transport udp [--loss 1] [--threads 4]
//            [--server PATH | --port N --udp-port N --pid PID] [--pin CORE]
//
// --pin puts the server on that one core and the load test's own threads on all the
// others, so that what the server holds is what one core holds; where it may (root),
// the server also goes first on its core (nice -20), since on a shared machine other
// programs run there too and would otherwise take their turns from it.
//
// Each room's two players share a loopback address of their own (127.10.x.y), so
// the limits of one address are those of one household. Prints one line of the
// table in docs/performance.md; exits 1 when a packet came back changed, out of
// order, or (without loss) not at all, or a room could not be made.
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "serverclient.h"

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

constexpr int kTickUs = 16667;         // 60 packets a second
constexpr int kInputsPerPacket = 8;    // a game packet carries the last eight ticks' inputs
constexpr int kDelayTicks = 3;         // the game's input delay
constexpr int kRetransmitMs = 200;     // Linux's least retransmission timeout, for the TCP model
constexpr size_t kPayload = 20;        // a game's input packet is about this long

struct Options {
  int rooms = 100;
  int seconds = 5;
  bool udp = false;
  double loss = 0;
  int threads = 4;
  std::string server;
  uint16_t port = 0, udpPort = 0;
  int pid = 0;
  int pin = -1;  // the core the server runs on, -1 any
};

struct Seat {
  std::unique_ptr<Player> player;
  uint32_t sent = 0;          // ticks sent
  uint32_t expected = 0;      // the next tick it should receive
  uint32_t received = 0;
  bool broken = false;        // a packet came back changed or out of order
  int64_t holdUntilUs = 0;    // the TCP model: a lost segment holds the stream until then
  std::vector<int64_t> arrival;  // when each tick's input was first known, in µs (-1 none)
  std::vector<int64_t> sendUs;   // when the other seat sent each tick
};

struct Shard {
  asio::io_context io;
  std::vector<Seat> seats;  // seats 2k and 2k+1 are one room
  std::vector<uint32_t> delaysUs;
  std::mt19937 random{12345};
  int64_t measureFromUs = 0, measureToUs = 0;
};

static int64_t NowUs(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

static void PutU32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i)); }
static void PutU64(uint8_t* p, uint64_t v) { for (int i = 0; i < 8; i++) p[i] = uint8_t(v >> (8 * i)); }
static uint32_t GetU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
static uint64_t GetU64(const uint8_t* p) { uint64_t v = 0; for (int i = 0; i < 8; i++) v |= uint64_t(p[i]) << (8 * i); return v; }

// A packet of tick n: n, the time it was sent, and a check byte pattern.
static Bytes PacketOf(uint32_t tick, int64_t us, uint32_t room) {
  Bytes payload(kPayload);
  PutU32(payload.data(), tick);
  PutU64(payload.data() + 4, uint64_t(us));
  PutU32(payload.data() + 12, room);
  for (size_t i = 16; i < kPayload; i++) payload[i] = uint8_t(tick * 31 + room + i);
  return RelayMessage(payload);
}

static void Take(Shard& shard, Seat& seat, uint32_t room, const Options& o, const uint8_t* data, size_t size,
                 Clock::time_point start) {
  if (size != 1 + kPayload || data[0] != kMsgRelayed) return;
  const uint8_t* payload = data + 1;
  const uint32_t tick = GetU32(payload);
  const int64_t sentUs = int64_t(GetU64(payload + 4));
  bool ok = GetU32(payload + 12) == room;
  for (size_t i = 16; i < kPayload; i++) ok = ok && payload[i] == uint8_t(tick * 31 + room + i);
  int64_t now = NowUs(start);
  if (!ok || tick < seat.expected || (!o.udp && tick != seat.expected) || tick >= seat.arrival.size()) {
    seat.broken = true;
    return;
  }
  seat.expected = tick + 1;
  seat.received++;
  if (sentUs >= shard.measureFromUs && sentUs < shard.measureToUs) shard.delaysUs.push_back(uint32_t(now - sentUs));
  // Loss at the receiver: a datagram is gone (its inputs come with the next ones); a
  // TCP segment is sent again after the retransmission timeout, holding all behind it.
  const bool lost = o.loss > 0 && std::uniform_real_distribution<double>(0, 100)(shard.random) < o.loss;
  if (o.udp && lost) return;
  if (!o.udp) {
    if (lost) seat.holdUntilUs = std::max(seat.holdUntilUs, now + kRetransmitMs * 1000);
    now = std::max(now, seat.holdUntilUs);
  }
  seat.sendUs[tick] = sentUs;
  const int carried = o.udp ? kInputsPerPacket : 1;
  for (int k = 0; k < carried && int64_t(tick) - k >= 0; k++)
    if (seat.arrival[tick - k] < 0) seat.arrival[tick - k] = now;
}

// How long a match stands still, in ms: tick k is due kDelayTicks after it was sent,
// and the match stands still from then until its input is there. The union of those
// spans is counted (two late ticks waiting at once count once), as both games wait
// for each other and then go on together from the sender's clock.
static double StillMs(const Seat& seat, uint32_t from, uint32_t to) {
  int64_t still = 0, coveredUntil = 0, lastSent = -1;
  for (uint32_t k = from; k < to && k < seat.arrival.size(); k++) {
    // A tick whose own packet was lost was sent one tick after the one before it.
    const int64_t sent = seat.sendUs[k] > 0 ? seat.sendUs[k] : lastSent < 0 ? -1 : lastSent + kTickUs;
    if (sent < 0) continue;
    lastSent = sent;
    if (seat.arrival[k] < 0) continue;
    const int64_t begin = std::max(sent + kDelayTicks * kTickUs, coveredUntil);
    if (seat.arrival[k] > begin) {
      still += seat.arrival[k] - begin;
      coveredUntil = seat.arrival[k];
    }
  }
  return still / 1000.0;
}

static bool ReadProc(int pid, double* cpuSeconds, long* rssKb) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; i++) {
    if (i == 14) utime = std::stoull(f);
    if (i == 15) stime = std::stoull(f);
  }
  *cpuSeconds = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) *rssKb = std::atol(line.c_str() + 6);
  return true;
}

// The server on the one core, this process (and the threads it starts later) on the rest.
static bool PinServer(int pid, int core) {
  cpu_set_t mine;
  if (core >= CPU_SETSIZE || sched_getaffinity(0, sizeof mine, &mine) != 0 || !CPU_ISSET(core, &mine)) return false;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(core, &one);
  if (sched_setaffinity(pid, sizeof one, &one) != 0) return false;
  if (setpriority(PRIO_PROCESS, id_t(pid), -20) != 0)
    std::fprintf(stderr, "loadtest: the server shares its core with whatever else runs there\n");
  CPU_CLR(core, &mine);
  return CPU_COUNT(&mine) == 0 || sched_setaffinity(0, sizeof mine, &mine) == 0;
}

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--rooms") o.rooms = std::atoi(v.c_str());
    else if (a == "--seconds") o.seconds = std::atoi(v.c_str());
    else if (a == "--transport") o.udp = v == "udp";
    else if (a == "--loss") o.loss = std::atof(v.c_str());
    else if (a == "--threads") o.threads = std::max(1, std::atoi(v.c_str()));
    else if (a == "--server") o.server = v;
    else if (a == "--port") o.port = uint16_t(std::atoi(v.c_str()));
    else if (a == "--udp-port") o.udpPort = uint16_t(std::atoi(v.c_str()));
    else if (a == "--pid") o.pid = std::atoi(v.c_str());
    else if (a == "--pin") o.pin = std::atoi(v.c_str());
    else {
      std::fprintf(stderr, "loadtest: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (o.rooms < 1 || o.rooms > 60000 || o.seconds < 1) return 2;
  rlimit files;
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);

  ServerProcess server;
  if (o.port == 0) {
    if (!o.server.empty()) setenv("QUARVEL_SERVER_PATH", o.server.c_str(), 1);
    const std::string rooms = std::to_string(o.rooms + 100);
    if (!StartServerProcess(&server, {"--max-rooms", rooms})) {
      std::fprintf(stderr, "loadtest: the server did not start\n%s", server.log.c_str());
      return 1;
    }
    o.port = server.tcpPort;
    o.udpPort = server.udpPort;
    o.pid = server.pid;
  }
  if (o.pin >= 0 && !PinServer(o.pid, o.pin)) {
    std::fprintf(stderr, "loadtest: the server cannot be pinned to core %d\n", o.pin);
    return 1;
  }

  const Clock::time_point start = Clock::now();
  const int ticks = (o.seconds + 4) * 60;
  std::vector<std::unique_ptr<Shard>> shards;
  for (int t = 0; t < o.threads; t++) shards.push_back(std::make_unique<Shard>());
  int failedRooms = 0;
  // Rooms are made and joined one shard after another; a few hundred at a time.
  for (int r = 0; r < o.rooms; r++) {
    if (server.pid > 0 && r % 50 == 0) ReadServerLog(&server);
    Shard& shard = *shards[r % o.threads];
    char from[32];
    std::snprintf(from, sizeof from, "127.10.%d.%d", r / 250, r % 250 + 1);
    shard.seats.emplace_back();
    shard.seats.emplace_back();
    Seat& maker = shard.seats[shard.seats.size() - 2];
    Seat& joiner = shard.seats.back();
    for (Seat* s : {&maker, &joiner}) {
      s->player = std::make_unique<Player>();
      s->arrival.assign(size_t(ticks) + kInputsPerPacket, -1);
      s->sendUs.assign(size_t(ticks) + kInputsPerPacket, 0);
      const bool ok = o.udp ? OpenUdp(s->player.get(), shard.io, o.udpPort, from)
                            : ConnectWebSocket(s->player.get(), shard.io, o.port, from);
      if (!ok) failedRooms++;
    }
    SendMessage(maker.player.get(), MakeMessage());
    Bytes answer;
    if (!Receive(maker.player.get(), &answer, 5000) || CodeOf(answer).empty()) {
      failedRooms++;
      continue;
    }
    SendMessage(joiner.player.get(), JoinMessage(CodeOf(answer)));
    if (!Receive(joiner.player.get(), &answer, 5000) || !Receive(maker.player.get(), &answer, 5000)) failedRooms++;
  }
  if (failedRooms) {
    std::fprintf(stderr, "loadtest: %d rooms could not be made or joined\n", failedRooms);
    return 1;
  }
  const int64_t setUpUs = NowUs(start);
  const int64_t beginUs = setUpUs + 200000;
  for (auto& shard : shards) {
    shard->measureFromUs = beginUs + 2000000;
    shard->measureToUs = shard->measureFromUs + int64_t(o.seconds) * 1000000;
    for (size_t i = 0; i < shard->seats.size(); i++) {
      Shard* sp = shard.get();
      Seat* seat = &shard->seats[i];
      const uint32_t room = uint32_t(i / 2);
      seat->player->onMessage = [sp, seat, room, &o, start](const uint8_t* d, size_t n) {
        Take(*sp, *seat, room, o, d, n, start);
      };
    }
  }
  double cpuBefore = 0, cpuAfter = 0;
  long rssKb = 0;
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (auto& shardPtr : shards) {
    threads.emplace_back([&, shard = shardPtr.get()] {
      // Each seat sends its tick when it is due, each at its own phase in the 1/60 s.
      const int64_t endUs = shard->measureToUs + 1000000;
      asio::steady_timer timer(shard->io);
      std::function<void()> tick = [&] {
        const int64_t now = NowUs(start);
        for (size_t i = 0; i < shard->seats.size(); i++) {
          Seat& s = shard->seats[i];
          const int64_t phase = int64_t((i * 7919) % kTickUs);
          while (s.sent < uint32_t(ticks) && beginUs + phase + int64_t(s.sent) * kTickUs <= now) {
            SendMessage(s.player.get(), PacketOf(s.sent, now, uint32_t(i / 2)));
            s.sent++;
          }
        }
        if (now < endUs) {
          timer.expires_after(std::chrono::microseconds(1000));
          timer.async_wait([&](boost::system::error_code) { tick(); });
        }
      };
      ready++;
      tick();
      shard->io.restart();
      shard->io.run_until(start + std::chrono::microseconds(endUs + 500000));
    });
  }
  auto wait = [&](int64_t untilUs) {
    while (NowUs(start) < untilUs) {
      if (server.pid > 0) ReadServerLog(&server);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  wait(shards[0]->measureFromUs);
  ReadProc(o.pid, &cpuBefore, &rssKb);
  wait(shards[0]->measureToUs);
  ReadProc(o.pid, &cpuAfter, &rssKb);
  wait(shards[0]->measureToUs + 1600000);
  for (auto& t : threads) t.join();

  std::vector<uint32_t> delays;
  uint64_t sent = 0, received = 0;
  int broken = 0;
  double stillMs = 0;
  int seatsCounted = 0;
  const uint32_t fromTick = uint32_t((shards[0]->measureFromUs - beginUs) / kTickUs);
  const uint32_t toTick = fromTick + uint32_t(o.seconds * 60);
  for (auto& shard : shards) {
    delays.insert(delays.end(), shard->delaysUs.begin(), shard->delaysUs.end());
    for (Seat& s : shard->seats) {
      sent += s.sent;
      received += s.received;
      broken += s.broken;
      stillMs += StillMs(s, fromTick, toTick);
      seatsCounted++;
    }
  }
  std::sort(delays.begin(), delays.end());
  auto at = [&](double q) { return delays.empty() ? 0.0 : delays[size_t(q * (delays.size() - 1))] / 1000.0; };
  const double cpu = 100.0 * (cpuAfter - cpuBefore) / o.seconds;
  const double stillPerMinute = seatsCounted ? stillMs / seatsCounted * 60.0 / o.seconds : 0;
  std::printf("| %s | %d | %.0f | %.2f | %.2f | %.0f %% | %.1f MB | %.1f %% | %.0f ms |\n", o.udp ? "UDP" : "WebSocket",
              o.rooms, double(o.rooms) * 2 * 60, at(0.5), at(0.99), cpu, rssKb / 1024.0, o.loss, stillPerMinute);
  std::printf("sent %llu, received %llu (%.3f %% missing), %d seats saw a packet changed or out of order, set-up %.1f s\n",
              (unsigned long long)sent, (unsigned long long)received,
              sent ? 100.0 * double(sent - received) / double(sent) : 0.0, broken, setUpUs / 1e6);
  int status = 0;
  if (broken) status = 1;
  if (o.loss == 0 && received + uint64_t(seatsCounted) * 2 < sent) status = 1;  // (the last packets may be in flight)
  if (server.pid > 0 && StopServerProcess(&server) != 0) {
    const size_t tail = server.log.size() > 2000 ? server.log.size() - 2000 : 0;
    std::fprintf(stderr, "loadtest: the server did not stop cleanly; the end of its log:\n%s", server.log.c_str() + tail);
    status = 1;
  }
  return status;
}
