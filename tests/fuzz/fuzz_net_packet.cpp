// What a peer sends in an online match, as any bytes at all: the reader takes a
// packet only when writing it again gives back the same bytes, and a stream of
// such packets fed to the lockstep queue never lets the peer run further ahead
// than the window nor read or write outside it.
#include <cstring>

#include "fuzzsupport.h"
#include "net/lockstep.h"
#include "net/netpacket.h"

// Input: packets, each behind a length byte; a length byte of 0 plays a tick with
// the local input that follows it, when the tick is ready.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartLockstep(1 + (size ? data[0] % kNetMaxDelay : 0));
  size_t at = size ? 1 : 0;
  while (at < size) {
    const size_t length = data[at++];
    if (length == 0) {
      if (at < size) PutLocalInput(data[at++] & kNetInputBits);
      if (NextTickIsReady()) {
        const uint32_t tick = PlayNextTick();
        FuzzCheck((LocalInputOf(tick) & ~kNetInputBits) == 0, "a local input of more than four keys");
        FuzzCheck((RemoteInputOf(tick) & ~kNetInputBits) == 0, "a remote input of more than four keys");
        if (tick % 60 == 0) PutLocalDigest(tick, tick);
      }
      continue;
    }
    const size_t take = length < size - at ? length : size - at;
    NetPacket packet;
    if (DecodeNetPacket(data + at, take, &packet)) {
      uint8_t again[kNetMaxPacket];
      const size_t written = EncodeNetPacket(packet, again, sizeof again);
      FuzzCheck(written == take && std::memcmp(again, data + at, take) == 0, "a packet read differs from its bytes");
      if (packet.kind == kNetInput) {
        for (int i = 0; i < packet.count; i++)
          if (!PutRemoteInput(packet.tick + static_cast<uint32_t>(i), packet.inputs[i])) break;
      } else if (packet.kind == kNetDigest) {
        PutRemoteDigest(packet.tick, packet.digest);
      }
    }
    FuzzCheck(lockstepRemoteNext <= lockstepPlayed + kLockstepWindow / 2 + 1, "the peer ran past the window");
    FuzzCheck(lockstepLocalNext <= lockstepPlayed + static_cast<uint32_t>(lockstepDelay) + 2,
              "the local input ran past the delay");
    at += take;
  }
  return 0;
}
