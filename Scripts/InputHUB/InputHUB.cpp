/*
 * Merges the touch controls, desktop holds and sticks into the shared input record. Steering and
 * revving ease from the values already in that record, so it also carries state from one frame to
 * the next. ChangeRiding and DoTrick set their flags directly, and Merge never clears them.
 */
#include "Scripts/InputHUB/InputHUB.h"

#include "Scripts/InputHUB/DesktopInput.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"

namespace Zelvarra {

namespace {
constexpr float kStandardGravity = 9.80665f;
float Held(const ZelButton* b) { return b && b->pressed ? 1.0f : 0.0f; }
}  // namespace

void InputHUB::OnCreate() {
  Instance = this;
  // Input opens the accelerometer when the device has one; the hub only asks for it here.
  if (engine().GetSystem<zel::Device>().GravitySensorPresent()) engine().GetSystem<zel::Input>();
  if (bindings) engine().GetSystem<DesktopInput>();
  if (!input) zel::Log::Error("InputHUB sem registro de entrada");
}

void InputHUB::OnDestroy() {
  // If a newer hub has already taken Instance, destroying the older one must not clear it.
  if (Instance == this) Instance = nullptr;
}

void InputHUB::OnUpdate() { Merge(time().deltaTime); }

// Linear between the two weights: 155 kg gives (155 - 60) / 190 = 0.5, hence 0.375 s.
float InputHUB::SteerSmoothTime(float weight) { return 0.3f + (0.45f - 0.3f) * zel::Clamp01((weight - 60.0f) / 190.0f); }

float InputHUB::TiltTerm(const zel::Vec3& accelReading) {
  // A reading of x = -2.45 gives gx of about 0.25 and a steering term of about 0.5.
  float gx = -accelReading.x / kStandardGravity;
  return zel::Clamp(2.0f * gx, -1.0f, 1.0f);
}

void InputHUB::Merge(float dt) {
  if (!input) return;
  const int scheme = gameData ? gameData->currentUIControl : 0;
  zel::Vec2 stick = padStick;
  if (joystick) stick += zel::Vec2(joystick->Horizontal(), joystick->Vertical());
  // Two sticks pushed the same way, say 0.8 and 0.6, add up to 1 and not 1.4.
  stick = glm::clamp(stick, zel::Vec2(-1.0f), zel::Vec2(1.0f));

  input->camerax = touch ? -touch->camerax : 0.0f;

  // In the joystick scheme a finger asks with the stick, but the keyboard and the gamepad still
  // hold the wheelie button: without it they could only open the throttle.
  if (scheme != 0)
    input->wheelie = wheelie && wheelie->pressed;
  else
    input->wheelie = zel::Clamp(-stick.y, 0.0f, 1.0f) > 0.7f || (wheelie && wheelie->HeldBy(kDesktopHolder));

  // Opposite arrows cancel out. The stick counts in each scheme, not just the joystick one.
  float h = stick.x + Held(arrowR) - Held(arrowL);
  if (scheme == 2) {
    auto* in = engine().FindSystem<zel::Input>();
    if (in && in->HasGravitySensor()) h += TiltTerm(in->Gravity());
  }

  float tau = player_bike ? SteerSmoothTime(player_bike->weight) : 0.3f;
  input->steering = zel::SmoothDampAngle(input->steering, zel::Clamp(h, -1.0f, 1.0f), steervel, tau, dt);

  // The wheelie button also drives: alone it gives +1, with the throttle the sum of 2 is clamped
  // to 1, and with the brake it gives 0.
  input->throttle = zel::Clamp(Held(wheelie) + Held(throttle) - Held(brake), -1.0f, 1.0f);
  // Moves at 10 per second, so a full rev takes 0.1 s.
  input->revving = zel::MoveTowards(input->revving, Held(revving), 10.0f * dt);
}

void InputHUB::ChangeRiding() {
  if (input) input->changeRidingPosition = true;
}

void InputHUB::DoTrick() {
  if (input) input->doTrick = true;
}

// Only the record is reset; a control still held is merged in again on the next update.
void InputHUB::ResetInputs() {
  if (!input) return;
  input->revving = 0.0f;
  input->steering = 0.0f;
  input->throttle = 0.0f;
  input->wheelie = false;
}

}  // namespace Zelvarra
