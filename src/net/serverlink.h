// A WebSocket connection to a match server, for a room whose datagrams do not get
// through over UDP: one binary message a message of the server's, in order and never
// lost. Driven without waiting: every call does what is ready and returns.
#pragma once

#include <cstddef>
#include <cstdint>

// Starts connecting to ws://host:port/path; false when it cannot even start.
bool OpenServerLink(const char* host, uint16_t port, const char* path);
// Queues one message; those queued before the connection stands go once it does.
// False when too many wait (a server that has stopped reading).
bool SendOnServerLink(const uint8_t* data, size_t size);
// Runs what is ready: each message that came is handed to `take`. False once the
// connection is gone or could not be made; `everOpen` tells which.
bool ServiceServerLink(void (*take)(const uint8_t* data, size_t size), bool* everOpen);
// Ends the connection at once.
void CloseServerLink();
