// The match server's sockets on one event loop: HTTP (the web page's files and
// /metrics) and the WebSocket endpoint /play on a TCP port, the game's datagrams on
// a UDP port, a sweep once a second, and a clean stop that tells every player.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <boost/asio/io_context.hpp>

struct ServeOptions {
  std::string address = "::";     // where to listen ("::" every address, IPv4 too)
  uint16_t port = 0;              // TCP; 0 lets the system choose
  int udpPort = -1;               // -1: the TCP port's number (or any when that is taken and port was 0)
  std::string site;               // folder of the web page's files; empty serves none
  size_t sendQueueLimit = 256 * 1024;  // bytes waiting for a WebSocket player that reads nothing
  uint32_t stallMs = 10000;       // a write to a player that takes this long cuts it off
};

// Opens the sockets; false (with a message on standard error) when a port cannot be had.
bool StartServing(boost::asio::io_context& io, const ServeOptions& options);
uint16_t ServingTcpPort();
uint16_t ServingUdpPort();
// Stops taking players, closes every room telling both players why, and stops the
// event loop once the last WebSocket has said goodbye (or after two seconds).
void StopServing();
// Lets go of the sockets and timers; call after the event loop ran, before it goes.
void ReleaseServing();
// The counters in the Prometheus text format.
std::string MetricsText();
