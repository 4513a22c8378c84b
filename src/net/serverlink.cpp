/*
 * Runs a WebSocket client without a thread of its own: resolving, connecting, the handshake, reads
 * and writes are chained handlers that advance only while `io` is polled, so ServiceServerLink
 * must be called regularly. Messages wait in `outgoing` until the handshake is done and in
 * `received` until they are handed over. An error in a handler sets `gone`, which lasts until the
 * next OpenServerLink.
 */
#include "net/serverlink.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

constexpr size_t kMostWaiting = 1024;    // messages queued; past that the server is not reading
constexpr size_t kLongestMessage = 2048; // a message of the server's is at most 1,025 bytes

static std::unique_ptr<asio::io_context> io;
static std::unique_ptr<websocket::stream<tcp::socket>> ws;
static std::unique_ptr<tcp::resolver> resolver;
static beast::flat_buffer incoming;
static std::deque<std::vector<uint8_t>> outgoing;
static std::deque<std::vector<uint8_t>> received;
static bool writing = false, linkOpen = false, gone = false, wasOpen = false;
static std::string hostField, target;

static void Gone() {
  gone = true;
  linkOpen = false;
}

static void WriteNext() {
  // Beast allows one write at a time. The front message stays queued until its write ends, since
  // the write reads from its memory; appending to a deque does not move it.
  if (writing || !linkOpen || outgoing.empty()) return;
  writing = true;
  ws->async_write(asio::buffer(outgoing.front()), [](ErrorCode ec, size_t) {
    writing = false;
    if (ec) return Gone();
    outgoing.pop_front();
    WriteNext();
  });
}

static void ReadNext() {
  ws->async_read(incoming, [](ErrorCode ec, size_t) {
    if (ec) return Gone();
    const auto data = incoming.cdata();
    const uint8_t* bytes = static_cast<const uint8_t*>(data.data());
    received.emplace_back(bytes, bytes + data.size());
    // Without this the next message would be appended to the one just copied.
    incoming.consume(incoming.size());
    ReadNext();
  });
}

// True means only that the attempt has begun; a failure shows later, when ServiceServerLink
// returns false.
bool OpenServerLink(const char* host, uint16_t port, const char* path) {
  CloseServerLink();
  io = std::make_unique<asio::io_context>(1);
  ws = std::make_unique<websocket::stream<tcp::socket>>(*io);
  resolver = std::make_unique<tcp::resolver>(*io);
  ws->binary(true);
  ws->read_message_max(kLongestMessage);
  gone = linkOpen = wasOpen = writing = false;
  // A colon marks an IPv6 address: "::1" with port 80 becomes "[::1]:80".
  const bool bracketed = std::string(host).find(':') != std::string::npos;
  hostField = (bracketed ? "[" + std::string(host) + "]" : std::string(host)) + ":" + std::to_string(port);
  target = path;
  resolver->async_resolve(host, std::to_string(port), [](ErrorCode ec, tcp::resolver::results_type found) {
    if (ec) return Gone();
    asio::async_connect(ws->next_layer(), found, [](ErrorCode ec, const tcp::endpoint&) {
      if (ec) return Gone();
      ws->next_layer().set_option(tcp::no_delay(true));
      ws->async_handshake(hostField, target, [](ErrorCode ec) {
        if (ec) return Gone();
        linkOpen = wasOpen = true;
        ReadNext();
        WriteNext();
      });
    });
  });
  return true;
}

bool SendOnServerLink(const uint8_t* data, size_t size) {
  if (!ws || gone || outgoing.size() >= kMostWaiting) return false;
  outgoing.emplace_back(data, data + size);
  WriteNext();
  return true;
}

bool ServiceServerLink(void (*take)(const uint8_t* data, size_t size), bool* everOpen) {
  if (!io) return false;
  // A context that ran out of work is stopped, and poll would then do nothing.
  io->restart();
  io->poll();
  // Handed on only here, so that what `take` does never runs inside a handler.
  while (!received.empty()) {
    // Moved out first, as `take` may close the link and clear the queue.
    const std::vector<uint8_t> message = std::move(received.front());
    received.pop_front();
    take(message.data(), message.size());
    if (!io) return false;  // `take` closed the link
  }
  if (everOpen) *everOpen = wasOpen;
  // Told after the queue is emptied, so a last message from the server is handled before the loss.
  return !gone;
}

void CloseServerLink() {
  if (ws) {
    ErrorCode ignored;
    ws->next_layer().close(ignored);
  }
  // The handlers still queued are run to their end before what they use goes.
  if (io) {
    io->restart();
    io->poll();
  }
  // The resolver and the stream are bound to `io`, so they go before it.
  resolver.reset();
  ws.reset();
  io.reset();
  outgoing.clear();
  received.clear();
  incoming.clear();
  linkOpen = writing = false;
}
