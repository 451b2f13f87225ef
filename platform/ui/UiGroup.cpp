#include "platform/ui/UiGroup.h"

#include "platform/core/Node.h"
#include "platform/ui/UiNodeUtil.h"

namespace zel {

bool UiGroup::TakesPointers(const Node* n) {
  for (const Node* p = n; p; p = p->parent())
    if (AnyLive<UiGroup>(p, [](UiGroup* g) { return !g->interactable || !g->blocksRaycasts; })) return false;
  return true;
}

float UiGroup::AlphaOf(const Node* n) {
  float a = 1.0f;
  for (const Node* p = n; p; p = p->parent())
    AnyLive<UiGroup>(p, [&](UiGroup* g) {
      a *= Clamp01(g->alpha);
      return false;
    });
  return a;
}

}  // namespace zel
