// The page's ENet (npm's ENet 1.3.5 with web/enet/limits.patch) on this machine's
// loopback: the bounds the patch adds hold against a peer that sends more than the
// page's transport takes (net/transport.cpp sets them as here), the intercept sees
// every datagram first, and the first acknowledgement gives the round trip at once.
#include <gtest/gtest.h>

#include <enet/enet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

constexpr size_t kReceiveLimit = 128;  // as the game's transport sets it

struct Pair {
  ENetHost* server = nullptr;
  ENetHost* client = nullptr;
  ENetPeer* toServer = nullptr;  // the client's peer
  ENetPeer* toClient = nullptr;  // the server's peer

  ENetAddress serverAddress;

  Pair() {
    EXPECT_EQ(enet_initialize(), 0);
    ENetAddress address;
    address.host = ENET_HOST_TO_NET_32(0x7f000001);
    address.port = 0;  // the system's choice, read back from the socket
    server = enet_host_create(&address, 1, 2, 0, 0);
    client = enet_host_create(nullptr, 1, 2, 0, 0);
    if (!server || !client) return;
    // npm's socket layer leaves its sockets blocking (the page has its own layer).
    for (ENetHost* h : {server, client}) fcntl(h->socket, F_SETFL, O_NONBLOCK | fcntl(h->socket, F_GETFL));
    sockaddr_in bound = {};
    socklen_t size = sizeof bound;
    if (getsockname(server->socket, reinterpret_cast<sockaddr*>(&bound), &size) != 0) return;
    address.port = ntohs(bound.sin_port);
    serverAddress = address;
    toServer = enet_host_connect(client, &address, 2, 0);
  }
  ~Pair() {
    if (client) enet_host_destroy(client);
    if (server) enet_host_destroy(server);
    enet_deinitialize();
  }
  // Services both for up to `ms`, handing the server's events to `take`, until it says stop.
  template <typename Take>
  void Run(int ms, Take take) {
    for (int waited = 0; waited < ms; waited += 2) {
      ENetEvent e;
      while (client && enet_host_service(client, &e, 1) > 0)
        if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
      while (server && enet_host_service(server, &e, 1) > 0) {
        if (e.type == ENET_EVENT_TYPE_CONNECT) toClient = e.peer;
        const bool stop = take(e);
        if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        if (stop) return;
      }
    }
  }
  bool Connect() {
    Run(3000, [&](const ENetEvent& e) { return e.type == ENET_EVENT_TYPE_CONNECT; });
    return toClient != nullptr && toServer->state == ENET_PEER_STATE_CONNECTED;
  }
  void Send(size_t size, uint8_t mark, enet_uint32 flags) {
    std::vector<uint8_t> bytes(size, mark);
    ENetPacket* packet = enet_packet_create(bytes.data(), size, flags);
    ASSERT_EQ(enet_peer_send(toServer, 0, packet), 0);
  }
};

// A refused reliable packet is never acknowledged: its channel stands still, as with
// Debian's 1.3.17, and the game's watchdog ends a match with such a peer.
TEST(PageEnet, APacketLongerThanTheHostTakesIsRefusedHoweverItIsSent) {
  struct Case {
    const char* what;
    size_t size;
    enet_uint32 flags;
    bool arrives;
  } cases[] = {
      {"reliable, at the limit", kReceiveLimit, ENET_PACKET_FLAG_RELIABLE, true},
      {"reliable, one byte over", kReceiveLimit + 1, ENET_PACKET_FLAG_RELIABLE, false},
      {"unsequenced, over", 600, ENET_PACKET_FLAG_UNSEQUENCED, false},
      {"unreliable, over", 600, 0, false},
      // Longer than the sender's MTU: it goes in fragments, whose total is refused.
      {"reliable in fragments", 64 * 1024, ENET_PACKET_FLAG_RELIABLE, false},
      {"unreliable in fragments", 64 * 1024, ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pair pair;
    ASSERT_TRUE(pair.server && pair.client);
    pair.server->maximumPacketSize = kReceiveLimit;
    pair.client->mtu = 1000;
    ASSERT_TRUE(pair.Connect());
    pair.Send(c.size, 0x5a, c.flags);
    size_t longest = 0;
    bool disconnected = false;
    pair.Run(1500, [&](const ENetEvent& e) {
      disconnected = disconnected || e.type == ENET_EVENT_TYPE_DISCONNECT;
      if (e.type == ENET_EVENT_TYPE_RECEIVE && e.packet->dataLength > longest) longest = e.packet->dataLength;
      return c.arrives && longest == c.size;
    });
    EXPECT_FALSE(disconnected);
    if (c.arrives) EXPECT_EQ(longest, c.size);
    else EXPECT_EQ(longest, 0u) << "the host took a packet longer than its limit";
    // Nothing that long ever waited to be read.
    EXPECT_EQ(pair.toClient->totalWaitingData, 0u);
  }
}

// Packets come faster than the game reads them: past the bound, what comes is refused
// unacknowledged, and comes again once there is room, so nothing is lost.
TEST(PageEnet, NoMoreWaitsToBeReadThanTheBoundAndWhatWasRefusedComesAgain) {
  Pair pair;
  ASSERT_TRUE(pair.server && pair.client);
  pair.server->maximumWaitingData = 1000;
  ASSERT_TRUE(pair.Connect());
  constexpr int kPackets = 40;
  for (int i = 0; i < kPackets; i++) pair.Send(100, static_cast<uint8_t>(i), ENET_PACKET_FLAG_RELIABLE);
  enet_host_flush(pair.client);
  size_t mostWaiting = 0;
  std::vector<int> order;
  pair.Run(5000, [&](const ENetEvent& e) {
    if (pair.toClient && pair.toClient->totalWaitingData > mostWaiting) mostWaiting = pair.toClient->totalWaitingData;
    if (e.type == ENET_EVENT_TYPE_RECEIVE) order.push_back(e.packet->data[0]);
    return static_cast<int>(order.size()) == kPackets;
  });
  EXPECT_LE(mostWaiting, 1000u + 100u) << "more waited to be read than the bound";
  ASSERT_EQ(static_cast<int>(order.size()), kPackets) << "packets refused at the bound never came again";
  for (int i = 0; i < kPackets; i++) EXPECT_EQ(order[i], i) << "out of order at " << i;
}

// Datagrams that are not ENet's, from the address of the connected peer: each goes no
// further than the host (npm's package handed those looking like JSON to the program).
TEST(PageEnet, DatagramsThatAreNotEnetsMakeNoEventAndTheMatchGoesOn) {
  Pair pair;
  ASSERT_TRUE(pair.server && pair.client);
  ASSERT_TRUE(pair.Connect());
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = pair.serverAddress.host;
  to.sin_port = htons(pair.serverAddress.port);
  const char* junk[] = {"{}", "{\"type\":\"telex\"}", "{\"a\":1}\n", "\xff\xff\xff\xff", "x"};
  for (const char* j : junk)
    ASSERT_GE(sendto(pair.client->socket, j, std::strlen(j), 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  pair.Send(16, 7, ENET_PACKET_FLAG_RELIABLE);
  int others = 0;
  bool came = false;
  pair.Run(1500, [&](const ENetEvent& e) {
    if (e.type == ENET_EVENT_TYPE_RECEIVE) came = e.packet->dataLength == 16 && e.packet->data[0] == 7;
    else others++;
    return came;
  });
  EXPECT_EQ(others, 0) << "a datagram that is not ENet's made an event";
  EXPECT_TRUE(came) << "the packet after the junk did not come";
}

int swallowed = 0;
int ENET_CALLBACK Swallow(ENetHost* host, ENetEvent*) {
  swallowed++;
  return host->receivedDataLength > 0 ? 1 : 0;
}

TEST(PageEnet, TheInterceptSeesEveryDatagramFirstAndWhatItTakesGoesNoFurther) {
  Pair pair;
  ASSERT_TRUE(pair.server && pair.client);
  swallowed = 0;
  pair.server->intercept = Swallow;
  bool connected = false;
  pair.Run(1200, [&](const ENetEvent& e) { return connected = e.type == ENET_EVENT_TYPE_CONNECT; });
  EXPECT_GT(swallowed, 0) << "the intercept never ran";
  EXPECT_FALSE(connected) << "a datagram the intercept took still connected";
  pair.server->intercept = nullptr;
  EXPECT_TRUE(pair.Connect()) << "with the intercept gone, the connection's retries got through";
}

TEST(PageEnet, TheFirstAcknowledgementGivesTheRoundTripAtOnce) {
  Pair pair;
  ASSERT_TRUE(pair.server && pair.client);
  ASSERT_TRUE(pair.Connect());
  EXPECT_EQ(pair.toServer->roundTripTime, static_cast<enet_uint32>(ENET_PEER_DEFAULT_ROUND_TRIP_TIME))
      << "the round trip was measured before anything was acknowledged";
  pair.Send(16, 1, ENET_PACKET_FLAG_RELIABLE);
  pair.Run(1000, [&](const ENetEvent& e) { return e.type == ENET_EVENT_TYPE_RECEIVE; });
  for (int i = 0; i < 50 && enet_list_empty(&pair.toServer->sentReliableCommands) == 0; i++)
    pair.Run(2, [](const ENetEvent&) { return false; });
  ASSERT_TRUE(enet_list_empty(&pair.toServer->sentReliableCommands)) << "the packet was never acknowledged";
  // The loopback answers within milliseconds; 1.3.5 alone would say 500 - 500/8 + rtt/8, about 440 ms.
  EXPECT_LT(pair.toServer->roundTripTime, 100u);
}

}  // namespace
