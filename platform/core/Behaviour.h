#pragma once
/// A behaviour: a component driven by the frame loop. Override the callbacks you need:
/// OnCreate (once, when first active), OnEnable/OnDisable, OnStart (before the first frame
/// update), OnUpdate (every frame), OnLateUpdate (after all frame updates and animation),
/// OnFixedUpdate (every fixed step, before the physics step), OnContact/OnTrigger (after the
/// physics step), OnDestroy. Authored fields are listed once with ZEL_FIELDS in declaration
/// order so templates can set them and errors can name them.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"

namespace zel {

struct Contact;
class Collider;
struct Time;

/// Identifies a started routine so it can be stopped.
using RoutineId = unsigned;

class Behaviour : public Component {
 public:
  ~Behaviour() override;

  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnFixedUpdate() {}
  /// A contact with another collider began (physics layer).
  virtual void OnContact(const Contact& contact) {}
  /// Another collider entered a trigger on this node (or this node's collider entered one).
  virtual void OnTrigger(Collider& other) {}

  /// Starts a routine owned by this behaviour; it runs at once up to its first wait.
  RoutineId StartRoutine(Routine r);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();
  /// Calls fn after `delay` seconds of game time.
  void CallLater(float delay, std::function<void()> fn);
  /// Calls fn after `delay` seconds, then every `rate` seconds until CancelCalls.
  void CallRepeating(float delay, float rate, std::function<void()> fn);
  /// Cancels every CallLater / CallRepeating of this behaviour.
  void CancelCalls();

  /// The engine's time (frame time reads as the fixed step inside a fixed step).
  const Time& time() const;
  bool started() const { return started_; }

 private:
  friend class Engine;
  bool started_ = false;
  int updateSlot_ = -1;
  std::vector<RoutineId> calls_;
};

}  // namespace zel
