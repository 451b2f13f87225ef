/*
 * Forwards four button clicks to the input hub and the camera manager, looking up their instances
 * at each click, so a missing one makes the click do nothing. At start it also lends the lock
 * button to the chase camera, and takes it back on destroy.
 */
#include "Scripts/UI/RideButtons.h"

#include "Scripts/Cameras/CameraManager.h"
#include "Scripts/InputHUB/InputHUB.h"
#include "Scripts/Zelvarra/Camera/ZelCam.h"
#include "platform/core/Node.h"
#include "platform/ui/UiImage.h"

namespace Zelvarra {

void RideButtons::Listen(zel::UiButton* b, void (RideButtons::*fn)()) {
  if (b) b->onClick.Add([this, fn] { (this->*fn)(); }, this);
}

void RideButtons::OnStart() {
  Listen(sitStand, &RideButtons::SitStand);
  Listen(trick, &RideButtons::Trick);
  Listen(view, &RideButtons::View);
  Listen(lock, &RideButtons::Lock);
  ZelCam* cam = CameraManager::instance ? CameraManager::instance->zelcam : nullptr;
  // A camera that already has a lock object keeps it, and this button then stays as it was.
  if (cam && lock && !cam->lockCam) {
    cam->lockCam = lock->node();
    if (!cam->lockIMG) cam->lockIMG = lock->node()->GetComponent<zel::UiImage>();
    lock->node()->SetActive(false);  // shown while the view is orbited
  }
}

void RideButtons::OnDestroy() {
  for (zel::UiButton* b : {sitStand, trick, view, lock})
    if (b) b->onClick.RemoveOwner(this);
  ZelCam* cam = CameraManager::instance ? CameraManager::instance->zelcam : nullptr;
  // Clears the camera's pointers only if they still refer to this button, so another owner's lock
  // object is left alone.
  if (cam && lock && cam->lockCam == lock->node()) {
    cam->lockCam = nullptr;
    cam->lockIMG = nullptr;
  }
}

void RideButtons::SitStand() {
  if (InputHUB::Instance) InputHUB::Instance->ChangeRiding();
}

void RideButtons::Trick() {
  if (InputHUB::Instance) InputHUB::Instance->DoTrick();
}

void RideButtons::View() {
  if (CameraManager::instance) CameraManager::instance->ChangeCamera();
}

void RideButtons::Lock() {
  if (CameraManager::instance && CameraManager::instance->zelcam) CameraManager::instance->zelcam->LockCam();
}

}  // namespace Zelvarra
