// Players of the match server for its tests and its load test: a WebSocket or UDP
// client on one Asio event loop, with the server's messages kept in an inbox, and
// the real quarvel-server started as a child process on ports the system picks.
#pragma once

#include <sys/types.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "protocol.h"

using Bytes = std::vector<uint8_t>;

struct ServerProcess {
  pid_t pid = -1;
  int output = -1;  // the server's standard output, read without waiting
  uint16_t tcpPort = 0;
  uint16_t udpPort = 0;
  std::string log;  // what it printed so far
};

// Starts the server (the path from QUARVEL_SERVER_PATH) on the loopback with the
// options given; false when it does not say where it listens within five seconds.
bool StartServerProcess(ServerProcess* server, const std::vector<std::string>& options);
// Reads what it printed since; returns the whole log.
const std::string& ReadServerLog(ServerProcess* server);
// Sends SIGTERM and waits (up to ten seconds) for its end; its exit status, or -1.
int StopServerProcess(ServerProcess* server);

struct Player {
  bool overUdp = false;
  boost::asio::io_context* io = nullptr;
  std::unique_ptr<boost::beast::websocket::stream<boost::asio::ip::tcp::socket>> ws;
  std::unique_ptr<boost::asio::ip::udp::socket> udp;
  boost::asio::ip::udp::endpoint server;
  uint64_t token = 0;
  std::deque<Bytes> inbox;      // the server's messages (over UDP without the token), Seat aside
  uint64_t seatToken = 0;       // the seat's token of the last Seat message
  bool closed = false;          // the connection is gone (over UDP: never)
  boost::beast::flat_buffer buffer;
  uint8_t datagram[2048];
  std::deque<Bytes> outbox;     // WebSocket messages waiting to be written
  bool writing = false;
  bool reading = true;          // false: the player stops reading (a test of a slow reader)
  // Called for each message instead of the inbox when set.
  std::function<void(const uint8_t*, size_t)> onMessage;
  // Closes the sockets and runs the handlers still waiting on them, which touch the
  // player, before it goes: the event loop outlives its players.
  ~Player();
};

// Connects from `from` (any 127.x.y.z) over WebSocket to /play (or `path`); false when it cannot.
bool ConnectWebSocket(Player* p, boost::asio::io_context& io, uint16_t port, const char* from = "127.0.0.1",
                      const char* path = "/play", int receiveBuffer = 0);
// Opens a UDP socket bound on `from` with a random token.
bool OpenUdp(Player* p, boost::asio::io_context& io, uint16_t port, const char* from = "127.0.0.1");
// Sends one message (over UDP behind the token; Make and Join padded as they must be).
void SendMessage(Player* p, const Bytes& message, bool text = false);
// Sends raw bytes: a datagram as is, or a WebSocket binary message.
void SendRaw(Player* p, const Bytes& bytes);
// Runs the loop until the player has a message (true, taken from the inbox), or the
// time is up or the connection closed (false).
bool Receive(Player* p, Bytes* message, int timeoutMs = 3000);
// Runs the loop until the connection is closed or the time is up; true when closed.
bool WaitClosed(Player* p, int timeoutMs = 3000);
// Runs the loop this long.
void RunFor(boost::asio::io_context& io, int ms);
void Close(Player* p);

Bytes MakeMessage();
Bytes JoinMessage(const std::string& code);
Bytes RetakeMessage(const std::string& code, uint64_t seatToken);
Bytes RelayMessage(const Bytes& payload);
Bytes PingMessage(uint32_t stamp);
// The code of a Room message, or "".
std::string CodeOf(const Bytes& message);
