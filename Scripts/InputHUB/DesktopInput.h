#pragma once
// The hub's desktop adapter: keys and gamepads, through the bindings table, work the same
// ride-screen controls a finger does. Held controls hold the hub's buttons as one extra holder
// (a key and a finger on one button are one press); the left stick adds to the virtual
// joystick; sit/stand, trick, view and pause act on the press. Runs at each frame start, after
// the input and the interface have taken the frame's events, so the hub's merge sees them in
// the same frame.
#include "platform/core/EngineSystem.h"
#include "platform/core/Event.h"

namespace zel {
class Engine;
}

namespace Zelvarra {

class InputHUB;

class DesktopInput : public zel::EngineSystem {
 public:
  explicit DesktopInput(zel::Engine& engine) : engine_(engine) {}
  /// After Input (-1000) and the interface (50).
  int Order() const override { return 60; }
  void BeginFrame(zel::Engine&) override;
  /// Raised when a pause binding is pressed during a ride.
  zel::Event<> onPause;

 private:
  zel::Engine& engine_;
};

}  // namespace Zelvarra
