// Full and change states of a behaviour with every kind of variable.
#include <cstdlib>

#include "fuzz/FuzzRig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zel::Engine engine;
  static auto* player = engine.CreateNode("p")->AddComponent<zelfuzz::FuzzPlayer>();
  if (size == 0) return 0;
  zel::WireReader r({data + 1, size - 1});
  bool full = data[0] & 1;
  bool ok = (full ? player->ReadFullState(r) : player->ReadChangeState(r)) && r.Finish();
  if (!ok) return 0;
  player->ApplyStaged();
  // A state that decoded and applied encodes and decodes again.
  zel::WireWriter w;
  player->WriteFullState(w);
  zel::WireReader again(w.bytes());
  if (!player->ReadFullState(again) || !again.Finish()) abort();
  player->ApplyStaged();
  return 0;
}
