#pragma once
/// Pointer events of the user interface. The mouse and every finger are separate pointers;
/// an element takes an event kind by implementing its handler interface. Positions are screen
/// pixels with the origin at the bottom-left corner and y up (the same frame as anchors).
#include <memory>

#include "platform/core/Math.h"

namespace zel {

/// Pointer id of the mouse; fingers use ids from 0 up.
inline constexpr int kMousePointerId = -1;

enum class PointerPhase { Down, Move, Up, Cancel };

struct PointerEvent {
  /// kMousePointerId or a finger id (0 up).
  int id = 0;
  /// Screen pixels, bottom-left origin, y up.
  Vec2 position{0.0f};
  /// Movement since the previous event of this pointer, pixels (zero on down).
  Vec2 delta{0.0f};
  /// Where this pointer went down, pixels.
  Vec2 pressPosition{0.0f};
  /// The press ended without a real release (focus lost, pause): controls should not click.
  bool cancelled = false;
};

/// Common base of the handler interfaces: a liveness token, so a pointer that holds an element
/// never calls it after it was destroyed.
class PointerTarget {
 public:
  virtual ~PointerTarget() = default;
  std::weak_ptr<const void> AliveToken() const { return token_; }

 private:
  std::shared_ptr<const char> token_ = std::make_shared<const char>(0);
};

/// Receives the press of a pointer that went down on it (or on a child without its own handler).
class PointerDownHandler : public virtual PointerTarget {
 public:
  virtual void OnPointerDown(const PointerEvent& e) = 0;
};
/// Receives the release of a pointer that went down on it, wherever the pointer lifts.
class PointerUpHandler : public virtual PointerTarget {
 public:
  virtual void OnPointerUp(const PointerEvent& e) = 0;
};
/// Receives every movement of a pointer that went down on it, until the pointer lifts.
class DragHandler : public virtual PointerTarget {
 public:
  virtual void OnDrag(const PointerEvent& e) = 0;
};
/// Told when a pointer comes over the element.
class PointerEnterHandler : public virtual PointerTarget {
 public:
  virtual void OnPointerEnter(const PointerEvent& e) = 0;
};
/// Told when a pointer leaves the element (a finger also leaves when it lifts).
class PointerExitHandler : public virtual PointerTarget {
 public:
  virtual void OnPointerExit(const PointerEvent& e) = 0;
};

}  // namespace zel
