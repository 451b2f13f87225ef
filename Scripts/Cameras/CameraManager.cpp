#include "Scripts/Cameras/CameraManager.h"

#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/Camera/ZelCam.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"

namespace Zelvarra {

namespace {
struct Lens {
  float lod, nearClip, farClip, fov;
};
constexpr Lens kFirstPerson{CameraManager::LODFPV, 0.18f, 512.0f, 90.0f};
constexpr Lens kChase{1.0f, 1.0f, 700.0f, 60.0f};
}  // namespace

void CameraManager::OnCreate() { instance = this; }

void CameraManager::OnStart() {
  if (zelcam && zelcam->node()) gameCam = zelcam->node()->GetComponent<zel::Camera>();
  if (!gameCam) zel::Log::Warning("CameraManager sem câmera do jogo");
}

void CameraManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void CameraManager::ChangeCamera() {
  // A bike without a rider has no head to look from: the chase view stays.
  if (!firstperson && zelcam && zelcam->initialized && !zelcam->HasRiderHead()) {
    zel::Log::Info("Sem piloto: a câmera fica em terceira pessoa");
    return;
  }
  // The ragdoll has the body until the reset; a switch now would show the animated rider beside it.
  if (zelcam && zelcam->bike && zelcam->bike->crashed) return;
  firstperson = !firstperson;
  const Lens& l = firstperson ? kFirstPerson : kChase;
  engine().GetSystem<zel::RenderSystem>().quality.lodBias = l.lod;
  if (gameCam) {
    gameCam->nearClipPlane = l.nearClip;
    gameCam->farClipPlane = l.farClip;
    gameCam->fieldOfView = l.fov;
  }
  onCameraChanged.Invoke(firstperson);
}

}  // namespace Zelvarra
