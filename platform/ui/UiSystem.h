#pragma once
/// The user-interface system: screen metrics, pointer routing, keyboard focus of text fields and
/// the 2D draw list built from every canvas each frame.
///
/// Pointer routing: each pointer (the mouse, each finger) is routed on its own. On down, the
/// topmost element under it is found (canvases by sort order, later siblings over earlier ones);
/// from that element up, the first live component taking each event kind is bound to the
/// pointer: press, release and drag. The pointer keeps them until it lifts: drags and the
/// release go there wherever the pointer is. Enter and exit follow the element under the pointer.
/// Text in the world is the renderer's TextLabel3D; this system only draws screen canvases.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/render/DrawList2D.h"
#include "platform/ui/PointerEvents.h"

namespace zel {

class Engine;
class Node;
class Canvas;
class Font;
class UiInputField;
class UiNavigation;

/// Keys the text fields react to.
enum class UiKey { Backspace, Enter, Escape };

class UiSystem : public EngineSystem {
 public:
  explicit UiSystem(Engine& engine);
  ~UiSystem() override;
  /// After the input system: at each frame start the device's screen metrics are taken and the
  /// input's pointers, typed text and editing keys are routed (InjectPointer and friends route
  /// at once, for tests and tools). At the end of the frame the canvases go to the renderer.
  int Order() const override { return 50; }
  void BeginFrame(Engine&) override;
  void EndFrame(Engine&) override;

  // Screen (followed from the Device system each frame when one exists; tests set it directly).
  /// Screen size and DPI (0: unknown); the safe area in pixels, bottom-left origin, y up.
  void SetScreen(Vec2 sizePx, float dpi, Rect2D safeArea);
  /// Screen size with a full-screen safe area.
  void SetScreen(Vec2 sizePx, float dpi = 0.0f) { SetScreen(sizePx, dpi, {0, 0, sizePx.x, sizePx.y}); }
  Vec2 screenSize() const { return screen_; }
  float dpi() const { return dpi_; }
  Rect2D safeArea() const { return safeArea_; }

  // Pointers.
  /// Routes one pointer event at once. `position` in screen pixels, bottom-left origin, y up.
  void InjectPointer(int id, PointerPhase phase, Vec2 position);
  /// Same, from a top-left origin, y-down position (SDL's window coordinates).
  void InjectPointerTopLeft(int id, PointerPhase phase, Vec2 position) {
    InjectPointer(id, phase, {position.x, screen_.y - position.y});
  }
  /// Lifts every pointer (focus loss, pause): each bound element gets its release.
  void CancelAllPointers();
  /// True while the pointer is down.
  bool IsPointerDown(int id) const;
  /// The topmost node under a screen point that takes pointers (null: none).
  Node* Raycast(Vec2 position) const;

  // Text input.
  /// Text typed into the focused field (UTF-8; SDL's text input events).
  void InjectText(const std::string& utf8);
  void InjectKey(UiKey key);
  /// The field being edited (null: none).
  UiInputField* focusedField() const { return focused_; }
  /// Gives `field` the keyboard (null ends the current edit).
  void Focus(UiInputField* field);
  /// Raised with true when a field wants text input and false when it ends (the Input system's
  /// text input, and with it the on-screen keyboard, is started and stopped too).
  Event<bool> onTextInputChanged;

  // Drawing.
  /// Appends every live canvas, lowest sort order first (the renderer's overlay gets this at
  /// the end of each frame when a window exists).
  void BuildDrawList(DrawList2D& out);
  /// The interface font (DejaVu Sans), loaded on first use; null if it cannot be loaded.
  const Font* font();
  /// Uses `f` (owned by the caller) instead of the default font.
  void SetFont(const Font* f) { fontOverride_ = f; }

  // Registration (canvases add themselves while live).
  void Add(Canvas* c);
  void Remove(Canvas* c);
  /// Live canvases, lowest sort order first.
  std::vector<Canvas*> SortedCanvases() const;
  /// Live keyboard and gamepad navigators, in the order they were enabled.
  std::vector<UiNavigation*> navigators;

  Engine& engine() const { return engine_; }

 private:
  template <class H>
  struct Bound {
    H* handler = nullptr;
    std::weak_ptr<const void> alive;
    H* get() const { return handler && !alive.expired() ? handler : nullptr; }
  };
  struct Pointer {
    int id = 0;
    bool down = false;
    Vec2 position{0.0f}, pressPosition{0.0f};
    Bound<PointerDownHandler> press;
    Bound<PointerUpHandler> release;
    Bound<DragHandler> drag;
    /// Elements under the pointer that take enter or exit.
    std::vector<Bound<PointerTarget>> hover;
  };
  void UpdateHover(Pointer& p, Node* hit, const PointerEvent& e);
  void RouteInput(Engine& e);
  void Release(Pointer& p, const PointerEvent& e);

  Engine& engine_;
  Vec2 screen_{1280.0f, 720.0f};
  float dpi_ = 0.0f;
  Rect2D safeArea_{0, 0, 1280.0f, 720.0f};
  std::vector<Canvas*> canvases_;
  std::map<int, Pointer> pointers_;
  UiInputField* focused_ = nullptr;
  std::shared_ptr<const Font> font_;
  const Font* fontOverride_ = nullptr;
  bool fontTried_ = false;
  Vec2 lastMouse_{-1.0f};
};

}  // namespace zel
