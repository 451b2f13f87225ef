#pragma once
// The single owner of the ride's view mode: chase view (the default) or first person. A switch
// sets the game camera's lens and the global level-of-detail factor, then tells the listeners
// (the chase camera, which has the rider show the body of that view).
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "Scripts/Zelvarra/Camera/ZelCam.h"
#include "platform/render/Camera.h"

namespace Zelvarra {

class CameraManager : public zel::Behaviour {
 public:
  /// The single manager, set when it is created.
  inline static CameraManager* instance = nullptr;
  ZelCam* zelcam = nullptr;
  /// The camera on zelcam's node, taken before the first frame.
  zel::Camera* gameCam = nullptr;
  bool firstperson = false;
  /// Level-of-detail distance factor in first-person view.
  static constexpr float LODFPV = 1.6f;
  /// Told the new firstperson after each switch.
  zel::Event<bool> onCameraChanged;
  ZEL_FIELDS(zelcam)

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  bool IsFPV() const { return firstperson; }
  ZelCam* GetCam() const { return zelcam; }
  /// The view button: toggles the view, applies its lens settings, tells the listeners. Ignored
  /// while the bound bike lies crashed.
  void ChangeCamera();
};

}  // namespace Zelvarra
