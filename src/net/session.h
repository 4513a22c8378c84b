// An online match between two games, from the connection to its end: the
// handshake (protocol number and version both ways, then the host's random seed
// and input delay), the inputs and digests of the lockstep, pausing, the keep-alive
// and the watchdog that ends a match whose peer fell silent. Times are the caller's
// milliseconds.
//
// The host takes the first connection that says a Hello of the same version and
// protocol within kNetHelloLimitMs; one that says another is told so and let go, one
// that says nothing is let go, and the host waits on either way. While it has its
// player, every other connection is told it is busy. Once playing, a peer whose keys
// stop coming for kNetSilenceLimitMs is lost (its own pause aside), and its pause
// ends the match after kNetPeerPauseLimitMs.
//
// A connection lost during a match is made again: the host gives the silent one up
// and waits for its joiner to connect again, the joiner connects again to the same
// address (through a match server's room, the same room), and it proves to be the
// same by the match's token, the host's secret sent with the start. Each side then
// says how far it holds the other's keys and digests, and both go on from there,
// sending again what the other lacks. Silent for kNetSilenceLimitMs, the match is lost.
//
// After a match one side ends, the connection stays: when both players want another,
// the host sends a new start (a new seed and token), and a new match begins; when
// one leaves instead, the other is told.
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/netpacket.h"

constexpr uint32_t kNetSilenceLimitMs = 10000;  // no packet for this long ends the match
constexpr uint32_t kNetKeepAliveMs = 250;       // a ping at least this often
constexpr uint32_t kNetResendMs = 15;           // inputs not acknowledged go again this often
constexpr uint32_t kNetHelloLimitMs = 3000;     // a connection to the host says its Hello within this
constexpr uint32_t kNetHandshakeLimitMs = 10000;  // ... and has its round trips measured within this
constexpr uint32_t kNetLongestRoundTripMs = 2000; // a longer round trip is no measure of a game's link
constexpr uint32_t kNetPeerPauseLimitMs = 60000;  // the other player's pause ends the match after this
constexpr int kNetPingsBeforeStart = 4;         // round trips measured before the start
constexpr uint32_t kNetHostLetsLinkGoMs = 1000;  // the host silent this long waits for its joiner to connect again
constexpr uint32_t kNetJoinerRejoinsMs = 1500;   // the joiner silent this long connects again (the host is ready by then)
constexpr uint32_t kNetRejoinTryMs = 2000;       // a try to connect again not through by then begins anew
// The input delay, in ticks: a key plays a tick after it is pressed, on both screens at
// once when the other side's keys come in time, and no later on the presser's own.
constexpr int kNetDefaultDelay = 1;

enum NetStage {
  kNetOff = 0,
  kNetListening,
  kNetConnecting,
  kNetHandshaking,
  kNetPlaying,
  kNetOver,
  kNetReconnecting,   // the match stands still while its connection is made again
  kNetBetweenMatches  // a match ended; each player chooses to play another or to leave
};

// Why a match is over.
enum NetOutcome {
  kNetGoingOn = 0,
  kNetLost,          // the peer fell silent or its connection went away
  kNetMismatch,      // the two games are of different versions or protocols
  kNetBusy,          // the host already plays with someone else
  kNetPeerEnded,     // the other player ended the match
  kNetOutOfStep,     // the digests of the two games differ
  kNetBroken,        // the peer sent something no game of ours sends
  kNetCannotListen,  // the host's port could not be had
  kNetCannotReach    // the joiner's address does not resolve
};

extern NetStage netStage;
extern NetOutcome netOutcome;
extern bool netIsHost;
extern bool netPeerPaused;     // the other player has its pause dialog open
extern uint32_t netSeed;       // the match's random seed, the host's choice
extern uint32_t netRoundTrip;  // ms, measured by the host's clock before the start (the joiner takes ENet's)
extern int netProtocol;        // the protocol number this game speaks (tests speak others)
extern int netDelayFloor;      // the host's input delay (kNetDefaultDelay; tests may ask another)
extern char netMessage[200];   // what to tell the player when the match is over
extern uint32_t netOutOfStepTick;  // the tick whose digests differed
extern int netMatchNumber;         // the match of this connection being played, from 1
extern bool netPeerWantsAgain;     // between matches: the other player wants another
// Connections made again during matches, and of the last one: how long the match stood
// without a word from the other side (ms), and the confirmed tick it went on from.
extern uint32_t netReconnects;
extern uint32_t netLastRejoinMs;
extern uint32_t netLastRejoinTick;

// Starts hosting (listening on `port`, on the loopback alone for a match server's
// room) or joining host:port; `version` is this game's. False, with netOutcome and
// netMessage set, when it cannot start.
bool HostNetGame(uint16_t port, uint32_t seed, const char* version, uint32_t nowMs, bool loopbackOnly = false);
bool JoinNetGame(const char* host, uint16_t port, const char* version, uint32_t nowMs);
// Handles everything that arrived and keeps the connection alive; call often.
void ServiceNetGame(uint32_t nowMs);
// Milliseconds since the last packet from the peer.
uint32_t NetSilence(uint32_t nowMs);

// The local input for the next tick it is due for; false when the delay allows none yet.
bool SendLocalInput(uint8_t bits);
// The local digest of a played tick; a difference ends the match.
void SendLocalDigest(uint32_t tick, uint64_t digest);
// This side's pause dialog opens or closes: the other side is told, and this side does
// not count the other's keys as missing meanwhile.
void SendPauseState(bool paused);
// Ends the match from this side (the other player is told), or closes a match
// that is over; either way the stage goes back to off.
void EndNetGame();
// This side's player ended the match: the other side is told, and the connection stays
// for another match (the stage is then kNetBetweenMatches); a match that is not being
// played ends as EndNetGame.
void EndNetMatch();
// Between matches, this side's player wants another: the host sends the start (with
// `seed`, its new random seed) once both want one, and the stage is kNetPlaying again.
void AskForAnotherMatch(uint32_t seed);
