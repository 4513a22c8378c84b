// The real quarvel-server on the loopback, on ports the system picks, with players
// over WebSocket and UDP: matches in every pairing of the two, the page and the
// metrics, a clean stop, and bad clients, each cut off while a match beside it plays on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <boost/beast/http.hpp>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "serverclient.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

// Starts a real server process for each test and talks to it through players that share one
// io_context. Tests call Start themselves, because many need their own options. The players are
// locals of the test body, so they are gone before TearDown stops the server and before io is
// destroyed.
class Server : public ::testing::Test {
 protected:
  // A fatal assertion leaves only the function it stands in, so a failed start is reported here
  // with the server's log while the test body itself goes on.
  void Start(std::vector<std::string> options = {}) {
    ASSERT_TRUE(StartServerProcess(&server, options)) << server.log;
  }
  void TearDown() override {
    // Skipped when no process is held. Otherwise the exit status must be 0, so a server that ends
    // badly fails whichever test was using it.
    if (server.pid > 0) {
      EXPECT_EQ(StopServerProcess(&server), 0) << server.log;
    }
  }
  // A player over WebSocket (or UDP) from the address given.
  std::unique_ptr<Player> NewPlayer(bool overUdp, const char* from = "127.0.0.1", const char* path = "/play",
                                    int receiveBuffer = 0) {
    auto p = std::make_unique<Player>();
    const bool ok = overUdp ? OpenUdp(p.get(), io, server.udpPort, from)
                            : ConnectWebSocket(p.get(), io, server.tcpPort, from, path, receiveBuffer);
    EXPECT_TRUE(ok) << "could not reach the server from " << from;
    return p;
  }
  // Makes a room and returns its code.
  std::string MakeRoom(Player* maker) {
    // Empty or unusable when no room was given, so callers check the code before they rely on it.
    SendMessage(maker, MakeMessage());
    Bytes answer;
    EXPECT_TRUE(Receive(maker, &answer));
    return CodeOf(answer);
  }
  // A match of two players, paired: maker first.
  void Pair(Player* maker, Player* joiner) {
    const std::string code = MakeRoom(maker);
    ASSERT_EQ(code.size(), kRoomCodeLength);
    SendMessage(joiner, JoinMessage(code));
    Bytes answer;
    // Both answers are read here, so the inboxes hold no pairing message when a test starts to
    // relay. The seat tokens are not among the answers: they are found in Player::seatToken.
    ASSERT_TRUE(Receive(joiner, &answer));
    ASSERT_EQ(answer, (Bytes{kMsgPaired, 1}));
    ASSERT_TRUE(Receive(maker, &answer));
    ASSERT_EQ(answer, (Bytes{kMsgPaired, 0}));
  }
  // A packet each way arrives unchanged.
  void ExpectRelaying(Player* a, Player* b, uint8_t mark) {
    // The two packets differ in kind, length and content, so one cannot pass for the other. The
    // mark tells rounds apart, so a packet left over from an earlier round does not match either.
    const Bytes there = {4, mark, 0, 0, 0, 1, 0x0f}, back = {9, mark, 1, 2};
    // Both are on their way before either is read, so the two directions overlap.
    SendMessage(a, RelayMessage(there));
    SendMessage(b, RelayMessage(back));
    Bytes got;
    Bytes expected = RelayMessage(there);
    expected[0] = kMsgRelayed;
    ASSERT_TRUE(Receive(b, &got)) << "mark " << int(mark);
    EXPECT_EQ(got, expected);
    expected = RelayMessage(back);
    expected[0] = kMsgRelayed;
    ASSERT_TRUE(Receive(a, &got)) << "mark " << int(mark);
    EXPECT_EQ(got, expected);
  }
  // The player is told `reason` and (over WebSocket) its connection closes.
  void ExpectClosed(Player* p, uint8_t reason) {
    Bytes got;
    // Packets relayed before the close may still be waiting and are skipped. If nothing more
    // arrives, `got` holds no close message and the comparison below fails.
    while (Receive(p, &got) && got[0] == kMsgRelayed) {
    }
    EXPECT_EQ(got, (Bytes{kMsgClosed, reason})) << CloseReasonName(reason);
    // UDP has no connection whose end could be seen, so there the message is the whole sign.
    if (!p->overUdp) {
      EXPECT_TRUE(WaitClosed(p)) << "the connection stayed open";
    }
  }
  std::string Get(const std::string& target, int* status) {
    // A connection of its own for each request, used with blocking calls. These do not run the
    // handlers of io, so the players' messages wait until the next Receive or RunFor.
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), server.tcpPort});
    // 11 is Beast's way of writing HTTP/1.1.
    http::request<http::empty_body> request(http::verb::get, target, 11);
    request.set(http::field::host, "127.0.0.1");
    http::write(socket, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    *status = int(response.result_int());
    return response.body();
  }
  // A metric's value as /metrics gives it, or -1.
  long Metric(const std::string& name) {
    int status = 0;
    const std::string text = Get("/metrics", &status);
    // The newline in front keeps the name from matching inside a comment line or a longer name,
    // and the space behind it from matching a name that merely starts the same. Labels are part of
    // the name given.
    const size_t at = text.find("\n" + name + " ");
    // Skips the newline, the name and the space, which is where the 2 comes from.
    return at == std::string::npos ? -1 : std::stol(text.substr(at + name.size() + 2));
  }
  ServerProcess server;
  asio::io_context io;
};

TEST_F(Server, MatchesRelayOverEveryPairingOfWebSocketAndUdp) {
  Start();
  const struct {
    bool makerUdp, joinerUdp;
  } pairings[] = {{false, false}, {true, true}, {false, true}, {true, false}};
  // Keeps the players of earlier pairings connected, so four matches are running by the end and
  // the counts below can be checked together.
  std::vector<std::unique_ptr<Player>> players;
  uint8_t mark = 1;
  for (const auto& pairing : pairings) {
    SCOPED_TRACE(std::string(pairing.makerUdp ? "udp" : "websocket") + " to " + (pairing.joinerUdp ? "udp" : "websocket"));
    players.push_back(NewPlayer(pairing.makerUdp));
    Player* maker = players.back().get();
    players.push_back(NewPlayer(pairing.joinerUdp));
    Player* joiner = players.back().get();
    Pair(maker, joiner);
    for (int i = 0; i < 5; i++) ExpectRelaying(maker, joiner, mark++);
    // A ping is answered in any state.
    SendMessage(joiner, PingMessage(0xA1B2C3D4));
    Bytes pong;
    ASSERT_TRUE(Receive(joiner, &pong));
    // The four bytes come back in the order they were sent, low byte first: 0xA1B2C3D4 is D4 C3 B2
    // A1.
    EXPECT_EQ(pong, (Bytes{kMsgPong, 0xD4, 0xC3, 0xB2, 0xA1}));
  }
  EXPECT_EQ(Metric("quarvel_rooms{state=\"playing\"}"), 4);
  // Two from the pairing of UDP with UDP and one from each mixed pairing.
  EXPECT_EQ(Metric("quarvel_players{transport=\"udp\"}"), 4);
  EXPECT_EQ(Metric("quarvel_players{transport=\"websocket\"}"), 4);
  // Four UDP players sent one packet in each of five rounds. A packet is counted by the transport
  // it came in on, so what was sent to them is not in the 20.
  EXPECT_EQ(Metric("quarvel_relayed_packets_total{transport=\"udp\"}"), 20);
  // One leaves: the other is told, and the log has one line as the room opened and one as it closed.
  SendMessage(players[0].get(), {kMsgLeave});
  ExpectClosed(players[1].get(), kCloseLeft);
  // Gives the server a moment to write the closing line before the log is read.
  RunFor(io, 100);
  const std::string& log = ReadServerLog(&server);
  EXPECT_NE(log.find(" opened (websocket)"), std::string::npos) << log;
  EXPECT_NE(log.find(" opened (udp)"), std::string::npos) << log;
  // The first match had five rounds of two packets.
  EXPECT_NE(log.find(" closed: left after 0 s, played, 10 packets"), std::string::npos) << log;
  EXPECT_EQ(log.find("127.0.0.1"), std::string::npos) << "no address is logged";
}

TEST_F(Server, ServesThePageAndItsMetricsAndNothingOutsideThePage) {
  // A writable array, because mkdtemp puts the real name in place of the X's.
  char folder[] = "/tmp/quarvel-site-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::ofstream(std::string(folder) + "/index.html") << "<title>Quarvel</title>";
  std::ofstream(std::string(folder) + "/.secret") << "hidden";
  // A file that does exist next to the site folder, so the 404s for it below come from the path
  // being refused and not from a missing file.
  std::ofstream(std::string(folder) + "/../quarvel-outside.txt") << "outside";
  Start({"--site", folder});
  // A null body means that only the status is checked. The outside file is asked for twice, with
  // plain dots and with %2e, which is the same path once decoded.
  const struct {
    const char* target;
    int status;
    const char* body;
  } cases[] = {
      {"/", 200, "<title>Quarvel</title>"},
      {"/index.html", 200, "<title>Quarvel</title>"},
      {"/index.html?x=1", 200, "<title>Quarvel</title>"},
      {"/missing.js", 404, nullptr},
      {"/.secret", 404, nullptr},
      {"/../quarvel-outside.txt", 404, nullptr},
      {"/%2e%2e/quarvel-outside.txt", 404, nullptr},
      {"//etc/passwd", 404, nullptr},
      {"/play", 404, nullptr},  // without an upgrade
  };
  for (const auto& c : cases) {
    int status = 0;
    const std::string body = Get(c.target, &status);
    EXPECT_EQ(status, c.status) << c.target;
    if (c.body) {
      EXPECT_EQ(body, c.body) << c.target;
    }
  }
  int status = 0;
  const std::string metrics = Get("/metrics", &status);
  EXPECT_EQ(status, 200);
  // With no room open the gauge still has its line, with the value 0, right below its type.
  EXPECT_NE(metrics.find("# TYPE quarvel_rooms gauge\nquarvel_rooms{state=\"waiting\"} 0\n"), std::string::npos);
  EXPECT_NE(metrics.find("# TYPE quarvel_relayed_bytes_total counter\n"), std::string::npos);
  // Every line is a comment or "name{labels} value".
  size_t start = 0;
  while (start < metrics.size()) {
    const size_t end = metrics.find('\n', start);
    // The last line must end in a newline too. Going on without this check would set `start` to
    // npos + 1, which is 0, and read the text forever.
    ASSERT_NE(end, std::string::npos);
    const std::string line = metrics.substr(start, end - start);
    // An empty line counts as a metric here, since line[0] is then the terminating zero, and it
    // fails for want of a space.
    if (line[0] != '#') {
      // Searched from the end, because a label's value might contain a space itself.
      const size_t space = line.rfind(' ');
      ASSERT_NE(space, std::string::npos) << line;
      EXPECT_EQ(line.find_first_not_of("0123456789", space + 1), std::string::npos) << line;
    }
    start = end + 1;
  }
  // rmdir removes an empty folder only, so the files have to go first.
  std::remove((std::string(folder) + "/index.html").c_str());
  std::remove((std::string(folder) + "/.secret").c_str());
  std::remove((std::string(folder) + "/../quarvel-outside.txt").c_str());
  rmdir(folder);
}

// Takes the same seat back twice: first while it is kept empty, then from a connection that still
// holds it, changing the transport both times.
TEST_F(Server, APlayerWhoseConnectionDropsTakesItsSeatBackOverEitherWay) {
  Start();
  auto maker = NewPlayer(false), joiner = NewPlayer(false);
  const std::string code = MakeRoom(maker.get());
  SendMessage(joiner.get(), JoinMessage(code));
  Bytes answer;
  ASSERT_TRUE(Receive(joiner.get(), &answer));
  ASSERT_TRUE(Receive(maker.get(), &answer));
  const uint64_t joinerToken = joiner->seatToken;
  ASSERT_NE(joinerToken, 0u);
  ASSERT_NE(maker->seatToken, 0u);
  // The joiner's WebSocket drops without a word; the maker is not told, and what it
  // sends meanwhile goes nowhere.
  Close(joiner.get());
  // Time for the server to notice the closed connection, so that the next packet meets an empty
  // seat. Were that packet held back and delivered later, the first ExpectRelaying below would
  // receive it instead of its own.
  RunFor(io, 200);
  SendMessage(maker.get(), RelayMessage({4, 1}));
  // Its game comes back over UDP; then over a new WebSocket while the server still
  // holds the UDP one, which is let go.
  const std::string path = "/play/" + code;
  // UDP goes first, because its player stays open while the WebSocket of the second round asks for
  // the seat.
  for (bool overUdp : {true, false}) {
    SCOPED_TRACE(overUdp ? "over udp" : "over websocket");
    auto back = NewPlayer(overUdp, "127.0.0.1", path.c_str());
    SendMessage(back.get(), RetakeMessage(code, joinerToken));
    ASSERT_TRUE(Receive(back.get(), &answer));
    EXPECT_EQ(answer, (Bytes{kMsgPaired, 1}));
    EXPECT_EQ(back->seatToken, joinerToken);
    ExpectRelaying(maker.get(), back.get(), overUdp ? 1 : 2);
    // Lets the previous connection go only now, after the retake. Doing it earlier would turn the
    // second round into another plain drop.
    joiner = std::move(back);
  }
  // One seat was kept, for the closed WebSocket. The second retake replaced a live connection, so
  // it adds to the retaken seats and not to the kept ones.
  EXPECT_EQ(Metric("quarvel_seats_kept_total"), 1);
  EXPECT_EQ(Metric("quarvel_seats_retaken_total"), 2);
  EXPECT_EQ(Metric("quarvel_rooms{state=\"playing\"}"), 1);
  // The UDP player was removed when the WebSocket took its seat, without having said that it
  // leaves.
  EXPECT_EQ(Metric("quarvel_players{transport=\"udp\"}"), 0);
  // A wrong token is refused and the match goes on.
  auto stranger = NewPlayer(false);
  SendMessage(stranger.get(), RetakeMessage(code, joinerToken + 1));
  ExpectClosed(stranger.get(), kCloseNoRoom);
  ExpectRelaying(maker.get(), joiner.get(), 3);
}

TEST_F(Server, StoppingTellsEveryPlayerWhyAndEndsCleanly) {
  Start();
  auto maker = NewPlayer(false), joiner = NewPlayer(true), waiting = NewPlayer(false);
  Pair(maker.get(), joiner.get());
  ASSERT_FALSE(MakeRoom(waiting.get()).empty());
  const pid_t pid = server.pid;
  // Sent directly, so the players can read their last messages while the server shuts down.
  // StopServerProcess then collects the exit status.
  kill(pid, SIGTERM);
  ExpectClosed(maker.get(), kCloseShutdown);
  ExpectClosed(joiner.get(), kCloseShutdown);
  ExpectClosed(waiting.get(), kCloseShutdown);
  EXPECT_EQ(StopServerProcess(&server), 0);
  EXPECT_NE(server.log.find("stopped"), std::string::npos);
  EXPECT_NE(server.log.find("closed: shutdown"), std::string::npos);
}

// ---- bad clients

TEST_F(Server, OversizedMalformedAndTextMessagesCutTheSenderAndSpareTheNextMatch) {
  Start();
  // These two come from addresses that no bad client uses, so a limit met by the others cannot
  // touch them.
  auto a = NewPlayer(false, "127.0.0.2"), b = NewPlayer(true, "127.0.0.3");
  Pair(a.get(), b.get());
  // One bad message per case, with what the sender must see. The text case carries the bytes of a
  // Make, so it is the type of WebSocket frame that gets it refused.
  const struct {
    const char* what;
    Bytes message;
    bool text;
    bool inMatch;     // sent by a paired player (its partner must be told it left)
    uint8_t reason;   // 0: the connection is cut without a word (WebSocket's own limit)
  } cases[] = {
      {"oversized", Bytes(4000, kMsgRelay), false, true, 0},
      {"unknown kind", {0x77, 1, 2}, false, true, kCloseBadMessage},
      {"a text message", {kMsgMake, 1}, true, false, kCloseBadMessage},
      {"a relay before any room", {kMsgRelay, 1}, false, false, kCloseBadMessage},
      {"another protocol", {kMsgMake, 99}, false, false, kCloseProtocol},
      {"a join of a bad code", {kMsgJoin, 1, 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a'}, false, false, kCloseBadMessage},
  };
  uint8_t mark = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new player for each case, since the one before it has been cut.
    auto bad = NewPlayer(false, "127.0.0.9");
    std::unique_ptr<Player> partner;
    if (c.inMatch) {
      partner = NewPlayer(false, "127.0.0.10");
      Pair(bad.get(), partner.get());
    }
    SendMessage(bad.get(), c.message, c.text);
    if (c.reason != 0)
      ExpectClosed(bad.get(), c.reason);
    else
      EXPECT_TRUE(WaitClosed(bad.get()));
    if (partner) ExpectClosed(partner.get(), kCloseLeft);
    // Run after each case, so a match disturbed by one of them shows under that case's name.
    ExpectRelaying(a.get(), b.get(), mark++);
  }
  // Garbage datagrams are read and dropped without an answer.
  auto junk = NewPlayer(true, "127.0.0.11");
  // Too short, too long and meaningless ones, sent raw without the framing SendMessage would add.
  for (const Bytes& d : {Bytes{1, 2, 3}, Bytes(40, 0xff), Bytes(3000, 1), Bytes(8, 0)}) SendRaw(junk.get(), d);
  Bytes got;
  // Silence is the expected result, so it waits just 300 ms for an answer.
  EXPECT_FALSE(Receive(junk.get(), &got, 300));
  ExpectRelaying(a.get(), b.get(), mark++);
}

TEST_F(Server, AFloodIsCutOffAndTheNextMatchPlaysOn) {
  Start({"--messages-per-second", "200"});
  auto a = NewPlayer(false, "127.0.0.2"), b = NewPlayer(false, "127.0.0.3");
  Pair(a.get(), b.get());
  for (bool overUdp : {false, true}) {
    SCOPED_TRACE(overUdp ? "udp" : "websocket");
    auto flooder = NewPlayer(overUdp, "127.0.0.9"), victim = NewPlayer(false, "127.0.0.10");
    Pair(flooder.get(), victim.get());
    // Far more than the limit of 200 a second lets through, even with two seconds' worth saved up,
    // which is 400. What passes before the cut reaches the victim, and ExpectClosed reads past it.
    for (int i = 0; i < 3000; i++) SendMessage(flooder.get(), RelayMessage({4, 1, 2, 3}));
    ExpectClosed(flooder.get(), kCloseLimit);
    ExpectClosed(victim.get(), kCloseLeft);
    ExpectRelaying(a.get(), b.get(), overUdp ? 2 : 1);
    // Both rounds flood from the same address. Without the pause the UDP round would start with an
    // allowance already used up, and its pairing could fail.
    RunFor(io, 2100);  // the flooder's address has its allowance back
  }
}

TEST_F(Server, ARoomNeverPlayedAndAConnectionThatAsksNothingAreClosed) {
  // Short limits, so that the closings come within about a second of real time.
  Start({"--waiting-room-seconds", "1", "--first-message-ms", "1000"});
  auto lonely = NewPlayer(false), idle = NewPlayer(false);
  auto lonelyUdp = NewPlayer(true);
  ASSERT_FALSE(MakeRoom(lonely.get()).empty());
  ASSERT_FALSE(MakeRoom(lonelyUdp.get()).empty());
  ExpectClosed(lonely.get(), kCloseNobodyCame);
  ExpectClosed(lonelyUdp.get(), kCloseNobodyCame);
  ExpectClosed(idle.get(), kCloseBadMessage);
  // One WebSocket room and one UDP room. The idle connection had no room, so it does not count
  // here.
  EXPECT_EQ(Metric("quarvel_rooms_closed_total{reason=\"nobody-came\"}"), 2);
}

TEST_F(Server, CodesGuessedInBulkAreRefusedAndTheRightPlayerStillJoins) {
  Start({"--codes-per-minute", "10"});
  auto maker = NewPlayer(false, "127.0.0.2");
  const std::string code = MakeRoom(maker.get());
  ASSERT_FALSE(code.empty());
  std::string guess = code;
  int refused = 0, limited = 0;
  for (int i = 0; i < 40; i++) {
    // Changes positions 1 to 7 in turn and leaves position 0, the letter of the server process, as
    // it is. The changes add up from guess to guess, and each letter comes from those a code may
    // have, so a guess is readable.
    guess[1 + i % 7] = kRoomCodeLetters[(i * 7) % kRoomCodeLetterCount];
    if (guess == code) continue;
    // Half over WebSocket, half over UDP, from the same address.
    auto guesser = NewPlayer(i % 2 == 1, "127.0.0.9");
    SendMessage(guesser.get(), JoinMessage(guess));
    Bytes answer;
    ASSERT_TRUE(Receive(guesser.get(), &answer));
    refused += answer == Bytes{kMsgClosed, kCloseNoRoom};
    limited += answer == Bytes{kMsgClosed, kCloseLimit};
  }
  EXPECT_EQ(refused, 10);
  // Forty guesses less the ten that were looked up leave thirty. One less is accepted, for a guess
  // that happened to equal the code and was skipped.
  EXPECT_GE(limited, 29);
  auto lucky = NewPlayer(false, "127.0.0.9");
  SendMessage(lucky.get(), JoinMessage(code));
  // The right code from the guesser's address is refused with the limit, as a wrong one would be.
  ExpectClosed(lucky.get(), kCloseLimit);
  // The joined path is a temporary string, which lives until this call is over. NewPlayer must
  // therefore be done with the pointer when it returns.
  auto invited = NewPlayer(false, "127.0.0.3", ("/play/" + code).c_str());
  SendMessage(invited.get(), JoinMessage(code));
  Bytes answer;
  ASSERT_TRUE(Receive(invited.get(), &answer));
  EXPECT_EQ(answer, (Bytes{kMsgPaired, 1}));
  ASSERT_TRUE(Receive(maker.get(), &answer));
  EXPECT_EQ(answer, (Bytes{kMsgPaired, 0}));
  ExpectRelaying(maker.get(), invited.get(), 1);
}

TEST_F(Server, AClientThatStopsReadingIsCutOffAndTheNextMatchPlaysOn) {
  Start({"--send-queue-bytes", "32768", "--stall-ms", "1500"});
  auto a = NewPlayer(false, "127.0.0.2"), b = NewPlayer(true, "127.0.0.3");
  Pair(a.get(), b.get());
  auto sender = NewPlayer(false, "127.0.0.4");
  // A small receive buffer, so the system takes in little on the deaf player's behalf and the
  // unsent packets pile up in the server sooner.
  auto deaf = NewPlayer(false, "127.0.0.5", "/play", 4096);
  Pair(sender.get(), deaf.get());
  deaf->reading = false;
  RunFor(io, 50);  // its read in flight ends with the next message; then it reads no more
  // A match's worth of packets a second, a kilobyte each, for up to twenty seconds.
  bool told = false;
  for (int i = 0; i < 1000 && !told; i++) {
    SendMessage(sender.get(), RelayMessage(Bytes(1000, uint8_t(i))));
    RunFor(io, 20);
    // Looks through the inbox directly, because Receive would wait for a message and the sender
    // normally gets none until its partner is cut.
    for (const Bytes& m : sender->inbox) told = told || m == Bytes{kMsgClosed, kCloseLeft};
    // About once a second, with marks 0 to 19. The last check uses 99, which none of these can
    // have.
    if (i % 50 == 0) ExpectRelaying(a.get(), b.get(), uint8_t(i / 50));
  }
  EXPECT_TRUE(told) << "the sender was not told its partner is gone";
  EXPECT_TRUE(WaitClosed(sender.get()));
  ExpectRelaying(a.get(), b.get(), 99);
  // Exactly one player was cut for this: the sender, which kept reading, lost its match but is not
  // counted as too slow.
  EXPECT_EQ(Metric("quarvel_players_cut_total{reason=\"too-slow\"}"), 1);
}

TEST_F(Server, OneAddressHoldsSoManyConnections) {
  Start({"--connections-per-address", "3"});
  std::vector<std::unique_ptr<Player>> held;
  for (int i = 0; i < 3; i++) held.push_back(NewPlayer(false, "127.0.0.9"));
  auto over = std::make_unique<Player>();
  // Calls ConnectWebSocket itself, since NewPlayer would report the refusal as a failure.
  EXPECT_FALSE(ConnectWebSocket(over.get(), io, server.tcpPort, "127.0.0.9")) << "a fourth connection";
  auto other = NewPlayer(false, "127.0.0.10");
  EXPECT_FALSE(MakeRoom(other.get()).empty());
  Close(held.back().get());
  // The place is free once the server has noticed the close, which takes a moment.
  RunFor(io, 200);
  auto again = std::make_unique<Player>();
  EXPECT_TRUE(ConnectWebSocket(again.get(), io, server.tcpPort, "127.0.0.9")) << "once one of the three closed";
}
