#pragma once
// The ride's shared game state: the chosen options and map, the speed and options events and
// the current map's respawn points. One shared data object for the whole run, owned by no
// behaviour; the options are stored elsewhere.
#include <string>
#include <vector>

#include "Scripts/GameData/RespawnInfo.h"
#include "platform/core/AssetStore.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/core/Result.h"
#include "platform/core/Weak.h"

namespace zel {
class Engine;
}

namespace Zelvarra {

class GameData : public zel::Asset {
 public:
  /// Control scheme: 0 virtual joystick, 1 arrow buttons, 2 tilt. A file that leaves it out gets
  /// DefaultUIControl for the device.
  int currentUIControl = 0;
  /// Shadow option.
  int useShadows = 1;
  /// Index of the chosen map.
  int currentMap = 0;
  /// Raised by UpdateSpeed with (whole km/h, gear).
  zel::Event<int, int> onSpeedChanged;
  /// Last whole-number speed sent with onSpeedChanged.
  int lastvel = 0;
  /// The current map's respawn positions and rotations (the map's own arrays, not copies);
  /// null before a map hands them over and once the component that holds them is destroyed.
  const std::vector<zel::Vec3>* respawns() const { return respawnOwner_ ? respawns_ : nullptr; }
  const std::vector<zel::Quat>* dirs() const { return respawnOwner_ ? dirs_ : nullptr; }
  /// Raised when the options are saved.
  zel::Event<> onOptionsChanged;

  /// Raises onSpeedChanged when the whole-number |speed| differs from the last one sent.
  void UpdateSpeed(float speed, int gear);
  /// Keeps references to the map's arrays, held by `owner` (the map's respawn component): they
  /// read as none once it is destroyed with its map.
  void SetRespawns(const zel::Component& owner, const std::vector<zel::Vec3>& points,
                   const std::vector<zel::Quat>& rotations);
  /// The nearest respawn point (the first of equally near ones) with its rotation.
  RespawnInfo GetClosestRespawn(const zel::Vec3& position) const;

  ZEL_FIELDS(currentUIControl, useShadows, currentMap)

  /// The scheme a player starts with: the joystick on a touch screen, else the arrow buttons
  /// (the keyboard's own layout; a floating stick needs a finger).
  static int DefaultUIControl(bool touchScreen) { return touchScreen ? 0 : 1; }
  /// The asset loader: the strict record, with the device's default scheme when none is given.
  static zel::Result<std::unique_ptr<GameData>> Load(zel::Engine& engine, const std::string& path);

 private:
  zel::Weak<const zel::Component> respawnOwner_;
  const std::vector<zel::Vec3>* respawns_ = nullptr;
  const std::vector<zel::Quat>* dirs_ = nullptr;
};

}  // namespace Zelvarra
