#pragma once
// The ride screen's ordinary buttons: sit/stand and trick ask the input hub, the view button
// asks the camera manager, the lock button toggles the chase camera's orbit lock. The camera
// rig lives in another template, so the lock button is handed to the chase camera here.
#include "platform/core/Behaviour.h"
#include "platform/ui/UiButton.h"

namespace Zelvarra {

class RideButtons : public zel::Behaviour {
 public:
  zel::UiButton* sitStand = nullptr;
  zel::UiButton* trick = nullptr;
  zel::UiButton* view = nullptr;
  zel::UiButton* lock = nullptr;
  ZEL_FIELDS(sitStand, trick, view, lock)

  void OnStart() override;
  void OnDestroy() override;

 private:
  void Listen(zel::UiButton* b, void (RideButtons::*fn)());
  void SitStand();
  void Trick();
  void View();
  void Lock();
};

}  // namespace Zelvarra
