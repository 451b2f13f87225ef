#include "platform/ui/UiGroup.h"

#include "platform/core/Node.h"

namespace zel {

bool UiGroup::TakesPointers(const Node* n) {
  for (const Node* p = n; p; p = p->parent())
    for (auto* g : p->GetComponents<UiGroup>())
      if (g->IsLive() && (!g->interactable || !g->blocksRaycasts)) return false;
  return true;
}

float UiGroup::AlphaOf(const Node* n) {
  float a = 1.0f;
  for (const Node* p = n; p; p = p->parent())
    for (auto* g : p->GetComponents<UiGroup>())
      if (g->IsLive()) a *= Clamp01(g->alpha);
  return a;
}

}  // namespace zel
