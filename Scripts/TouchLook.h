#pragma once
// Moves a look-at target toward the point 1 m in front of the camera under the player's touch,
// and back to a default point when there is no usable touch.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/render/Camera.h"


namespace Zelvarra {

class TouchLook : public zel::Behaviour {
 public:
  /// Camera that turns the touch position into a ray.
  zel::Camera* cam = nullptr;
  /// The look-at target that is moved.
  zel::Node* lookAim = nullptr;
  /// The point aimed at this frame.
  zel::Vec3 worldPos{0.0f};
  /// World point used when there is no usable touch.
  zel::Vec3 lookdefault{-0.2f, 1.6f, -1.1f};
  ZEL_FIELDS(cam, lookAim, lookdefault)

  void OnUpdate() override;
};

}  // namespace Zelvarra
