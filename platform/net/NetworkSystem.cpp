/*
 * Passes frame start and end to the registered managers, looping over a copy so callbacks can add
 * one.
 */
#include "platform/net/NetworkSystem.h"

#include "platform/net/NetworkManager.h"

namespace zel {

void NetworkSystem::BeginFrame(Engine&) {
  auto snapshot = managers_;
  for (auto* m : snapshot) m->Receive();
}

void NetworkSystem::EndFrame(Engine&) {
  auto snapshot = managers_;
  for (auto* m : snapshot) m->Send();
}

}  // namespace zel
