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
  lastHeard = lastSent = now = nowMs;
}

bool HostNetGame(uint16_t port, uint32_t seed, const char* version, uint32_t nowMs) {
  Begin(version, nowMs);
  netIsHost = true;
  netSeed = seed;
  if (!ListenForPeer(port)) {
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

// Input delay from the round trip: the inputs of a tick must cross before the
// other side reaches it, with a tick to spare.
static int DelayForRoundTrip(uint32_t ms) {
  const int ticks = static_cast<int>((ms * 60 + 999) / 1000) + 1;
  const int floor = netDelayFloor < 1 ? 1 : (netDelayFloor > kNetMaxDelay ? kNetMaxDelay : netDelayFloor);
  if (ticks < floor) return floor;
  return ticks > kNetMaxDelay ? kNetMaxDelay : ticks;
}

static void StartPlaying(int delay) {
  StartLockstep(delay);
  netStage = kNetPlaying;
  lastInputsSent = now;
  ackSent = lockstepRemoteNext - 1;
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

static void Broken() { Over(kNetBroken, "The other player's game sent something this game does not understand."); }

static void Handle(const NetPacket& p, uint32_t nowMs) {
  const bool playing = netStage == kNetPlaying;
  switch (p.kind) {
    case kNetHello: {
      if (peerHelloSeen) return Broken();
      peerHelloSeen = true;
      if (p.protocol != netProtocol || std::strcmp(p.version, ownVersion) != 0) {
        NetPacket refuse;
        refuse.kind = kNetRefuse;
        refuse.reason = kNetRefusedVersion;
        Send(refuse, nowMs);
        FlushTransport(200);
        return MismatchMessage(p);
      }
      if (netIsHost) {
        NetPacket ping;
        ping.kind = kNetPing;
        ping.tick = nowMs;
        Send(ping, nowMs);
      }
      return;
    }
    case kNetRefuse:
      if (p.reason == kNetRefusedBusy)
        return Over(kNetBusy, "The other game is already playing with someone else.");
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
      if (!PutRemoteAck(p.ack) || PutRemoteInputs(p.tick, p.inputs, p.count) < 0) return Broken();
      return;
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
        roundTripSum += nowMs - p.tick;
        if (++pongs < kNetPingsBeforeStart) {
          NetPacket ping;
          ping.kind = kNetPing;
          ping.tick = nowMs;
          Send(ping, nowMs);
          return;
        }
        netRoundTrip = roundTripSum / static_cast<uint32_t>(pongs);
        NetPacket start;
        start.kind = kNetStart;
        start.seed = netSeed;
        start.delay = static_cast<uint8_t>(DelayForRoundTrip(netRoundTrip));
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

void ServiceNetGame(uint32_t nowMs) {
  now = nowMs;
  if (netStage == kNetOff || netStage == kNetOver) return;
  NetEvent event;
  // A bounded number of packets a call, so a flood cannot hold the game.
  for (int i = 0; i < 64 && netStage != kNetOver && PollTransport(nowMs, &event); i++) {
    if (event.kind == kNetConnected) {
      lastHeard = nowMs;
      netStage = kNetHandshaking;
      NetPacket hello;
      hello.kind = kNetHello;
      hello.protocol = static_cast<uint16_t>(netProtocol);
      std::snprintf(hello.version, sizeof hello.version, "%s", ownVersion);
      Send(hello, nowMs);
    } else if (event.kind == kNetDisconnected) {
      if (netStage == kNetListening) continue;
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
  if (netStage == kNetListening) return;
  if (NetSilence(nowMs) > kNetSilenceLimitMs) {
    Over(kNetLost, netStage == kNetConnecting ? "The other game could not be reached."
                                              : "The connection to the other player was lost.");
    CloseTransport();
    return;
  }
  // Inputs not yet acknowledged go again, and so does an acknowledgement not yet sent.
  if (netStage == kNetPlaying && nowMs - lastInputsSent >= kNetResendMs &&
      (lockstepAcked + 1 < lockstepLocalNext || ackSent != lockstepRemoteNext - 1))
    SendInputs(nowMs);
  if ((netStage == kNetPlaying || netStage == kNetHandshaking) && nowMs - lastSent >= kNetKeepAliveMs) {
    NetPacket ping;
    ping.kind = kNetPing;
    ping.tick = nowMs;
    Send(ping, nowMs);
  }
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
  if (netStage == kNetPlaying) SendKind(paused ? kNetPause : kNetResume, now);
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
