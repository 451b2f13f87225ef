#pragma once
/// The engine context: the frame loop, scenes, time, systems, routines and assets. Every
/// behaviour reaches its engine through node()->engine(); there are no engine globals.
///
/// One frame (Frame(dt)):
///  1. systems' BeginFrame (input, network receive); pending OnStart calls
///  2. fixed steps, as many as the accumulated game time asks for, each: OnFixedUpdate of every
///     behaviour, then systems' FixedStep (physics step, contact and trigger callbacks)
///  3. pending OnStart calls; OnUpdate of every behaviour; routines waiting for a time, the next
///     frame or a condition
///  4. systems' AfterUpdate (animators, then constraints)
///  5. OnLateUpdate of every behaviour; routines waiting for the end of the frame; deferred
///     destruction; queued scene loads
///  6. systems' EndFrame (audio, network send), then Render (nothing headless)
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/AssetStore.h"
#include "platform/core/Behaviour.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Node.h"
#include "platform/core/Random.h"
#include "platform/core/Result.h"
#include "platform/core/Time.h"

namespace zel {

class SceneManager;
class Scene;
struct RoutineTask;

struct EngineSettings {
  /// Fixed step length in seconds.
  float fixedDeltaTime = 0.02f;
  /// No window, no GL context, no sound device: the renderer and device services do nothing.
  bool headless = true;
};

class Engine {
 public:
  explicit Engine(EngineSettings settings = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const EngineSettings& settings() const { return settings_; }
  bool headless() const { return settings_.headless; }
  Time time;
  Random random;
  AssetStore& assets() { return *assets_; }
  SceneManager& scenes() { return *scenes_; }

  /// Runs one whole frame of `dt` seconds of real time.
  void Frame(float dt);
  /// Runs frames of `dt` until `seconds` have passed (headless tests and tools).
  void Simulate(float seconds, float dt = 1.0f / 60.0f);
  /// True while Frame() runs.
  bool InFrame() const { return inFrame_; }

  /// Creates an empty node, a root of the active scene or a child of `parent`.
  Node* CreateNode(std::string name, Node* parent = nullptr);
  /// Instantiates a template file (path under the asset folders) under `parent` (null: a root
  /// of the active scene).
  Result<Node*> Instantiate(const std::string& templatePath, Node* parent = nullptr);
  Result<Node*> Instantiate(const std::string& templatePath, Node* parent, const Vec3& pos, const Quat& rot);
  /// Destroys the node and its subtree at the end of the frame (at once outside a frame).
  void Destroy(Node* node);
  void Destroy(Component* c);
  /// Destroys at once; never call it on a node whose behaviour is running.
  void DestroyImmediate(Node* node);

  /// The system of type T, created on first use.
  template <class T>
  T& GetSystem() {
    auto it = systems_.find(typeid(T));
    if (it != systems_.end()) return static_cast<T&>(*it->second);
    auto s = std::make_unique<T>(*this);
    T& ref = *s;
    AddSystem(typeid(T), std::move(s));
    return ref;
  }
  template <class T>
  T* FindSystem() const {
    auto it = systems_.find(typeid(T));
    return it != systems_.end() ? static_cast<T*>(it->second.get()) : nullptr;
  }

  // Routine scheduling (used by Behaviour and the awaiters).
  RoutineId StartRoutine(Behaviour* owner, Routine r);
  void StopRoutine(RoutineId id);
  void StopRoutines(Behaviour* owner);
  /// The task whose routine is running now (null outside routines).
  RoutineTask* RunningTask() const { return running_; }
  size_t RoutineCount() const;

  // Lifecycle plumbing for Node and Component.
  void OnComponentAttached(Component* c);
  void OnActiveChanged(Node* n);
  void OnEnabledChanged(Component* c);
  /// While positive, created components wait for the template to finish before OnCreate.
  void BeginBatch() { ++batch_; }
  void EndBatch(Node* root);

 private:
  void AddSystem(std::type_index t, std::unique_ptr<EngineSystem> s);
  void UpdateLiveness(Component* c);
  void UpdateLivenessTree(Node* n);
  void RunStarts();
  void RunRoutines(WaitKind phase);
  void CompactRoutines();
  void ProcessDestroyQueue();
  void DestroyNow(Node* n);
  void DestroyComponentNow(Component* c);
  template <class F>
  void ForEachBehaviour(F&& f);
  template <class F>
  void ForEachSystem(F&& f);

  EngineSettings settings_;
  std::unique_ptr<AssetStore> assets_;
  std::unique_ptr<SceneManager> scenes_;
  std::unordered_map<std::type_index, std::unique_ptr<EngineSystem>> systems_;
  std::vector<EngineSystem*> ordered_;
  std::vector<EngineSystem*> systemSnapshot_;
  std::vector<Behaviour*> behaviours_;
  std::vector<Behaviour*> pendingStart_;
  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  std::vector<Node*> destroyNodes_;
  std::vector<Component*> destroyComponents_;
  RoutineTask* running_ = nullptr;
  RoutineId nextRoutine_ = 1;
  double gameTime_ = 0, realTime_ = 0, fixedTime_ = 0;
  int batch_ = 0;
  bool inFrame_ = false;
  bool tearingDown_ = false;
};

/// One started routine (engine-internal).
struct RoutineTask {
  RoutineId id = 0;
  Behaviour* owner = nullptr;
  Engine* engine = nullptr;
  Routine::Handle root;
  std::coroutine_handle<> resume;
  WaitKind wait = WaitKind::None;
  double until = 0;
  long frame = 0;
  std::function<bool()> pred;
  bool done = false;
  bool cancelled = false;
};

}  // namespace zel
