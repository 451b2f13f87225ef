#pragma once
/// Keyboard, mouse, touch, gamepads and the gravity sensor as per-frame state. BeginFrame turns
/// the SDL events of the frame (and any injected ones) into: keys down/held/up this frame, a list
/// of pointers (the mouse and every finger, each its own pointer), gamepad axes and buttons with
/// hot-plug, and the gravity vector. Headless nothing is read from SDL; tests inject events,
/// which take effect at the next frame's start exactly as real ones would.
///
/// Pointer positions are screen pixels with the origin at the bottom-left corner, y up (the
/// frame of the UI and of Camera::ScreenPointToRay).
#include <array>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"

union SDL_Event;

namespace zel {

class Engine;

/// Physical key positions (USB HID usage ids, the numbering SDL scancodes use).
enum class Key : int {
  None = 0,
  A = 4, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num1 = 30, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9, Num0,
  Return = 40, Escape = 41, Backspace = 42, Tab = 43, Space = 44,
  F1 = 58, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Right = 79, Left = 80, Down = 81, Up = 82,
  LeftCtrl = 224, LeftShift = 225, LeftAlt = 226, RightCtrl = 228, RightShift = 229, RightAlt = 230,
};
inline constexpr int kKeyCount = 512;

/// Pointer id of the mouse (fingers use 0 up: the lowest free id when a finger lands).
inline constexpr int kMousePointer = -1;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Pointer {
  /// kMousePointer or a finger id.
  int id = 0;
  /// Pixels, bottom-left origin.
  Vec2 position{0.0f};
  /// Movement this frame, pixels.
  Vec2 delta{0.0f};
  /// Where it went down.
  Vec2 pressPosition{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };
enum class GamepadButton {
  A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft,
  DpadRight, Count
};

struct Gamepad {
  /// Stable while connected (SDL's instance id, or the injected id).
  int id = 0;
  std::string name;
  /// Sticks -1..1 (y up is positive), triggers 0..1.
  std::array<float, static_cast<size_t>(GamepadAxis::Count)> axes{};
  std::array<bool, static_cast<size_t>(GamepadButton::Count)> held{};
  std::array<bool, static_cast<size_t>(GamepadButton::Count)> down{};
  std::array<bool, static_cast<size_t>(GamepadButton::Count)> up{};
  float Axis(GamepadAxis a) const { return axes[static_cast<size_t>(a)]; }
  bool Held(GamepadButton b) const { return held[static_cast<size_t>(b)]; }
  bool Down(GamepadButton b) const { return down[static_cast<size_t>(b)]; }
  bool Up(GamepadButton b) const { return up[static_cast<size_t>(b)]; }
};

class Input : public EngineSystem {
 public:
  explicit Input(Engine& engine);
  ~Input() override;
  /// First at every frame start.
  int Order() const override { return -1000; }
  void BeginFrame(Engine&) override;

  // Keyboard.
  bool GetKey(Key k) const;
  bool GetKeyDown(Key k) const;
  bool GetKeyUp(Key k) const;
  /// Text typed this frame (UTF-8).
  const std::string& TextInput() const { return text_; }
  void StartTextInput();
  void StopTextInput();

  // Pointers: the mouse while a button is held, and every finger on the screen. Ended and
  // cancelled pointers are listed for the frame they ended in.
  const std::vector<Pointer>& Pointers() const { return pointers_; }
  const Pointer* FindPointer(int id) const;
  /// Mouse position (pixels, bottom-left), held buttons (bit 0 left, 1 right, 2 middle), wheel.
  Vec2 MousePosition() const { return mouse_; }
  int MouseButtons() const { return mouseButtons_; }
  float MouseWheel() const { return wheel_; }
  /// Mouse clicks also become pointer kMousePointer (on by default).
  bool mouseAsPointer = true;

  // Gamepads.
  const std::vector<Gamepad>& Gamepads() const { return pads_; }
  const Gamepad* FirstGamepad() const { return pads_.empty() ? nullptr : &pads_.front(); }
  /// Raised at the frame start when a gamepad connects (id) or disconnects (id).
  Event<int> onGamepadConnected;
  Event<int> onGamepadDisconnected;

  // Gravity sensor (m/s², device frame: x right, y up, z toward the viewer), zero without one.
  bool HasGravitySensor() const { return hasGravity_; }
  Vec3 Gravity() const { return gravity_; }

  /// The window asked to close (or Quit was called on the device services).
  bool QuitRequested() const { return quit_; }
  void RequestQuit() { quit_ = true; }
  /// Esc ends the windowed game; a scene that uses Esc itself (the ride's pause menu) turns this off.
  bool escapeQuits = true;

  // Test doubles: events applied at the next BeginFrame, in order.
  void InjectKey(Key k, bool down);
  void InjectText(const std::string& utf8);
  /// A finger (id >= 0) or the mouse (kMousePointer) going down, moving or lifting.
  void InjectPointer(int id, TouchPhase phase, Vec2 position);
  void InjectGamepadConnected(int id, const std::string& name = "Test pad");
  void InjectGamepadDisconnected(int id);
  void InjectGamepadAxis(int id, GamepadAxis a, float value);
  void InjectGamepadButton(int id, GamepadButton b, bool down);
  void InjectGravity(Vec3 g);
  void InjectQuit() { RequestQuit(); }

 private:
  struct Injected;
  void HandleSdl(const SDL_Event& e);
  void Apply(const Injected& e);
  void PointerDown(int id, Vec2 pos);
  void PointerMove(int id, Vec2 pos);
  void PointerUp(int id, Vec2 pos, bool cancelled);
  int FingerPointer(long long fingerId, bool create);
  void PadConnected(int id, const std::string& name);
  void PadDisconnected(int id);
  Gamepad* Pad(int id);

  Engine& engine_;
  bool sdl_ = false;
  std::array<bool, kKeyCount> held_{}, down_{}, up_{};
  std::string text_;
  std::vector<Pointer> pointers_;
  std::vector<std::pair<long long, int>> fingers_;  // SDL finger id -> pointer id
  Vec2 mouse_{0.0f};
  int mouseButtons_ = 0;
  float wheel_ = 0;
  std::vector<Gamepad> pads_;
  std::vector<std::pair<int, void*>> controllers_;  // instance id -> SDL_GameController*
  void* sensor_ = nullptr;
  bool hasGravity_ = false;
  Vec3 gravity_{0.0f};
  bool quit_ = false;
  std::vector<Injected> queue_;
};

/// Input has no template components; registers nothing today (kept for the app's registration list).
void RegisterInputTypes();

}  // namespace zel
