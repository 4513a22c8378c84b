// Test players of the match server and the server as a child process.
#include "serverclient.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

// Drives a real server process and plays against it over loopback sockets. Starting the server
// yields the ports that ConnectWebSocket and OpenUdp take; from then on a chain of asynchronous
// reads feeds the player's inbox or callback, and WebSocket sends of raw bytes pass through an
// outbox. No thread runs the event loop here: handlers run only while Receive, WaitClosed, RunFor
// or a player's destructor turns it. They hold the player's plain address, so a player must stay
// where it is once connected.
extern char** environ;

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using udp = asio::ip::udp;
using ErrorCode = boost::system::error_code;

bool StartServerProcess(ServerProcess* server, const std::vector<std::string>& options) {
  const char* path = std::getenv("QUARVEL_SERVER_PATH");
#ifdef QUARVEL_SERVER_PATH_DEFAULT
  if (path == nullptr) path = QUARVEL_SERVER_PATH_DEFAULT;
#endif
  if (path == nullptr) return false;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  std::vector<std::string> args = {path, "--address", "127.0.0.1", "--port", "0"};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must not change before the spawn, and the
  // loop takes references, not copies.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  const int failed = posix_spawn(&server->pid, path, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (failed) {
    close(pipeFds[0]);
    server->pid = -1;
    return false;
  }
  server->output = pipeFds[0];
  // Without this the loop in ReadServerLog would block as soon as the pipe was empty, and the
  // five-second limit would not hold.
  fcntl(server->output, F_SETFL, O_NONBLOCK);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until) {
    pollfd waitFor{server->output, POLLIN, 0};
    poll(&waitFor, 1, 100);
    const std::string& log = ReadServerLog(server);
    unsigned tcpPort = 0, udpPort = 0;
    const size_t at = log.find("listening on TCP port ");
    // The line counts only once its newline is here: a read may stop inside a number, and 51234
    // cut to 512 would still parse.
    if (at != std::string::npos && log.find('\n', at) != std::string::npos &&
        std::sscanf(log.c_str() + at, "listening on TCP port %u (the page, /metrics, WebSocket /play) and UDP port %u",
                    &tcpPort, &udpPort) == 2) {
      server->tcpPort = uint16_t(tcpPort);
      server->udpPort = uint16_t(udpPort);
      return true;
    }
  }
  StopServerProcess(server);
  return false;
}

const std::string& ReadServerLog(ServerProcess* server) {
  char chunk[4096];
  while (server->output >= 0) {
    const ssize_t n = read(server->output, chunk, sizeof chunk);
    if (n <= 0) break;
    server->log.append(chunk, size_t(n));
    // A long run keeps the last part of what it printed.
    if (server->log.size() > (1u << 20)) server->log.erase(0, server->log.size() - (1u << 19));
  }
  return server->log;
}

int StopServerProcess(ServerProcess* server) {
  // Covers a server never started or already stopped; kill with a pid of -1 would signal every
  // process the user may signal.
  if (server->pid <= 0) return -1;
  kill(server->pid, SIGTERM);
  int status = 0;
  int result = -1;
  for (int i = 0; i < 1000; i++) {
    ReadServerLog(server);  // so that it never waits on a full pipe
    const pid_t done = waitpid(server->pid, &status, WNOHANG);
    if (done == server->pid) {
      // An end by signal follows the shell's convention: SIGTERM, 15 on Linux, gives 143.
      result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (result < 0) {
    kill(server->pid, SIGKILL);
    waitpid(server->pid, &status, 0);
  }
  ReadServerLog(server);
  close(server->output);
  server->output = -1;
  server->pid = -1;
  return result;
}

// The callback gets a pointer that is good only during the call, since the memory behind it is
// used again for the next message; the inbox gets its own copy.
static void Deliver(Player* p, const uint8_t* data, size_t size) {
  if (p->onMessage)
    p->onMessage(data, size);
  else
    p->inbox.emplace_back(data, data + size);
}

// Each handler starts the next read, so one read at a time is pending. Clearing reading takes
// effect only at the next call: a read already pending still delivers its message.
static void ReadWs(Player* p) {
  if (!p->reading || p->closed) return;
  p->ws->async_read(p->buffer, [p](ErrorCode ec, size_t size) {
    if (ec) {
      p->closed = true;
      return;
    }
    Deliver(p, static_cast<const uint8_t*>(p->buffer.data().data()), size);
    // Beast appends to the buffer, so the next message would otherwise follow this one.
    p->buffer.consume(p->buffer.size());
    ReadWs(p);
  });
}

static void ReadUdp(Player* p) {
  p->udp->async_receive(asio::buffer(p->datagram), [p](ErrorCode ec, size_t size) {
    // An aborted read or a closed socket ends the chain; after any other error it goes on with the
    // next datagram.
    if (ec == asio::error::operation_aborted || !p->udp->is_open()) return;
    if (!ec && size > kUdpTokenSize) Deliver(p, p->datagram + kUdpTokenSize, size - kUdpTokenSize);
    ReadUdp(p);
  });
}

bool ConnectWebSocket(Player* p, asio::io_context& io, uint16_t port, const char* from, const char* path,
                      int receiveBuffer) {
  p->overUdp = false;
  p->io = &io;
  p->ws = std::make_unique<websocket::stream<tcp::socket>>(io);
  ErrorCode ec;
  tcp::socket& socket = p->ws->next_layer();
  socket.open(tcp::v4(), ec);
  // Set before connect, because TCP settles its window scaling while the connection is made.
  if (receiveBuffer > 0) socket.set_option(asio::socket_base::receive_buffer_size(receiveBuffer), ec);
  socket.bind(tcp::endpoint(asio::ip::make_address(from), 0), ec);
  if (!ec) socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
  if (ec) return false;
  socket.set_option(tcp::no_delay(true), ec);
  p->ws->handshake("127.0.0.1", path, ec);
  if (ec) return false;
  p->ws->binary(true);
  ReadWs(p);
  return true;
}

bool OpenUdp(Player* p, asio::io_context& io, uint16_t port, const char* from) {
  p->overUdp = true;
  p->io = &io;
  p->udp = std::make_unique<udp::socket>(io);
  ErrorCode ec;
  p->udp->open(udp::v4(), ec);
  if (!ec) p->udp->bind(udp::endpoint(asio::ip::make_address(from), 0), ec);
  if (ec) return false;
  p->server = udp::endpoint(asio::ip::make_address("127.0.0.1"), port);
  // Zero stands for no token, so a draw of zero or a failed one is repeated; a token set
  // beforehand is kept.
  while (p->token == 0)
    if (getrandom(&p->token, sizeof p->token, 0) != sizeof p->token) p->token = 0;
  ReadUdp(p);
  return true;
}

// Beast allows one write at a time, which writing guards. The message stays at the front of the
// outbox until its handler runs, because asio::buffer only refers to the bytes; pushing at the
// back of a deque leaves it in place.
static void WriteWs(Player* p) {
  if (p->writing || p->outbox.empty() || p->closed) return;
  p->writing = true;
  p->ws->async_write(asio::buffer(p->outbox.front()), [p](ErrorCode ec, size_t) {
    p->writing = false;
    p->outbox.pop_front();
    if (ec) {
      p->closed = true;
      return;
    }
    WriteWs(p);
  });
}

void SendRaw(Player* p, const Bytes& bytes) {
  if (p->overUdp) {
    ErrorCode ec;
    p->udp->send_to(asio::buffer(bytes), p->server, 0, ec);
    return;
  }
  p->outbox.push_back(bytes);
  WriteWs(p);
}

void SendMessage(Player* p, const Bytes& message, bool text) {
  if (p->overUdp) {
    Bytes datagram(kUdpTokenSize);
    for (size_t i = 0; i < kUdpTokenSize; i++) datagram[i] = uint8_t(p->token >> (8 * i));
    datagram.insert(datagram.end(), message.begin(), message.end());
    // The minimum counts the token too. The message must not be empty, as its first byte is read
    // here.
    if ((message[0] == kMsgMake || message[0] == kMsgJoin || message[0] == kMsgRetake) && datagram.size() < kUdpMinRequest)
      datagram.resize(kUdpMinRequest, 0);
    SendRaw(p, datagram);
    return;
  }
  if (text) {
    ErrorCode ec;
    p->ws->text(true);
    p->ws->write(asio::buffer(message), ec);
    p->ws->binary(true);
    return;
  }
  SendRaw(p, message);
}

static void RunUntil(asio::io_context& io, int timeoutMs, const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done() && std::chrono::steady_clock::now() < until) {
    // An io_context that ran out of work is stopped, and run_for would return at once without
    // this.
    io.restart();
    io.run_for(std::chrono::milliseconds(5));
  }
}

bool Receive(Player* p, Bytes* message, int timeoutMs) {
  for (;;) {
    RunUntil(*p->io, timeoutMs, [p] { return !p->inbox.empty() || p->closed; });
    // The inbox is checked rather than closed, so messages that came before the connection ended
    // are still handed out.
    if (p->inbox.empty()) return false;
    *message = std::move(p->inbox.front());
    p->inbox.pop_front();
    // A client of before seats were kept would not know it: it is noted, not handed on.
    if (message->size() != 1 + kSeatTokenSize || (*message)[0] != kMsgSeat) return true;
    p->seatToken = 0;
    for (size_t i = 0; i < kSeatTokenSize; i++) p->seatToken |= uint64_t((*message)[1 + i]) << (8 * i);
  }
}

bool WaitClosed(Player* p, int timeoutMs) {
  RunUntil(*p->io, timeoutMs, [p] { return p->closed; });
  return p->closed;
}

void RunFor(asio::io_context& io, int ms) {
  RunUntil(io, ms, [] { return false; });
}

void Close(Player* p) {
  ErrorCode ec;
  if (p->ws) p->ws->next_layer().close(ec);
  if (p->udp) p->udp->close(ec);
  p->closed = true;
}

Player::~Player() {
  Close(this);
  if (io) io->poll();
}

Bytes MakeMessage() { return {kMsgMake, uint8_t(kServerProtocol)}; }

Bytes JoinMessage(const std::string& code) {
  Bytes m = {kMsgJoin, uint8_t(kServerProtocol)};
  m.insert(m.end(), code.begin(), code.end());
  return m;
}

// The token follows the code low byte first, the order in which Receive reads it from a Seat
// message.
Bytes RetakeMessage(const std::string& code, uint64_t seatToken) {
  Bytes m = {kMsgRetake, uint8_t(kServerProtocol)};
  m.insert(m.end(), code.begin(), code.end());
  for (size_t i = 0; i < kSeatTokenSize; i++) m.push_back(uint8_t(seatToken >> (8 * i)));
  return m;
}

Bytes RelayMessage(const Bytes& payload) {
  Bytes m = {kMsgRelay};
  m.insert(m.end(), payload.begin(), payload.end());
  return m;
}

Bytes PingMessage(uint32_t stamp) {
  return {kMsgPing, uint8_t(stamp), uint8_t(stamp >> 8), uint8_t(stamp >> 16), uint8_t(stamp >> 24)};
}

std::string CodeOf(const Bytes& message) {
  // The length must match exactly, so a Room message of another size gives an empty string too.
  if (message.size() != 1 + kRoomCodeLength || message[0] != kMsgRoom) return "";
  return std::string(message.begin() + 1, message.end());
}
