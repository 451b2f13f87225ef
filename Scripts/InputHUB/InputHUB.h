#pragma once
// The input hub on the ride screen's control panel: once per frame it reads the on-screen
// controls (hold buttons, look area, virtual joystick, the gravity sensor in the tilt scheme),
// merges them by the chosen control scheme, smooths the steering and writes the input record.
// Keyboard and gamepad reach it through the same buttons (see DesktopInput).
#include "Scripts/GameData/GameData.h"
#include "Scripts/InputHUB/InputBindings.h"
#include "Scripts/InputHUB/InputData.h"
#include "Scripts/UI/TouchUI.h"
#include "Scripts/UI/ZelButton.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Weak.h"
#include "platform/core/Math.h"
#include "platform/ui/VirtualJoystick.h"

namespace Zelvarra {

class ZelController;

class InputHUB : public zel::Behaviour {
 public:
  InputData* input = nullptr;
  /// Its currentUIControl picks the scheme: 0 joystick, 1 arrows, 2 tilt.
  GameData* gameData = nullptr;
  ZelButton* throttle = nullptr;
  ZelButton* brake = nullptr;
  ZelButton* arrowR = nullptr;
  ZelButton* arrowL = nullptr;
  ZelButton* wheelie = nullptr;
  ZelButton* revving = nullptr;
  zel::VirtualJoystick* joystick = nullptr;
  TouchUI* touch = nullptr;
  /// Velocity state of the steering smoothing.
  float steervel = 0.0f;
  /// The local player's bike, set when it is spawned; null until then.
  zel::Weak<ZelController> player_bike;
  /// The single hub, set when it is created.
  inline static InputHUB* Instance = nullptr;
  /// Keyboard and gamepad table (null: no desktop input).
  InputBindings* bindings = nullptr;
  /// Deflection of a physical stick (-1..1 each, y up), added to the virtual joystick's.
  zel::Vec2 padStick{0.0f};
  ZEL_FIELDS(input, gameData, throttle, brake, arrowR, arrowL, wheelie, revving, joystick, touch, bindings)

  void OnCreate() override;
  void OnDestroy() override;
  void OnUpdate() override;

  /// One merge over a frame of dt seconds.
  void Merge(float dt);
  void ChangeRiding();
  void DoTrick();
  /// A crash: rev, steering, throttle and wheelie back to rest.
  void ResetInputs();

  /// Steering smoothing time for a bike weight, seconds (0.3 at 60 kg or less, 0.45 from 250).
  static float SteerSmoothTime(float weight);
  /// The tilt scheme's steering term, -1..1, from an accelerometer reading (m/s², device
  /// frame x right, y up, z to the viewer). The sensor reads the push against gravity; its
  /// opposite in g is gravity, and a sideways tilt of 30 degrees gives full lock.
  static float TiltTerm(const zel::Vec3& accelReading);
};

}  // namespace Zelvarra
