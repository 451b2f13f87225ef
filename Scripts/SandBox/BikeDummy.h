#pragma once
// A stand-in bike for posing the rider: tips back about its rear wheel to the pitch of the
// chosen stance and turns its handlebars as trick B does.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace Zelvarra {

enum class BikeState : int { riding = 0, trickA = 1, trickB = 2 };

class BikeDummy : public zel::Behaviour {
 public:
  zel::Node* t = nullptr;
  zel::Node* rearWheel = nullptr;
  zel::Node* handlebars = nullptr;
  zel::Quat hrot{1, 0, 0, 0};
  BikeState state = BikeState::riding;
  /// Degrees.
  float wheelieangle = 0;
  float handlebarangle = 0;
  float tgtwheelieangle = 0;
  zel::Vec3 startpos{0.0f};
  zel::Quat startrot{1, 0, 0, 0};
  ZEL_FIELDS(rearWheel, handlebars, state)

  void OnStart() override;
  void OnUpdate() override;
  /// clamp01((wheelieangle - 10) / 45).
  float WheelieAngle() const;
};

}  // namespace Zelvarra
