/*
 * Each update starts from the default point, replaces it with the touched point if that one
 * qualifies, and eases the target toward the result.
 */
#include "Scripts/TouchLook.h"

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

namespace Zelvarra {

namespace {
/// The first finger still on the screen (the mouse is not a touch).
const zel::Pointer* PrimaryTouch(const zel::Input& in) {
  for (const auto& p : in.Pointers())
    if (p.id >= 0 && p.phase != zel::TouchPhase::Ended && p.phase != zel::TouchPhase::Cancelled) return &p;
  return nullptr;
}
}  // namespace

void TouchLook::OnUpdate() {
  worldPos = lookdefault;
  if (cam && engine().GetSystem<zel::Device>().TouchScreenPresent()) {
    if (const zel::Pointer* touch = PrimaryTouch(engine().GetSystem<zel::Input>())) {
      zel::Vec3 p = cam->ScreenPointToRay(touch->position).GetPoint(1.0f);
      // A ray point with y below 1 is dropped: at y = 0.8 the aim stays on lookdefault.
      if (p.y >= 1.0f) worldPos = p;
    }
  }
  if (lookAim) lookAim->SetPosition(zel::Ease(lookAim->Position(), worldPos, 4.0f, time().deltaTime));
}

}  // namespace Zelvarra
