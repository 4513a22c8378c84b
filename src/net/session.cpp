#include "net/session.h"

#include <cstdio>
#include <cstring>

#include "net/lockstep.h"
#include "net/transport.h"

NetStage netStage = kNetOff;
NetOutcome netOutcome = kNetGoingOn;
bool netIsHost = false;
bool netPeerPaused = false;
uint32_t netSeed = 0;
uint32_t netRoundTrip = 0;
int netProtocol = kNetProtocol;
int netDelayFloor = kNetDefaultDelay;
char netMessage[200] = "";
uint32_t netOutOfStepTick = 0;

static char ownVersion[kNetVersionSize + 1];
static bool peerHelloSeen = false;
static uint32_t lastHeard = 0;
static uint32_t lastSent = 0;
static uint32_t now = 0;  // the caller's time at its last call
static int pongs = 0;
static uint32_t roundTripSum = 0;
static uint32_t lastInputsSent = 0;  // ms when the inputs last went out
static uint32_t ackSent = 0;         // the acknowledgement they carried
static bool localPaused = false;     // this side's pause dialog is open
static uint32_t remoteProgressAt = 0;  // ms when a new input of the other side last came (or a pause ended)
static uint32_t peerPauseSince = 0;    // ms when the other side's pause began, 0 when it played since
static uint32_t handshakeSince = 0;    // ms when the host's chosen peer said its Hello
static uint32_t pingNumber = 0;        // what the host's last ping carries, to be sent back
static uint32_t pingSentAt = 0;        // ms when it went, by the host's own clock
static bool pingOut = false;

// The host's connections that have not said a Hello yet, by slot.
struct Candidate {
  bool open;
  uint32_t since;  // ms when it connected
};
static Candidate candidates[kNetSlots];
static int chosenSlot = -1;  // the host's peer, once one said a Hello that matches

static void Over(NetOutcome outcome, const char* message) {
  if (netStage == kNetOver || netStage == kNetOff) return;
  netStage = kNetOver;
  netOutcome = outcome;
  std::snprintf(netMessage, sizeof netMessage, "%s", message);
}

static void Send(const NetPacket& packet, uint32_t nowMs) {
  uint8_t bytes[kNetMaxPacket];
  const size_t size = EncodeNetPacket(packet, bytes, sizeof bytes);
  // Inputs may be lost: every packet of them carries all the other side still lacks,
  // so none waits behind a lost one. Pings and pongs only show that the other side is
  // there, and must not wait behind a lost packet of the match to show it.
  const bool reliable = packet.kind != kNetPing && packet.kind != kNetPong && packet.kind != kNetInput;
  if (size && SendToPeer(bytes, size, reliable)) lastSent = nowMs;
}

// A reliable packet to one of the host's connections that is not (yet) its peer.
static void SendToCandidate(int slot, const NetPacket& packet) {
  uint8_t bytes[kNetMaxPacket];
  const size_t size = EncodeNetPacket(packet, bytes, sizeof bytes);
  if (size) SendToSlot(slot, bytes, size);
}

static NetPacket OwnHello() {
  NetPacket hello;
  hello.kind = kNetHello;
  hello.protocol = static_cast<uint16_t>(netProtocol);
  std::snprintf(hello.version, sizeof hello.version, "%s", ownVersion);
  return hello;
}

static NetPacket Refusal(uint8_t reason) {
  NetPacket refuse;
  refuse.kind = kNetRefuse;
  refuse.reason = reason;
  return refuse;
}

// The host's pings carry a number of its own, and the round trip is the time its
// own clock saw between the ping and the pong that sends that number back.
static void SendPing(uint32_t nowMs) {
  NetPacket ping;
  ping.kind = kNetPing;
  ping.tick = nowMs;
  if (netIsHost) {
    ping.tick = ++pingNumber;
    pingSentAt = nowMs;
    pingOut = true;
  }
  Send(ping, nowMs);
}

static void SendKind(uint8_t kind, uint32_t nowMs) {
  NetPacket p;
  p.kind = kind;
  Send(p, nowMs);
}

static void Begin(const char* version, uint32_t nowMs) {
  std::snprintf(ownVersion, sizeof ownVersion, "%s", version);
  netOutcome = kNetGoingOn;
  netMessage[0] = '\0';
  netPeerPaused = false;
  netRoundTrip = 0;
  netOutOfStepTick = 0;
  peerHelloSeen = false;
  pongs = 0;
  roundTripSum = 0;
  localPaused = false;
  peerPauseSince = 0;
  pingOut = false;
  for (Candidate& c : candidates) c = Candidate{false, 0};
  chosenSlot = -1;
  lastHeard = lastSent = now = nowMs;
}

bool HostNetGame(uint16_t port, uint32_t seed, const char* version, uint32_t nowMs, bool loopbackOnly) {
  Begin(version, nowMs);
  netIsHost = true;
  netSeed = seed;
  if (!ListenForPeer(port, loopbackOnly)) {
    netStage = kNetOver;
    netOutcome = kNetCannotListen;
    std::snprintf(netMessage, sizeof netMessage, "Port %u could not be opened: is another game using it?", port);
    return false;
  }
  netStage = kNetListening;
  return true;
}

bool JoinNetGame(const char* host, uint16_t port, const char* version, uint32_t nowMs) {
  Begin(version, nowMs);
  netIsHost = false;
  netSeed = 0;
  if (!ConnectToPeer(host, port)) {
    netStage = kNetOver;
    netOutcome = kNetCannotReach;
    std::snprintf(netMessage, sizeof netMessage, "The address %.64s could not be found.", host);
    return false;
  }
  netStage = kNetConnecting;
  return true;
}

// The input delay: each side plays its own keys this many ticks after they are
// pressed and guesses the other's, whatever the round trip.
static int InputDelay() {
  return netDelayFloor < 1 ? 1 : (netDelayFloor > kNetMaxDelay ? kNetMaxDelay : netDelayFloor);
}

static void StartPlaying(int delay) {
  StartLockstep(delay);
  netStage = kNetPlaying;
  lastInputsSent = now;
  ackSent = lockstepRemoteNext - 1;
  remoteProgressAt = now;
  peerPauseSince = 0;
}

// Every local input the other side has not acknowledged, and the acknowledgement of
// the other side's inputs held here.
static void SendInputs(uint32_t nowMs) {
  NetPacket p;
  p.kind = kNetInput;
  p.count = static_cast<uint8_t>(UnacknowledgedInputs(&p.tick, p.inputs, kNetMaxInputs));
  p.ack = lockstepRemoteNext - 1;
  Send(p, nowMs);
  lastInputsSent = nowMs;
  ackSent = p.ack;
}

static void MismatchMessage(const NetPacket& hello) {
  char message[sizeof netMessage];
  std::snprintf(message, sizeof message,
                "The other player's game does not match this one: it is version %s (protocol %u), this is %s (protocol %d).",
                hello.version[0] ? hello.version : "unnamed", hello.protocol, ownVersion, netProtocol);
  Over(kNetMismatch, message);
}

// The host's chosen peer did not finish the handshake: it is let go, and the host
// waits for another.
static void LetPeerGo(uint32_t nowMs) {
  if (chosenSlot >= 0) DropSlot(chosenSlot, false, nowMs);
  chosenSlot = -1;
  netStage = kNetListening;
  peerHelloSeen = false;
  pingOut = false;
}

static void Broken() {
  if (netIsHost && netStage == kNetHandshaking) return LetPeerGo(now);
  Over(kNetBroken, "The other player's game sent something this game does not understand.");
}

static void Handle(const NetPacket& p, uint32_t nowMs) {
  const bool playing = netStage == kNetPlaying;
  switch (p.kind) {
    case kNetHello: {
      // The host reads its candidates' Hellos before any is its peer.
      if (peerHelloSeen || netIsHost) return Broken();
      peerHelloSeen = true;
      if (p.protocol != netProtocol || std::strcmp(p.version, ownVersion) != 0) {
        Send(Refusal(kNetRefusedVersion), nowMs);
        FlushTransport(200);
        return MismatchMessage(p);
      }
      return;
    }
    case kNetRefuse:
      if (p.reason == kNetRefusedBusy)
        return Over(kNetBusy, "A match is already being played there");
      return Over(kNetMismatch, "The other player's game does not match this one: both players need the same version.");
    case kNetStart:
      if (netIsHost || !peerHelloSeen || netStage != kNetHandshaking) return Broken();
      netSeed = p.seed;
      netRoundTrip = TransportRoundTrip();  // the host measured its own; ENet's is ours
      StartPlaying(p.delay);
      return;
    case kNetInput:
      // The host's first inputs may overtake its start; they come again.
      if (!playing) {
        if (netStage == kNetHandshaking && !netIsHost) return;
        return Broken();
      }
      if (!PutRemoteAck(p.ack)) return Broken();
      switch (PutRemoteInputs(p.tick, p.inputs, p.count)) {
        case -1: return Broken();
        case 0: return;
        default:
          remoteProgressAt = nowMs;
          if (!netPeerPaused) peerPauseSince = 0;
          return;
      }
    case kNetDigest: {
      if (!playing) return Broken();
      const DigestCheck check = PutRemoteDigest(p.tick, p.digest);
      if (check == kDigestRefused) return Broken();
      if (check == kDigestDiffers) {
        netOutOfStepTick = p.tick;
        return Over(kNetOutOfStep, "The two games went out of step, and the match had to end.");
      }
      return;
    }
    case kNetPause:
    case kNetResume:
      if (!playing) return Broken();
      netPeerPaused = p.kind == kNetPause;
      if (netPeerPaused && peerPauseSince == 0) peerPauseSince = nowMs ? nowMs : 1;
      // Its keys may take a moment to come again; its pause limit runs on until they do.
      if (!netPeerPaused) remoteProgressAt = nowMs;
      return;
    case kNetPing: {
      NetPacket pong;
      pong.kind = kNetPong;
      pong.tick = p.tick;
      Send(pong, nowMs);
      return;
    }
    case kNetPong:
      if (netIsHost && netStage == kNetHandshaking && peerHelloSeen) {
        // Only the answer to the ping out counts, and only a round trip a game could have.
        if (!pingOut || p.tick != pingNumber) return;
        pingOut = false;
        const uint32_t roundTrip = nowMs - pingSentAt;
        if (roundTrip > kNetLongestRoundTripMs) return SendPing(nowMs);
        roundTripSum += roundTrip;
        if (++pongs < kNetPingsBeforeStart) return SendPing(nowMs);
        netRoundTrip = roundTripSum / static_cast<uint32_t>(pongs);
        NetPacket start;
        start.kind = kNetStart;
        start.seed = netSeed;
        start.delay = static_cast<uint8_t>(InputDelay());
        Send(start, nowMs);
        StartPlaying(start.delay);
      }
      return;
    case kNetBye:
      if (p.reason == kNetByeOutOfStep)
        return Over(kNetOutOfStep, "The two games went out of step, and the match had to end.");
      return Over(kNetPeerEnded, "The other player ended the game.");
    default: return Broken();
  }
}

// The host's side of a new connection, or of a packet from one that is not its peer:
// the first to say a Hello that matches is the player; the others are turned away.
static void ChooseOrRefuse(const NetEvent& event, uint32_t nowMs) {
  const int slot = event.slot;
  if (slot < 0 || slot >= kNetSlots) return;
  Candidate& c = candidates[slot];
  if (event.kind == kNetConnected) {
    if (netStage != kNetListening) {
      SendToCandidate(slot, Refusal(kNetRefusedBusy));
      DropSlot(slot, true, nowMs);
      return;
    }
    c = Candidate{true, nowMs};
    SendToCandidate(slot, OwnHello());
    return;
  }
  if (event.kind == kNetDisconnected) {
    c.open = false;
    return;
  }
  if (!c.open) return;
  NetPacket p;
  if (!DecodeNetPacket(event.data, event.size, &p)) {
    c.open = false;
    DropSlot(slot, false, nowMs);
    return;
  }
  if (p.kind == kNetPing) {  // a game may ask for a round trip before its Hello
    NetPacket pong;
    pong.kind = kNetPong;
    pong.tick = p.tick;
    SendToCandidate(slot, pong);
    return;
  }
  c.open = false;
  if (p.kind != kNetHello) {
    DropSlot(slot, false, nowMs);
    return;
  }
  if (p.protocol != netProtocol || std::strcmp(p.version, ownVersion) != 0) {
    // Told why, and the host goes on waiting for a game that matches.
    SendToCandidate(slot, Refusal(kNetRefusedVersion));
    DropSlot(slot, true, nowMs);
    return;
  }
  ChoosePeer(slot);
  chosenSlot = slot;
  peerHelloSeen = true;
  netStage = kNetHandshaking;
  handshakeSince = nowMs;
  lastHeard = nowMs;
  pongs = 0;
  roundTripSum = 0;
  SendPing(nowMs);
  for (int i = 0; i < kNetSlots; i++) {
    if (i != slot && candidates[i].open) {
      candidates[i].open = false;
      SendToCandidate(i, Refusal(kNetRefusedBusy));
      DropSlot(i, true, nowMs);
    }
  }
}

// This side gives the other up while it still answers: it is told the match ended.
static void GiveUp(const char* message, uint32_t nowMs) {
  NetPacket bye;
  bye.kind = kNetBye;
  bye.reason = kNetByeEnded;
  Send(bye, nowMs);
  FlushTransport(100);
  Over(kNetLost, message);
  CloseTransport();
}

void ServiceNetGame(uint32_t nowMs) {
  now = nowMs;
  if (netStage == kNetOff || netStage == kNetOver) return;
  NetEvent event;
  // A bounded number of packets a call, so a flood cannot hold the game.
  for (int i = 0; i < 64 && netStage != kNetOver && PollTransport(nowMs, &event); i++) {
    const bool fromPeer = !netIsHost || (netStage != kNetListening && event.slot == chosenSlot);
    if (netIsHost && !fromPeer) {
      ChooseOrRefuse(event, nowMs);
      continue;
    }
    if (event.kind == kNetConnected) {
      lastHeard = nowMs;
      netStage = kNetHandshaking;
      Send(OwnHello(), nowMs);
    } else if (event.kind == kNetDisconnected) {
      if (netIsHost && netStage == kNetHandshaking) {
        LetPeerGo(nowMs);  // gone before the match began: the host waits on
        continue;
      }
      Over(kNetLost, "The connection to the other player was lost.");
    } else if (event.kind == kNetReceived) {
      lastHeard = nowMs;
      NetPacket packet;
      if (!DecodeNetPacket(event.data, event.size, &packet)) Broken();
      else Handle(packet, nowMs);
    }
  }
  if (netStage == kNetOver) {
    FlushTransport(100);
    CloseTransport();
    return;
  }
  if (netStage == kNetListening) {
    // A connection that does not say its Hello in time is let go.
    for (int i = 0; i < kNetSlots; i++) {
      if (candidates[i].open && nowMs - candidates[i].since > kNetHelloLimitMs) {
        candidates[i].open = false;
        DropSlot(i, false, nowMs);
      }
    }
    return;
  }
  if (netIsHost && netStage == kNetHandshaking && nowMs - handshakeSince > kNetHandshakeLimitMs) {
    LetPeerGo(nowMs);
    return;
  }
  if (NetSilence(nowMs) > kNetSilenceLimitMs) {
    Over(kNetLost, netStage == kNetConnecting ? "The other game could not be reached."
                                              : "The connection to the other player was lost.");
    CloseTransport();
    return;
  }
  if (netStage == kNetPlaying) {
    if (netPeerPaused && nowMs - peerPauseSince > kNetPeerPauseLimitMs)
      return GiveUp("The other player's pause went on for more than a minute, and the match had to end.", nowMs);
    // A game that answers pings but sends no keys is gone as well. (One that fell
    // silent altogether is lost: that rule comes first, so a game that stopped at
    // once, its last keys a moment before its last packet, is told so.)
    if (!netPeerPaused && !localPaused && nowMs - remoteProgressAt > kNetSilenceLimitMs &&
        NetSilence(nowMs) < kNetSilenceLimitMs / 2)
      return GiveUp("The other player's keys stopped coming, and the match had to end.", nowMs);
  }
  // Inputs not yet acknowledged go again, and so does an acknowledgement not yet sent.
  if (netStage == kNetPlaying && nowMs - lastInputsSent >= kNetResendMs &&
      (lockstepAcked + 1 < lockstepLocalNext || ackSent != lockstepRemoteNext - 1))
    SendInputs(nowMs);
  if ((netStage == kNetPlaying || netStage == kNetHandshaking) && nowMs - lastSent >= kNetKeepAliveMs)
    SendPing(nowMs);
}

uint32_t NetSilence(uint32_t nowMs) { return nowMs - lastHeard; }

bool SendLocalInput(uint8_t bits) {
  if (netStage != kNetPlaying) return false;
  if (!PutLocalInput(bits & kNetInputBits)) return false;
  SendInputs(now);
  return true;
}

void SendLocalDigest(uint32_t tick, uint64_t digest) {
  if (netStage != kNetPlaying) return;
  NetPacket p;
  p.kind = kNetDigest;
  p.tick = tick;
  p.digest = digest;
  Send(p, now);
  if (PutLocalDigest(tick, digest) != kDigestFine) {
    netOutOfStepTick = tick;
    NetPacket bye;
    bye.kind = kNetBye;
    bye.reason = kNetByeOutOfStep;
    Send(bye, now);
    Over(kNetOutOfStep, "The two games went out of step, and the match had to end.");
    FlushTransport(200);
    CloseTransport();
  }
}

void SendPauseState(bool paused) {
  if (netStage != kNetPlaying) return;
  localPaused = paused;
  // The other side waited for this side's keys meanwhile: its time runs from now.
  if (!paused) remoteProgressAt = now;
  SendKind(paused ? kNetPause : kNetResume, now);
}

void EndNetGame() {
  if (netStage != kNetOff && netStage != kNetOver && TransportIsOpen()) {
    NetPacket bye;
    bye.kind = kNetBye;
    bye.reason = kNetByeEnded;
    Send(bye, now);
    FlushTransport(300);
  }
  CloseTransport();
  netStage = kNetOff;
  netPeerPaused = false;
}
