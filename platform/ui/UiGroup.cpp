#include "platform/ui/UiGroup.h"

#include <algorithm>

#include "platform/core/Node.h"
#include "platform/ui/UiNodeUtil.h"

namespace zel {

bool UiGroup::TakesPointers(const Node* n) {
  for (const Node* p = n; p; p = p->parent())
    if (AnyLive<UiGroup>(p, [](UiGroup* g) { return !g->interactable || !g->blocksRaycasts; })) return false;
  return true;
}

float UiGroup::AlphaOf(const Node* n) {
  if (!n) return 1.0f;
  // From the root down, so that a floor lifts what the groups above it made faint.
  float a = AlphaOf(n->parent());
  AnyLive<UiGroup>(n, [&](UiGroup* g) {
    a *= Clamp01(g->alpha);
    if (a > 0.0f) a = std::max(a, Clamp01(g->minAlpha));
    return false;
  });
  return a;
}

}  // namespace zel
