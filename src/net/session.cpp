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
int netMatchNumber = 0;
bool netPeerWantsAgain = false;
uint32_t netReconnects = 0;
uint32_t netLastRejoinMs = 0;
uint32_t netLastRejoinTick = 0;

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
static uint64_t matchToken = 0;      // the host's secret of the match being played
static bool wantsAgain = false;      // between matches: this side's player wants another
static uint32_t rejoinFrom = 0;      // ms of the last packet before the connection was lost
static uint32_t rejoinTryAt = 0;     // the joiner's: ms when its try to connect again began
static uint32_t rejoinRetryAt = 0;   // ... and when to begin another (0: not before the try runs out)

// The host's connections that have not said a Hello yet, by slot.
struct Candidate {
  bool open;
  uint32_t since;  // ms when it connected
  bool greeted;    // while the host waits for its joiner to connect again: said a Hello that matches
};
static Candidate candidates[kNetSlots];
static int chosenSlot = -1;  // the host's peer, once one said a Hello that matches

// The first ending wins, so a connection lost after a mismatch cannot replace its message. The
// transport is left open for the caller to flush and close.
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

// The match's token: from the system's random source, so that no one else can say it.
static uint64_t NewToken() {
  uint64_t token = 0;
  if (FILE* f = std::fopen("/dev/urandom", "rb")) {
    if (std::fread(&token, sizeof token, 1, f) != 1) token = 0;
    std::fclose(f);
  }
  if (token == 0) token = (static_cast<uint64_t>(now) << 32 ^ netSeed) * 0x9E3779B97F4A7C15ull;
  return token ? token : 1;
}

static NetPacket OwnHello() {
  NetPacket hello;
  hello.kind = kNetHello;
  hello.protocol = static_cast<uint16_t>(netProtocol);
  std::snprintf(hello.version, sizeof hello.version, "%s", ownVersion);
  return hello;
}

// The answer to a ping: its time stamp sent back.
static NetPacket PongTo(const NetPacket& ping) {
  NetPacket pong;
  pong.kind = kNetPong;
  pong.tick = ping.tick;
  return pong;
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
  for (Candidate& c : candidates) c = Candidate{false, 0, false};
  netMatchNumber = 0;
  netPeerWantsAgain = wantsAgain = false;
  matchToken = 0;
  netReconnects = netLastRejoinMs = netLastRejoinTick = 0;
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

static void StartPlaying(int delay, uint64_t token, int match) {
  StartLockstep(delay);
  matchToken = token;
  netMatchNumber = match;
  netPeerWantsAgain = wantsAgain = false;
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
  p.match = static_cast<uint8_t>(netMatchNumber);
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

static const char kLostMessage[] = "The connection to the other player was lost.";

// The host's start of a match: the seed, the input delay and the match's token.
static void SendStart(uint32_t nowMs) {
  NetPacket start;
  start.kind = kNetStart;
  start.seed = netSeed;
  start.delay = static_cast<uint8_t>(InputDelay());
  start.token = NewToken();
  start.match = static_cast<uint8_t>(netMatchNumber + 1);
  Send(start, nowMs);
  StartPlaying(start.delay, start.token, netMatchNumber + 1);
}

// Between matches, the host starts the next once both players want it.
static void StartAnotherWhenBothWant(uint32_t nowMs) {
  if (!netIsHost || netStage != kNetBetweenMatches || !wantsAgain || !netPeerWantsAgain) return;
  // The round trip of the next match is ENet's, measured on this side's clock all along.
  netRoundTrip = TransportRoundTrip();
  if (netRoundTrip > kNetLongestRoundTripMs) netRoundTrip = kNetLongestRoundTripMs;
  SendStart(nowMs);
}

// What this side holds of the other's: its keys up to `ack`, its digests up to `tick`.
static NetPacket OwnRejoin() {
  NetPacket rejoin;
  rejoin.kind = kNetRejoin;
  rejoin.token = matchToken;
  rejoin.match = static_cast<uint8_t>(netMatchNumber);
  rejoin.ack = lockstepRemoteNext - 1;
  rejoin.tick = NewestRemoteDigestTick();
  return rejoin;
}

// The connection of the match is lost: the match stands still until it is made again.
static void LoseLink(uint32_t nowMs) {
  if (TransportWayIsGone()) return Over(kNetLost, kLostMessage);  // a room that closed does not come back
  netStage = kNetReconnecting;
  rejoinFrom = lastHeard;
  ForgetPeer();
  chosenSlot = -1;
  rejoinTryAt = nowMs;
  // The joiner connects again at once; the host waits for it.
  rejoinRetryAt = netIsHost ? 0 : nowMs;
}

// The other side's Rejoin over the new connection: what it lacks goes again, and the
// match goes on from the tick both hold the keys of.
static void GoOnAfterRejoin(const NetPacket& p, uint32_t nowMs) {
  if (!RewindRemoteAck(p.ack)) return Over(kNetBroken, "The other player's game sent something this game does not understand.");
  netStage = kNetPlaying;
  netReconnects++;
  netLastRejoinMs = nowMs - rejoinFrom;
  netLastRejoinTick = ConfirmedTick();
  lastHeard = remoteProgressAt = nowMs;
  peerPauseSince = 0;
  netPeerPaused = false;  // a pause the other side still has open it says again
  uint32_t ticks[16];
  uint64_t digests[16];
  const int count = LocalDigestsAfter(p.tick, ticks, digests, 16);
  for (int i = 0; i < count; i++) {
    NetPacket d;
    d.kind = kNetDigest;
    d.tick = ticks[i];
    d.digest = digests[i];
    Send(d, nowMs);
  }
  if (localPaused) SendKind(kNetPause, nowMs);
  SendInputs(nowMs);
}

static void Handle(const NetPacket& p, uint32_t nowMs) {
  const bool playing = netStage == kNetPlaying;
  const bool between = netStage == kNetBetweenMatches;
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
      if (netIsHost || !peerHelloSeen) return Broken();
      if (between) {
        // The next match, once this side asked for it.
        if (!wantsAgain || p.match != static_cast<uint8_t>(netMatchNumber + 1)) return Broken();
      } else if (netStage != kNetHandshaking || p.match != 1) {
        return Broken();
      }
      netSeed = p.seed;
      netRoundTrip = TransportRoundTrip();  // the host measured its own; ENet's is ours
      StartPlaying(p.delay, p.token, p.match);
      return;
    case kNetInput:
      // The host's first inputs may overtake its start, and those of a match that
      // ended may come after its end; they come again, or are of no more use.
      if (!playing) {
        if ((netStage == kNetHandshaking && !netIsHost) || between) return;
        return Broken();
      }
      if (p.match != static_cast<uint8_t>(netMatchNumber)) return;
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
      if (between) return;  // of the match that ended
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
      if (between) return;
      if (!playing) return Broken();
      netPeerPaused = p.kind == kNetPause;
      if (netPeerPaused && peerPauseSince == 0) peerPauseSince = nowMs ? nowMs : 1;
      // Its keys may take a moment to come again; its pause limit runs on until they do.
      if (!netPeerPaused) remoteProgressAt = nowMs;
      return;
    case kNetMatchOver:
      // Both players may end the match at once.
      if (between) return;
      if (!playing) return Broken();
      netStage = kNetBetweenMatches;
      netPeerPaused = localPaused = false;
      wantsAgain = netPeerWantsAgain = false;
      return;
    case kNetAgain:
      if (!between) return Broken();
      netPeerWantsAgain = true;
      return StartAnotherWhenBothWant(nowMs);
    case kNetPing: return Send(PongTo(p), nowMs);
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
        SendStart(nowMs);
      }
      return;
    case kNetBye:
      if (p.reason == kNetByeOutOfStep)
        return Over(kNetOutOfStep, "The two games went out of step, and the match had to end.");
      if (between) return Over(kNetPeerEnded, "The other player went back to the menu.");
      return Over(kNetPeerEnded, "The other player ended the game.");
    default: return Broken();
  }
}

// The joiner's new connection, before the host has taken it as its player's again:
// only the host's Rejoin counts; a refusal or a host that does not know the match
// means another try, while there is time.
static void HandleWhileRejoining(const NetEvent& event, uint32_t nowMs) {
  if (event.kind == kNetConnected) {
    Send(OwnHello(), nowMs);
    Send(OwnRejoin(), nowMs);
    return;
  }
  if (event.kind == kNetDisconnected) {
    rejoinRetryAt = nowMs + 250;
    return;
  }
  NetPacket p;
  if (!DecodeNetPacket(event.data, event.size, &p)) return;
  if (p.kind == kNetRefuse) {
    rejoinRetryAt = nowMs + 250;
    return;
  }
  if (p.kind == kNetPing) return Send(PongTo(p), nowMs);
  if (p.kind != kNetRejoin) return;  // the host's packets before its Rejoin, or a stranger's Hello
  if (p.token != matchToken || p.match != static_cast<uint8_t>(netMatchNumber)) return Over(kNetLost, kLostMessage);
  GoOnAfterRejoin(p, nowMs);
}

// The host's side of a new connection, or of a packet from one that is not its peer:
// the first to say a Hello that matches is the player; the others are turned away.
// While the host waits for its joiner to connect again, only a connection that says a
// Hello that matches and then the match's token is taken.
static void ChooseOrRefuse(const NetEvent& event, uint32_t nowMs) {
  const int slot = event.slot;
  if (slot < 0 || slot >= kNetSlots) return;
  Candidate& c = candidates[slot];
  const bool rejoining = netStage == kNetReconnecting;
  if (event.kind == kNetConnected) {
    if (netStage != kNetListening && !rejoining) {
      SendToCandidate(slot, Refusal(kNetRefusedBusy));
      DropSlot(slot, true, nowMs);
      return;
    }
    c = Candidate{true, nowMs, false};
    if (!rejoining) SendToCandidate(slot, OwnHello());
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
  if (p.kind == kNetPing) return SendToCandidate(slot, PongTo(p));  // a game may ask for a round trip before its Hello
  if (rejoining && c.greeted) {
    c.open = false;
    if (p.kind != kNetRejoin || p.token != matchToken || p.match != static_cast<uint8_t>(netMatchNumber)) {
      // Not the player of this match: it cannot take the place.
      SendToCandidate(slot, Refusal(kNetRefusedBusy));
      DropSlot(slot, true, nowMs);
      return;
    }
    ChoosePeer(slot);
    chosenSlot = slot;
    Send(OwnRejoin(), nowMs);
    GoOnAfterRejoin(p, nowMs);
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
  if (rejoining) {
    c.open = c.greeted = true;  // its token comes next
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

// A connection that does not say its Hello (and, to take a lost player's place, its
// token) in time is let go; one that said a Hello is told the host is busy.
static void LetSlowCandidatesGo(uint32_t nowMs) {
  for (int i = 0; i < kNetSlots; i++) {
    if (candidates[i].open && nowMs - candidates[i].since > kNetHelloLimitMs) {
      candidates[i].open = false;
      if (candidates[i].greeted) SendToCandidate(i, Refusal(kNetRefusedBusy));
      DropSlot(i, candidates[i].greeted, nowMs);
    }
  }
}

void ServiceNetGame(uint32_t nowMs) {
  now = nowMs;
  if (netStage == kNetOff || netStage == kNetOver) return;
  NetEvent event;
  // A bounded number of packets a call, so a flood cannot hold the game.
  for (int i = 0; i < 64 && netStage != kNetOver && PollTransport(nowMs, &event); i++) {
    const bool fromPeer = !netIsHost || (netStage != kNetListening && netStage != kNetReconnecting && event.slot == chosenSlot);
    if (netIsHost && !fromPeer) {
      ChooseOrRefuse(event, nowMs);
      continue;
    }
    if (netStage == kNetReconnecting) {
      HandleWhileRejoining(event, nowMs);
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
      if (netStage == kNetPlaying) {
        LoseLink(nowMs);  // made again, if it can be
        continue;
      }
      Over(kNetLost, kLostMessage);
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
    LetSlowCandidatesGo(nowMs);
    return;
  }
  if (netIsHost && netStage == kNetHandshaking && nowMs - handshakeSince > kNetHandshakeLimitMs) {
    LetPeerGo(nowMs);
    return;
  }
  if (netStage == kNetReconnecting) {
    if (nowMs - rejoinFrom > kNetSilenceLimitMs) {
      Over(kNetLost, kLostMessage);
      CloseTransport();
      return;
    }
    if (netIsHost) {
      LetSlowCandidatesGo(nowMs);
    } else if ((rejoinRetryAt && static_cast<int32_t>(nowMs - rejoinRetryAt) >= 0) || nowMs - rejoinTryAt >= kNetRejoinTryMs) {
      rejoinTryAt = nowMs;
      rejoinRetryAt = 0;
      if (!ReconnectToPeer()) rejoinRetryAt = nowMs + 250;
    }
    return;
  }
  // A match whose connection fell silent is made again; a connection lost otherwise
  // is lost.
  if (netStage == kNetPlaying && NetSilence(nowMs) >= (netIsHost ? kNetHostLetsLinkGoMs : kNetJoinerRejoinsMs)) {
    LoseLink(nowMs);
    return;
  }
  if (NetSilence(nowMs) > kNetSilenceLimitMs) {
    Over(kNetLost, netStage == kNetConnecting ? "The other game could not be reached." : kLostMessage);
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
  if ((netStage == kNetPlaying || netStage == kNetHandshaking || netStage == kNetBetweenMatches) &&
      nowMs - lastSent >= kNetKeepAliveMs)
    SendPing(nowMs);
}

// Unsigned subtraction stays right when the clock wraps: from 4294967290 to 10 is 16 ms.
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
  // Sent before the local comparison, so the peer gets this digest even when the comparison ends
  // the match here.
  Send(p, now);
  if (PutLocalDigest(tick, digest) != kDigestFine) {
    netOutOfStepTick = tick;
    NetPacket bye;
    bye.kind = kNetBye;
    bye.reason = kNetByeOutOfStep;
    // The Bye must precede Over and the closing, and the flush gives it up to 200 ms to arrive.
    Send(bye, now);
    Over(kNetOutOfStep, "The two games went out of step, and the match had to end.");
    FlushTransport(200);
    CloseTransport();
  }
}

void SendPauseState(bool paused) {
  if (netStage != kNetPlaying && netStage != kNetReconnecting) return;
  localPaused = paused;
  // The other side waited for this side's keys meanwhile: its time runs from now.
  if (!paused) remoteProgressAt = now;
  // Over a connection made again, the pause still open is said again.
  if (netStage == kNetPlaying) SendKind(paused ? kNetPause : kNetResume, now);
}

void EndNetGame() {
  // A match already over skips the Bye and its wait of up to 300 ms.
  if (netStage != kNetOff && netStage != kNetOver && TransportIsOpen()) {
    NetPacket bye;
    bye.kind = kNetBye;
    bye.reason = kNetByeEnded;
    Send(bye, now);
    FlushTransport(300);
  }
  CloseTransport();
  // netOutcome and netMessage keep their values, so they can still be shown until the next match
  // begins.
  netStage = kNetOff;
  netPeerPaused = false;
}

void EndNetMatch() {
  if (netStage != kNetPlaying) return EndNetGame();
  SendKind(kNetMatchOver, now);
  netStage = kNetBetweenMatches;
  netPeerPaused = false;
  localPaused = false;
  wantsAgain = netPeerWantsAgain = false;
}

void AskForAnotherMatch(uint32_t seed) {
  if (netStage != kNetBetweenMatches || wantsAgain) return;
  wantsAgain = true;
  if (netIsHost) netSeed = seed;
  SendKind(kNetAgain, now);
  StartAnotherWhenBothWant(now);
}
