#pragma once
// The showroom's picture on the selection screen: the stage camera draws into a texture the size
// of the screen's picture element while that element is shown, and rests while it is hidden (the
// main menu costs no 3D drawing).
#include "platform/core/Behaviour.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiImage.h"

namespace zel {
class RenderTexture;
}

namespace Zelvarra {

class ShowroomView : public zel::Behaviour {
 public:
  /// The stage camera (authored switched off: it draws only into the picture).
  zel::Camera* stageCamera = nullptr;
  /// The picture element that shows what the camera sees.
  zel::UiImage* picture = nullptr;
  ZEL_FIELDS(stageCamera, picture)

  void OnLateUpdate() override;
  void OnDestroy() override;

 private:
  void Release();
  zel::RenderTexture* target_ = nullptr;
};

}  // namespace Zelvarra
