#pragma once
// The dash panel on the bike: speed and gear in two world-space texts each, and the panel
// material's engine-speed bar ("_RPM") and in-gear lamp ("_InGear"), refreshed by the speed event.
#include <array>
#include <memory>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Weak.h"
#include "platform/core/Event.h"
#include "platform/core/Reflect.h"
#include "Scripts/GameData/GameData.h"
#include "platform/render/Material.h"
#include "platform/render/TextLabel3D.h"

namespace Zelvarra {

class GameData;
class ZelController;

class ATPanel : public zel::Behaviour {
 public:
  ATPanel();
  ~ATPanel() override;

  zel::TextLabel3D* speed1 = nullptr;
  zel::TextLabel3D* speed2 = nullptr;
  zel::TextLabel3D* gear1 = nullptr;
  zel::TextLabel3D* gear2 = nullptr;
  /// The dash material; replaced at start by this bike's own copy, so bikes do not share a dash.
  zel::Material* panel = nullptr;
  GameData* gameData = nullptr;
  zel::Weak<ZelController> bike;
  /// Gear text by gear index of the speed event.
  std::array<std::string, 8> labelGear;
  ZEL_FIELDS(speed1, speed2, gear1, gear2, panel, gameData)

  void OnStart() override;
  void OnDestroy() override;

  /// The speed event: v (whole km/h, unused: the panel shows its own bike's speed), g gear index.
  void Tick(int v, int g);

 private:
  std::unique_ptr<zel::Material> ownPanel_;
  zel::Event<int, int>::Id listener_ = 0;
  GameData* listening_ = nullptr;
};

}  // namespace Zelvarra
