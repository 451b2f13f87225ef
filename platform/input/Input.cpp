/*
 * Turns SDL events and injected events into per-frame input state. BeginFrame first clears what
 * lasts one frame, then feeds SDL events to HandleSdl and the injected queue to Apply; both write
 * the same key, pointer and pad state. Mouse and fingers share the PointerDown, PointerMove and
 * PointerUp helpers, so the game sees one pointer list. The Inject methods only queue, and their
 * events take effect at the next BeginFrame, after the SDL events of that frame. Without SDL the
 * injected path still works.
 */
#include "platform/input/Input.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace zel {

// One queued event; kind decides which other fields Apply reads. The Inject methods fill kind, id,
// code and down by position, so changing the order of these fields would put values in the wrong
// place.
struct Input::Injected {
  enum Kind { KeyEv, Text, PointerEv, PadOn, PadOff, PadAxis, PadButton, GravityEv } kind;
  int id = 0;
  int code = 0;
  bool down = false;
  float value = 0;
  Vec3 v{0.0f};
  TouchPhase phase = TouchPhase::Began;
  std::string text;
};

namespace {

// Translates by name, so GamepadButton need not share SDL's numbering. A button with no
// counterpart gives -1, which HandleSdl drops.
int ButtonFromSdl(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return static_cast<int>(GamepadButton::A);
    case SDL_CONTROLLER_BUTTON_B: return static_cast<int>(GamepadButton::B);
    case SDL_CONTROLLER_BUTTON_X: return static_cast<int>(GamepadButton::X);
    case SDL_CONTROLLER_BUTTON_Y: return static_cast<int>(GamepadButton::Y);
    case SDL_CONTROLLER_BUTTON_BACK: return static_cast<int>(GamepadButton::Back);
    case SDL_CONTROLLER_BUTTON_GUIDE: return static_cast<int>(GamepadButton::Guide);
    case SDL_CONTROLLER_BUTTON_START: return static_cast<int>(GamepadButton::Start);
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return static_cast<int>(GamepadButton::LeftStick);
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return static_cast<int>(GamepadButton::RightStick);
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return static_cast<int>(GamepadButton::LeftShoulder);
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return static_cast<int>(GamepadButton::RightShoulder);
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return static_cast<int>(GamepadButton::DpadUp);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return static_cast<int>(GamepadButton::DpadDown);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return static_cast<int>(GamepadButton::DpadLeft);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return static_cast<int>(GamepadButton::DpadRight);
    default: return -1;
  }
}

int AxisFromSdl(Uint8 a) {
  switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX: return static_cast<int>(GamepadAxis::LeftX);
    case SDL_CONTROLLER_AXIS_LEFTY: return static_cast<int>(GamepadAxis::LeftY);
    case SDL_CONTROLLER_AXIS_RIGHTX: return static_cast<int>(GamepadAxis::RightX);
    case SDL_CONTROLLER_AXIS_RIGHTY: return static_cast<int>(GamepadAxis::RightY);
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return static_cast<int>(GamepadAxis::TriggerLeft);
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return static_cast<int>(GamepadAxis::TriggerRight);
    default: return -1;
  }
}

// Window pixels to drawable pixels with the origin at the bottom-left.
Vec2 ToScreen(Uint32 windowId, float x, float y, bool normalised) {
  // A window id that matches none falls back to the window under the mouse. With no window at all
  // the sizes stay 1, so the scale is 1 and only the y flip remains.
  SDL_Window* w = SDL_GetWindowFromID(windowId);
  if (!w) w = SDL_GetMouseFocus();
  int ww = 1, wh = 1, dw = 1, dh = 1;
  if (w) {
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GL_GetDrawableSize(w, &dw, &dh);
    if (dw <= 0 || dh <= 0) dw = ww, dh = wh;
  }
  if (normalised) x *= ww, y *= wh;
  float sx = ww > 0 ? static_cast<float>(dw) / ww : 1.0f, sy = wh > 0 ? static_cast<float>(dh) / wh : 1.0f;
  // With an 800x600 window and a 1600x1200 drawable, the mouse at (100, 50) gives (200, 1100):
  // both axes double, then y is counted from the bottom.
  return Vec2(x * sx, dh - y * sy);
}

}  // namespace

Input::Input(Engine& engine) : engine_(engine) {
  if (engine.headless()) return;
  // Mouse and touch stay apart: every finger is its own pointer and the mouse is pointer -1.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0) {
    Log::Warning(std::string("Entrada SDL indisponível: ") + SDL_GetError());
    return;
  }
  sdl_ = true;
  for (int i = 0; i < SDL_NumSensors(); ++i)
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
      sensor_ = SDL_SensorOpen(i);
      hasGravity_ = sensor_ != nullptr;
      break;
    }
}

Input::~Input() {
  for (auto& [id, c] : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
  if (sensor_) SDL_SensorClose(static_cast<SDL_Sensor*>(sensor_));
}

void Input::BeginFrame(Engine&) {
  // One-frame state is cleared before new events are read. held_ is kept, since it must last until
  // the release event.
  down_.fill(false);
  up_.fill(false);
  text_.clear();
  wheel_ = 0;
  // Ended pointers go; the others are stationary until an event says otherwise.
  pointers_.erase(std::remove_if(pointers_.begin(), pointers_.end(),
                                 [](const Pointer& p) { return p.phase == TouchPhase::Ended || p.phase == TouchPhase::Cancelled; }),
                  pointers_.end());
  for (auto& p : pointers_) {
    p.phase = TouchPhase::Stationary;
    p.delta = Vec2(0);
  }
  for (auto& pad : pads_) {
    pad.down.fill(false);
    pad.up.fill(false);
  }
  if (sdl_) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleSdl(e);
  }
  std::vector<Injected> q;
  // The queue is swapped out first: a gamepad listener called from Apply may inject again, which
  // would otherwise grow the vector being walked. Such events wait for the next frame.
  q.swap(queue_);
  for (auto& e : q) Apply(e);
}

// Index 0 and anything outside the table read as not pressed. The table is filled by SDL scancode,
// so Key values must equal the scancodes.
bool Input::GetKey(Key k) const { int i = static_cast<int>(k); return i > 0 && i < kKeyCount && held_[i]; }
bool Input::GetKeyDown(Key k) const { int i = static_cast<int>(k); return i > 0 && i < kKeyCount && down_[i]; }
bool Input::GetKeyUp(Key k) const { int i = static_cast<int>(k); return i > 0 && i < kKeyCount && up_[i]; }

void Input::StartTextInput() {
  if (sdl_) SDL_StartTextInput();
}
void Input::StopTextInput() {
  if (sdl_) SDL_StopTextInput();
}

// The result points into pointers_, so it is good only until the list changes; look it up again
// each frame.
const Pointer* Input::FindPointer(int id) const {
  for (auto& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

void Input::PointerDown(int id, Vec2 pos) {
  for (auto& p : pointers_)
    if (p.id == id) {
      // A down for a pointer that never lifted: treat as a move (lost up event).
      p.delta = pos - p.position;
      p.position = pos;
      return;
    }
  Pointer p;
  p.id = id;
  p.position = p.pressPosition = pos;
  p.phase = TouchPhase::Began;
  pointers_.push_back(p);
}

void Input::PointerMove(int id, Vec2 pos) {
  for (auto& p : pointers_)
    if (p.id == id && p.phase != TouchPhase::Ended && p.phase != TouchPhase::Cancelled) {
      // Several moves in one frame add up: 10 to 14 to 20 gives a delta of 10.
      p.delta += pos - p.position;
      p.position = pos;
      // A press and a move in the same frame stay Began, or the game would miss the press.
      if (p.phase != TouchPhase::Began) p.phase = TouchPhase::Moved;
    }
}

// The pointer stays in the list with its last phase until the next BeginFrame, so the game can see
// the release for one frame. A second up is ignored.
void Input::PointerUp(int id, Vec2 pos, bool cancelled) {
  for (auto& p : pointers_)
    if (p.id == id && p.phase != TouchPhase::Ended && p.phase != TouchPhase::Cancelled) {
      p.delta += pos - p.position;
      p.position = pos;
      p.phase = cancelled ? TouchPhase::Cancelled : TouchPhase::Ended;
    }
}

int Input::FingerPointer(long long fingerId, bool create) {
  for (auto& [f, id] : fingers_)
    if (f == fingerId) return id;
  // -2 means an unknown finger; -1 is taken by the mouse.
  if (!create) return -2;
  // Takes the lowest free id: with 0 and 2 in use the next finger gets 1. SDL's own finger ids can
  // be large numbers, so they are not used directly.
  int id = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](auto& fp) { return fp.second == id; })) ++id;
  fingers_.emplace_back(fingerId, id);
  return id;
}

Gamepad* Input::Pad(int id) {
  for (auto& p : pads_)
    if (p.id == id) return &p;
  return nullptr;
}

void Input::PadConnected(int id, const std::string& name) {
  // A repeated connect for the same id neither resets the pad nor calls the listeners again.
  if (Pad(id)) return;
  Gamepad g;
  g.id = id;
  g.name = name;
  pads_.push_back(g);
  Log::Info("Controle conectado: " + name);
  // Called after the pad is in the list, so a listener can already look it up.
  onGamepadConnected.Invoke(id);
}

void Input::PadDisconnected(int id) {
  auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Gamepad& g) { return g.id == id; });
  if (it == pads_.end()) return;
  pads_.erase(it);
  Log::Info("Controle desconectado");
  onGamepadDisconnected.Invoke(id);
}

void Input::HandleSdl(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int sc = e.key.keysym.scancode;
      if (sc <= 0 || sc >= kKeyCount) break;
      bool d = e.type == SDL_KEYDOWN;
      // An edge is set only on a real change, so key repeat makes no new press. A quick tap within
      // one frame sets both down_ and up_ and leaves held_ false.
      if (d && !e.key.repeat && !held_[sc]) down_[sc] = true;
      if (!d && held_[sc]) up_[sc] = true;
      held_[sc] = d;
      break;
    }
    case SDL_TEXTINPUT: text_ += e.text.text; break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      mouse_ = ToScreen(e.motion.windowID, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), false);
      if (mouseAsPointer) PointerMove(kMousePointer, mouse_);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      mouse_ = ToScreen(e.button.windowID, static_cast<float>(e.button.x), static_cast<float>(e.button.y), false);
      int bit = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : e.button.button == SDL_BUTTON_MIDDLE ? 4 : 0;
      // Must be read before the mask changes. A left press starts the pointer only when no tracked
      // button was held: with right down the mask is 2, so no pointer begins.
      bool wasDown = mouseButtons_ != 0;
      if (e.type == SDL_MOUSEBUTTONDOWN) mouseButtons_ |= bit;
      else mouseButtons_ &= ~bit;
      if (mouseAsPointer && e.button.button == SDL_BUTTON_LEFT) {
        if (e.type == SDL_MOUSEBUTTONDOWN && !wasDown) PointerDown(kMousePointer, mouse_);
        if (e.type == SDL_MOUSEBUTTONUP) PointerUp(kMousePointer, mouse_, false);
      }
      break;
    }
    case SDL_MOUSEWHEEL: wheel_ += e.wheel.preciseY; break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      Vec2 pos = ToScreen(e.tfinger.windowID, e.tfinger.x, e.tfinger.y, true);
      int id = FingerPointer(static_cast<long long>(e.tfinger.fingerId), e.type == SDL_FINGERDOWN);
      // Moves and lifts of a finger with no recorded down are dropped, such as one still touching
      // after focus loss cleared fingers_.
      if (id < 0) break;
      if (e.type == SDL_FINGERDOWN) PointerDown(id, pos);
      else if (e.type == SDL_FINGERMOTION) PointerMove(id, pos);
      else {
        PointerUp(id, pos, false);
        fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [&](auto& f) { return f.second == id; }), fingers_.end());
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED: {
      // For an added device, which is a device index; later events of the pad carry the instance
      // id, so that becomes the pad's id.
      SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
      if (!c) break;
      int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      controllers_.emplace_back(id, c);
      const char* n = SDL_GameControllerName(c);
      PadConnected(id, n ? n : "Gamepad");
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      int id = e.cdevice.which;
      for (auto it = controllers_.begin(); it != controllers_.end(); ++it)
        if (it->first == id) {
          SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
          controllers_.erase(it);
          break;
        }
      PadDisconnected(id);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Gamepad* p = Pad(e.caxis.which);
      int a = AxisFromSdl(e.caxis.axis);
      if (!p || a < 0) break;
      // SDL axes run from -32768 to 32767, so the lowest value would come out slightly under -1
      // without the max. Full right gives exactly 1.
      float v = std::max(-1.0f, e.caxis.value / 32767.0f);
      // Sticks read y up as positive, like the virtual joystick.
      if (a == static_cast<int>(GamepadAxis::LeftY) || a == static_cast<int>(GamepadAxis::RightY)) v = -v;
      p->axes[static_cast<size_t>(a)] = v;
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Gamepad* p = Pad(e.cbutton.which);
      int b = ButtonFromSdl(e.cbutton.button);
      if (!p || b < 0) break;
      bool d = e.type == SDL_CONTROLLERBUTTONDOWN;
      if (d && !p->held[b]) p->down[b] = true;
      if (!d && p->held[b]) p->up[b] = true;
      p->held[b] = d;
      break;
    }
    case SDL_SENSORUPDATE:
      if (sensor_ && e.sensor.which == SDL_SensorGetInstanceID(static_cast<SDL_Sensor*>(sensor_)))
        gravity_ = Vec3(e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]);
      break;
    case SDL_WINDOWEVENT:
      // Focus lost: nothing stays held (no stuck throttle after alt-tab).
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Held keys get an up edge too, so code waiting for GetKeyUp is told of the release.
        for (int i = 0; i < kKeyCount; ++i)
          if (held_[i]) up_[i] = true, held_[i] = false;
        // The phase becomes Cancelled rather than Ended, so the game can tell this from a real
        // lift. PointerUp changes entries in place, so the list can be walked meanwhile.
        for (auto& p : pointers_) PointerUp(p.id, p.position, true);
        fingers_.clear();
        mouseButtons_ = 0;
      }
      break;
    default: break;
  }
}

// Follows the same edge and range rules as HandleSdl, for events that are already in game terms:
// screen pixels, Key and pad enum values.
void Input::Apply(const Injected& e) {
  switch (e.kind) {
    case Injected::KeyEv:
      if (e.code <= 0 || e.code >= kKeyCount) break;
      if (e.down && !held_[e.code]) down_[e.code] = true;
      if (!e.down && held_[e.code]) up_[e.code] = true;
      held_[e.code] = e.down;
      break;
    case Injected::Text: text_ += e.text; break;
    case Injected::PointerEv:
      // An injected mouse pointer acts as the left button and, unlike a real one, becomes a
      // pointer whatever mouseAsPointer says.
      if (e.id == kMousePointer) {
        mouse_ = Vec2(e.v);
        if (e.phase == TouchPhase::Began) mouseButtons_ |= 1;
        if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled) mouseButtons_ &= ~1;
      }
      if (e.phase == TouchPhase::Began) PointerDown(e.id, Vec2(e.v));
      else if (e.phase == TouchPhase::Moved || e.phase == TouchPhase::Stationary) PointerMove(e.id, Vec2(e.v));
      else PointerUp(e.id, Vec2(e.v), e.phase == TouchPhase::Cancelled);
      break;
    case Injected::PadOn: PadConnected(e.id, e.text); break;
    case Injected::PadOff: PadDisconnected(e.id); break;
    case Injected::PadAxis:
      // The value is taken as final: y already counts up as positive and is not flipped as SDL's
      // is.
      if (Gamepad* p = Pad(e.id); p && e.code >= 0 && e.code < static_cast<int>(GamepadAxis::Count))
        p->axes[static_cast<size_t>(e.code)] = Clamp(e.value, -1.0f, 1.0f);
      break;
    case Injected::PadButton:
      if (Gamepad* p = Pad(e.id); p && e.code >= 0 && e.code < static_cast<int>(GamepadButton::Count)) {
        if (e.down && !p->held[e.code]) p->down[e.code] = true;
        if (!e.down && p->held[e.code]) p->up[e.code] = true;
        p->held[e.code] = e.down;
      }
      break;
    case Injected::GravityEv:
      // Injected gravity counts as a sensor, so hasGravity_ turns true on devices without one.
      hasGravity_ = true;
      gravity_ = e.v;
      break;
  }
}

// Queued rather than applied, so a key injected in mid-frame changes nothing until the next
// BeginFrame; calls keep their order.
void Input::InjectKey(Key k, bool down) { queue_.push_back({Injected::KeyEv, 0, static_cast<int>(k), down}); }
void Input::InjectText(const std::string& utf8) {
  Injected e{Injected::Text};
  e.text = utf8;
  queue_.push_back(e);
}
void Input::InjectPointer(int id, TouchPhase phase, Vec2 position) {
  Injected e{Injected::PointerEv, id};
  e.phase = phase;
  e.v = Vec3(position, 0);
  queue_.push_back(e);
}
void Input::InjectGamepadConnected(int id, const std::string& name) {
  Injected e{Injected::PadOn, id};
  e.text = name;
  queue_.push_back(e);
}
void Input::InjectGamepadDisconnected(int id) { queue_.push_back({Injected::PadOff, id}); }
// The range clamp and the pad lookup happen only when Apply runs, so a pad whose connect was
// queued just before this call already counts.
void Input::InjectGamepadAxis(int id, GamepadAxis a, float value) {
  Injected e{Injected::PadAxis, id, static_cast<int>(a)};
  e.value = value;
  queue_.push_back(e);
}
void Input::InjectGamepadButton(int id, GamepadButton b, bool down) {
  queue_.push_back({Injected::PadButton, id, static_cast<int>(b), down});
}
void Input::InjectGravity(Vec3 g) {
  Injected e{Injected::GravityEv};
  e.v = g;
  queue_.push_back(e);
}

void RegisterInputTypes() {}

}  // namespace zel
