// Messages from the host to a client (spawns, states, calls, poses, despawns).
#include "fuzz/FuzzRig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zelfuzz::FuzzRig rig;
  if (size == 0) return 0;
  rig.Inject(rig.client, data[0] & 1 ? zel::Channel::Unreliable : zel::Channel::Reliable, data + 1, size - 1);
  return 0;
}
