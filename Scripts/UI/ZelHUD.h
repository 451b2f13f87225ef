#pragma once
// The ride screen's speed and gear, refreshed by the shared speed event.
#include <array>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Reflect.h"
#include "Scripts/GameData/GameData.h"
#include "platform/ui/UiText.h"

namespace Zelvarra {

class GameData;

class ZelHUD : public zel::Behaviour {
 public:
  ZelHUD();

  zel::UiText* speed = nullptr;
  zel::UiText* gear = nullptr;
  GameData* gameData = nullptr;
  /// Gear text by gear index of the speed event.
  std::array<std::string, 8> labelGear;
  ZEL_FIELDS(speed, gear, gameData)

  void OnStart() override;
  void OnDestroy() override;

  /// The speed event: v whole km/h without sign, g gear index.
  void UpdateUI(int v, int g);

 private:
  zel::Event<int, int>::Id listener_ = 0;
  GameData* listening_ = nullptr;
};

}  // namespace Zelvarra
