// Messages from a client to the host (commands, poses and everything a client must not send).
#include "fuzz/FuzzRig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zelfuzz::FuzzRig rig;
  if (size == 0) return 0;
  rig.Inject(rig.host, data[0] & 1 ? zel::Channel::Unreliable : zel::Channel::Reliable, data + 1, size - 1);
  return 0;
}
