#pragma once
// The digital speedometer on the bike: the signed speed to the nearest whole km/h every frame.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Weak.h"
#include "platform/core/Reflect.h"
#include "platform/render/TextLabel3D.h"

namespace Zelvarra {

class ZelController;

class DigitalSpeedo : public zel::Behaviour {
 public:
  zel::TextLabel3D* speedo = nullptr;
  zel::Weak<ZelController> moto;
  ZEL_FIELDS(speedo)

  void OnStart() override;
  void OnUpdate() override;

  /// The text for a signed speed in km/h: nearest integer, halves to the even one, sign kept.
  static std::string SpeedText(float bikeSpeed);
};

}  // namespace Zelvarra
