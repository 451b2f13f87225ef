#pragma once
/// A subsystem of the engine loop (physics, animation, audio, rendering, network). Systems are
/// created on demand through Engine::GetSystem<T>() and called in Order() at fixed points of the
/// frame; see Engine.h for the whole order.
namespace zel {

class Engine;

class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  /// Lower runs first at every hook.
  virtual int Order() const { return 0; }
  /// Start of the frame: input events, incoming network messages.
  virtual void BeginFrame(Engine&) {}
  /// Once per fixed step, after every behaviour's fixed update: the physics step and its callbacks.
  virtual void FixedStep(Engine&, float dt) {}
  /// After the frame updates and their routines: animation, then constraints.
  virtual void AfterUpdate(Engine&) {}
  /// After the late updates and deferred destruction: audio, outgoing network messages.
  virtual void EndFrame(Engine&) {}
  /// Draw the frame (does nothing headless).
  virtual void Render(Engine&) {}
};

}  // namespace zel
