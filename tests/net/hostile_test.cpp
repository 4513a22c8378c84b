// A host of an online match against peers that do not play fair: each peer here is a
// bare ENet connection on the loopback address that says only what the case wants,
// while the host's clock is the test's, so minutes of waiting pass in a moment.
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "net/lockstep.h"
#include "net/netpacket.h"
#include "net/session.h"
#include "net/transport.h"

namespace {

constexpr const char* kVersion = "7.7.7";

enum PongWay { kPongRight, kPongZero, kPongNone };

// One connection to the host, steered by the case.
struct RawPeer {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  bool connected = false, disconnected = false;
  PongWay pongs = kPongRight;
  bool keepAlive = true;     // a ping every 250 ms of the host's clock
  uint32_t lastPingAt = 0;
  std::vector<NetPacket> got;

  explicit RawPeer(uint16_t port) {
    host = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = port;
    if (host) peer = enet_host_connect(host, &address, 2, 0);
  }
  ~RawPeer() {
    if (host) enet_host_destroy(host);
  }

  void Send(const NetPacket& p, bool reliable = true) {
    uint8_t bytes[kNetMaxPacket];
    const size_t size = EncodeNetPacket(p, bytes, sizeof bytes);
    ASSERT_GT(size, 0u);
    ENetPacket* packet = enet_packet_create(bytes, size, reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    enet_peer_send(peer, reliable ? 0 : 1, packet);
    enet_host_flush(host);
  }

  void SayHello(const char* version = kVersion, uint16_t protocol = kNetProtocol) {
    NetPacket hello;
    hello.kind = kNetHello;
    hello.protocol = protocol;
    std::snprintf(hello.version, sizeof hello.version, "%s", version);
    Send(hello);
  }

  void Service(uint32_t hostClock) {
    ENetEvent e;
    while (host && enet_host_service(host, &e, 0) > 0) {
      if (e.type == ENET_EVENT_TYPE_CONNECT) connected = true;
      if (e.type == ENET_EVENT_TYPE_DISCONNECT) disconnected = true;
      if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
      NetPacket p;
      if (DecodeNetPacket(e.packet->data, e.packet->dataLength, &p)) {
        got.push_back(p);
        if (p.kind == kNetPing && pongs != kPongNone) {
          NetPacket pong;
          pong.kind = kNetPong;
          pong.tick = pongs == kPongZero ? 0 : p.tick;
          Send(pong, false);
        }
      }
      enet_packet_destroy(e.packet);
    }
    if (connected && !disconnected && keepAlive && hostClock - lastPingAt >= 250) {
      NetPacket ping;
      ping.kind = kNetPing;
      ping.tick = hostClock;
      Send(ping, false);
      lastPingAt = hostClock;
    }
  }

  bool Got(uint8_t kind, uint8_t reason = 0) const {
    for (const NetPacket& p : got)
      if (p.kind == kind && (reason == 0 || p.reason == reason)) return true;
    return false;
  }

  // The last packet of a kind that came (a packet of kind 0 when none did).
  NetPacket Last(uint8_t kind) const {
    for (auto p = got.rbegin(); p != got.rend(); ++p)
      if (p->kind == kind) return *p;
    return NetPacket();
  }

  // Says who it is on a connection made again: the match's token, the match, and how
  // far it holds the host's keys and digests.
  void SayRejoin(uint64_t token, uint8_t match, uint32_t held) {
    NetPacket rejoin;
    rejoin.kind = kNetRejoin;
    rejoin.token = token;
    rejoin.match = match;
    rejoin.ack = held;
    Send(rejoin);
  }
};

class HostileTest : public ::testing::Test {
 protected:
  uint32_t clock = 1000;
  uint16_t port = 0;

  void SetUp() override {
    ASSERT_EQ(enet_initialize(), 0);
    ASSERT_TRUE(HostNetGame(0, 12345, kVersion, clock)) << netMessage;
    port = ListeningPort();
    ASSERT_NE(port, 0);
  }
  void TearDown() override { EndNetGame(); }

  // The host's clock moves on by `ms` in steps of `step`, everyone serviced at each.
  void Pass(uint32_t ms, std::initializer_list<RawPeer*> peers, uint32_t step = 10) {
    for (uint32_t t = 0; t < ms; t += step) {
      clock += step;
      ServiceNetGame(clock);
      for (RawPeer* p : peers) p->Service(clock);
      usleep(300);
    }
  }

  // Until the case holds, for at most `ms` of the host's clock.
  template <typename Holds>
  bool PassUntil(Holds holds, uint32_t ms, std::initializer_list<RawPeer*> peers) {
    for (uint32_t t = 0; t < ms && !holds(); t += 10) Pass(10, peers);
    return holds();
  }

  // A peer that says the right Hello as soon as it is connected, and plays.
  void StartWith(RawPeer& friendly, std::initializer_list<RawPeer*> others = {}) {
    ASSERT_TRUE(PassUntil([&] { return friendly.connected; }, 2000, {&friendly}));
    friendly.SayHello();
    std::vector<RawPeer*> all(others);
    all.push_back(&friendly);
    for (uint32_t t = 0; t < 3000 && netStage != kNetPlaying; t += 10) {
      clock += 10;
      ServiceNetGame(clock);
      for (RawPeer* p : all) p->Service(clock);
      usleep(300);
    }
    ASSERT_EQ(netStage, kNetPlaying) << netMessage;
    ASSERT_TRUE(PassUntil([&] { return friendly.Got(kNetStart); }, 2000, {&friendly}));
  }
};

TEST_F(HostileTest, AConnectionThatSaysNoHelloIsLetGoAndTheHostWaitsOn) {
  RawPeer squatter(port);
  ASSERT_TRUE(PassUntil([&] { return squatter.connected; }, 2000, {&squatter}));
  Pass(2500, {&squatter});
  EXPECT_FALSE(squatter.disconnected) << "let go before its time";
  EXPECT_EQ(netStage, kNetListening);
  ASSERT_TRUE(PassUntil([&] { return squatter.disconnected; }, 2000, {&squatter}))
      << "a connection answering pings but saying no Hello holds the host";
  EXPECT_EQ(netStage, kNetListening);
  RawPeer player(port);
  StartWith(player);
}

TEST_F(HostileTest, TheRealPlayerIsTakenWhileAStrangerHoldsAConnection) {
  RawPeer squatter(port);
  ASSERT_TRUE(PassUntil([&] { return squatter.connected; }, 2000, {&squatter}));
  Pass(1000, {&squatter});
  RawPeer player(port);
  StartWith(player, {&squatter});
  EXPECT_TRUE(PassUntil([&] { return squatter.disconnected; }, 2000, {&squatter, &player}));
  EXPECT_TRUE(squatter.Got(kNetRefuse, kNetRefusedBusy));
  EXPECT_EQ(netStage, kNetPlaying);
}

TEST_F(HostileTest, ASecondJoinerDuringAMatchIsToldTheHostIsBusy) {
  RawPeer player(port);
  StartWith(player);
  RawPeer second(port);
  ASSERT_TRUE(PassUntil([&] { return second.disconnected; }, 3000, {&player, &second}));
  EXPECT_TRUE(second.Got(kNetRefuse, kNetRefusedBusy));
  EXPECT_FALSE(second.Got(kNetHello)) << "the busy host greeted a stranger";
  EXPECT_EQ(netStage, kNetPlaying) << netMessage;
  EXPECT_FALSE(player.disconnected);
}

TEST_F(HostileTest, AWrongHelloIsRefusedWithItsReasonAndTheHostWaitsOn) {
  struct Case {
    const char* version;
    uint16_t protocol;
  };
  for (const Case c : {Case{"0.9.9evil", kNetProtocol}, Case{kVersion, kNetProtocol + 1}}) {
    RawPeer stranger(port);
    ASSERT_TRUE(PassUntil([&] { return stranger.connected; }, 2000, {&stranger}));
    stranger.SayHello(c.version, c.protocol);
    ASSERT_TRUE(PassUntil([&] { return stranger.disconnected; }, 2000, {&stranger})) << c.version;
    EXPECT_TRUE(stranger.Got(kNetRefuse, kNetRefusedVersion)) << c.version;
    EXPECT_EQ(netStage, kNetListening) << c.version << ": " << netMessage;
  }
  RawPeer player(port);
  StartWith(player);
}

TEST_F(HostileTest, APongThatDoesNotAnswerTheHostsPingIsNoRoundTrip) {
  RawPeer liar(port);
  liar.pongs = kPongZero;
  ASSERT_TRUE(PassUntil([&] { return liar.connected; }, 2000, {&liar}));
  liar.SayHello();
  Pass(3000, {&liar});
  EXPECT_EQ(netStage, kNetHandshaking) << "a match began on a made-up round trip";
  // The handshake does not wait for ever either: the liar is let go.
  ASSERT_TRUE(PassUntil([&] { return liar.disconnected; }, kNetHandshakeLimitMs, {&liar}));
  EXPECT_EQ(netStage, kNetListening);

  RawPeer player(port);
  StartWith(player);
  EXPECT_LT(netRoundTrip, 200u);
  EXPECT_EQ(lockstepDelay, kNetDefaultDelay);
}

TEST_F(HostileTest, APeerWhoseKeysStopComingIsLostThoughItAnswersPings) {
  RawPeer player(port);
  StartWith(player);
  // Keys for a while, one tick of them every 100 ms: the match goes on.
  NetPacket input;
  input.kind = kNetInput;
  input.count = 1;
  input.ack = 0;
  input.match = player.Last(kNetStart).match;
  for (uint32_t t = 0; t < 12000; t += 100) {
    input.tick = lockstepRemoteNext;
    player.Send(input, false);
    Pass(100, {&player});
  }
  ASSERT_EQ(netStage, kNetPlaying) << netMessage;
  // This side's own pause: the other's keys are not missed meanwhile.
  SendPauseState(true);
  Pass(15000, {&player}, 20);
  ASSERT_EQ(netStage, kNetPlaying) << netMessage;
  SendPauseState(false);
  // Then only pings.
  Pass(kNetSilenceLimitMs - 1000, {&player}, 20);
  EXPECT_EQ(netStage, kNetPlaying) << netMessage;
  Pass(2000, {&player}, 20);
  EXPECT_EQ(netStage, kNetOver);
  EXPECT_EQ(netOutcome, kNetLost) << netMessage;
}

TEST_F(HostileTest, TheOtherPlayersPauseEndsTheMatchAfterAMinute) {
  RawPeer player(port);
  StartWith(player);
  NetPacket pause;
  pause.kind = kNetPause;
  player.Send(pause);
  ASSERT_TRUE(PassUntil([] { return netPeerPaused; }, 1000, {&player}));
  Pass(kNetPeerPauseLimitMs - 2000, {&player}, 20);
  EXPECT_EQ(netStage, kNetPlaying) << netMessage;
  // Resuming without a key played since does not start the minute again.
  NetPacket resume;
  resume.kind = kNetResume;
  player.Send(resume);
  Pass(200, {&player});
  player.Send(pause);
  Pass(4000, {&player}, 20);
  EXPECT_EQ(netStage, kNetOver);
  EXPECT_EQ(netOutcome, kNetLost);
  EXPECT_NE(std::strstr(netMessage, "minute"), nullptr) << netMessage;
  EXPECT_TRUE(PassUntil([&] { return player.disconnected; }, 1000, {&player}))
      << "the player who paused is still held";
}

// The player's connection is lost in the middle of a match: the host waits for it to
// connect again, and no one but the player (who has the match's token) takes its place.
TEST_F(HostileTest, OnlyThePlayerWhoseConnectionWasLostTakesItsPlaceAgain) {
  RawPeer player(port);
  StartWith(player);
  const NetPacket start = player.Last(kNetStart);
  ASSERT_NE(start.token, 0u);
  // Nothing more comes from the player: the host gives its connection up and waits.
  Pass(kNetHostLetsLinkGoMs - 200, {});
  EXPECT_EQ(netStage, kNetPlaying) << "the connection was given up before its time";
  Pass(400, {});
  ASSERT_EQ(netStage, kNetReconnecting) << netMessage;

  struct Case {
    const char* who;
    bool rejoins;
    uint64_t token;
    uint8_t match;
  };
  const Case cases[] = {
      {"a stranger guessing the token", true, start.token ^ 1, start.match},
      {"a stranger with the token of another match", true, start.token, static_cast<uint8_t>(start.match + 1)},
      {"a new game that says only its Hello", false, 0, 0},
  };
  for (const Case& c : cases) {
    RawPeer stranger(port);
    ASSERT_TRUE(PassUntil([&] { return stranger.connected; }, 2000, {&stranger})) << c.who;
    stranger.SayHello();
    if (c.rejoins) stranger.SayRejoin(c.token, c.match, lockstepDelay);
    ASSERT_TRUE(PassUntil([&] { return stranger.disconnected; }, kNetHelloLimitMs + 500, {&stranger})) << c.who;
    EXPECT_TRUE(stranger.Got(kNetRefuse, kNetRefusedBusy)) << c.who;
    EXPECT_FALSE(stranger.Got(kNetRejoin)) << c.who << " was answered as the player";
    EXPECT_EQ(netStage, kNetReconnecting) << c.who << ": " << netMessage;
  }

  // The player, from a new connection, with the token: the match goes on.
  RawPeer back(port);
  ASSERT_TRUE(PassUntil([&] { return back.connected; }, 2000, {&back}));
  back.SayHello();
  back.SayRejoin(start.token, start.match, lockstepDelay);
  ASSERT_TRUE(PassUntil([] { return netStage == kNetPlaying; }, 1000, {&back})) << netMessage;
  ASSERT_TRUE(PassUntil([&] { return back.Got(kNetRejoin); }, 1000, {&back}));
  EXPECT_EQ(back.Last(kNetRejoin).token, start.token);
  EXPECT_EQ(netReconnects, 1u);
  EXPECT_FALSE(back.Got(kNetRefuse));
}

}  // namespace
