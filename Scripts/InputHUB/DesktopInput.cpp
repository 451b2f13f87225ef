/*
 * Polls the keys and the first gamepad once a frame and passes the result to the hub as button
 * holds, a stick deflection and one-shot calls. Both states of a held control are sent each frame,
 * so a release is simply the next false.
 */
#include "Scripts/InputHUB/DesktopInput.h"

#include "Scripts/Cameras/CameraManager.h"
#include "Scripts/InputHUB/InputHUB.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/VirtualJoystick.h"

namespace Zelvarra {

namespace {

// True when one bound key or button is held; with a null pad only the keys count, and an empty
// binding gives false.
bool AnyHeld(const zel::Input& in, const zel::Gamepad* pad, const InputBinding& b) {
  for (zel::Key k : b.keyCodes)
    if (in.GetKey(k)) return true;
  if (pad)
    for (zel::GamepadButton g : b.buttonCodes)
      if (pad->Held(g)) return true;
  return false;
}

bool AnyDown(const zel::Input& in, const zel::Gamepad* pad, const InputBinding& b) {
  for (zel::Key k : b.keyCodes)
    if (in.GetKeyDown(k)) return true;
  if (pad)
    for (zel::GamepadButton g : b.buttonCodes)
      if (pad->Down(g)) return true;
  return false;
}

// InputHUB::Merge asks for this same holder id through HeldBy, so both places must keep using one
// id.
void Hold(ZelButton* button, bool held) {
  if (button) button->SetHold(kDesktopHolder, held);
}

}  // namespace

void DesktopInput::BeginFrame(zel::Engine&) {
  InputHUB* hub = InputHUB::Instance;
  // Instance is shared by the whole process, so the engine comparison keeps one engine's input
  // from driving another engine's hub.
  if (!hub || !hub->bindings || &hub->engine() != &engine_) return;
  const InputBindings& b = *hub->bindings;
  const zel::Input& in = engine_.GetSystem<zel::Input>();
  const zel::Gamepad* pad = in.FirstGamepad();
  const float rt = pad ? pad->Axis(zel::GamepadAxis::TriggerRight) : 0.0f;
  const float lt = pad ? pad->Axis(zel::GamepadAxis::TriggerLeft) : 0.0f;

  Hold(hub->throttle, AnyHeld(in, pad, b.throttle) || rt >= b.triggerThreshold);
  Hold(hub->brake, AnyHeld(in, pad, b.brake) || lt >= b.triggerThreshold);
  Hold(hub->arrowL, AnyHeld(in, pad, b.left));
  Hold(hub->arrowR, AnyHeld(in, pad, b.right));
  Hold(hub->wheelie, AnyHeld(in, pad, b.wheelie));
  Hold(hub->revving, AnyHeld(in, pad, b.rev));

  // Stays zero without a gamepad and is written anyway, so unplugging one recentres the stick.
  zel::Vec2 stick{0.0f};
  if (pad)
    stick = zel::VirtualJoystick::Deflection({pad->Axis(zel::GamepadAxis::LeftX), pad->Axis(zel::GamepadAxis::LeftY)},
                                             1.0f, b.stickDeadZone);
  hub->padStick = stick;

  if (AnyDown(in, pad, b.ride)) hub->ChangeRiding();
  if (AnyDown(in, pad, b.trick)) hub->DoTrick();
  if (AnyDown(in, pad, b.view) && CameraManager::instance) CameraManager::instance->ChangeCamera();
  if (AnyDown(in, pad, b.pause)) onPause.Invoke();
}

}  // namespace Zelvarra
