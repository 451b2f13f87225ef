#pragma once
/// Opacity and touch switches for a whole subtree of the user interface. Opacities multiply
/// down nested groups; a group that is not interactable or does not block touches makes its
/// subtree invisible to pointers (a touch there reaches whatever lies behind).
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace zel {

class UiGroup : public Component {
 public:
  /// Opacity multiplier of everything below, 0..1.
  float alpha = 1.0f;
  /// Opacity floor of everything below while the groups above still show it at all, 0..1: a
  /// glyph stays legible on a control the player made faint, and hides with it at 0.
  float minAlpha = 0.0f;
  /// False: nothing below takes pointers and controls draw their disabled tint.
  bool interactable = true;
  /// False: pointers pass through everything below.
  bool blocksRaycasts = true;
  ZEL_FIELDS(alpha, minAlpha, interactable, blocksRaycasts)

  /// True when neither this group nor any live group above turns pointers off.
  static bool TakesPointers(const Node* n);
  /// Product of the live groups' opacities from the root down to `n`, each floor applied on the way.
  static float AlphaOf(const Node* n);
};

}  // namespace zel
