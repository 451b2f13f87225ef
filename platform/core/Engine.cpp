/*
 * Drives components, behaviours and coroutine routines from one frame loop and decides when each
 * may run and when it is freed. Attaching, enabling and activating all lead to UpdateLiveness,
 * which fires the lifecycle callbacks and queues behaviours for RunStarts. Awaiters write their
 * wait into the RoutineTask shared by a chain of nested routines, and RunRoutines polls those
 * tasks twice a frame. Destroy requests made during a frame are queued until its end, because the
 * passes walk the behaviours and tasks by index. Destroyed behaviours therefore leave null slots,
 * and stopped routines are only marked while another is running.
 */
#include "platform/core/Engine.h"

#include <limits>

#include <algorithm>
#include <cassert>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"

namespace zel {

Engine::Engine(EngineSettings settings) : settings_(settings) {
  // Frame reads the step from time, not from settings_, so this copy is the one that counts
  // afterwards.
  time.fixedDeltaTime = settings_.fixedDeltaTime;
  assets_ = std::make_unique<AssetStore>(*this);
  scenes_ = std::make_unique<SceneManager>(*this);
  RegisterCoreTypes();
}

Engine::~Engine() {
  tearingDown_ = true;
  scenes_->UnloadAll();
  // A coroutine handle does not own its frame, so clearing the tasks without destroy() would leak
  // the suspended routines.
  for (auto& t : tasks_)
    if (t->root) t->root.destroy();
  tasks_.clear();
  // Systems go before the assets they may reference.
  ordered_.clear();
  systems_.clear();
  assets_.reset();
}

void Engine::AddSystem(std::type_index t, std::unique_ptr<EngineSystem> s) {
  // The map owns the system and ordered_ only points to it. The stable sort keeps creation order
  // among equals: adding a second system of order 0 to orders 0 and 10 places it between them.
  ordered_.push_back(s.get());
  systems_[t] = std::move(s);
  std::stable_sort(ordered_.begin(), ordered_.end(), [](auto* a, auto* b) { return a->Order() < b->Order(); });
}

template <class F>
void Engine::ForEachSystem(F&& f) {
  // A system may create another one from its hook: walk a snapshot, the new one joins next hook.
  systemSnapshot_ = ordered_;
  for (size_t i = 0; i < systemSnapshot_.size(); ++i) f(systemSnapshot_[i]);
}

template <class F>
void Engine::ForEachBehaviour(F&& f) {
  // Slots destroyed during the pass become null and are not compacted while a frame runs, so index
  // i stays valid even when a callback destroys other behaviours.
  const size_t n = behaviours_.size();  // behaviours added during the pass wait for the next one
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->live_ && b->started_ && !b->pendingDestroy_) f(b);
  }
}

void Engine::Frame(float dt) {
  inFrame_ = true;
  ++time.frameCount;
  // The cap comes before the scale and affects game time only. With dt 0.5, a maximum of 0.1 and
  // timeScale 2, game time advances 0.2 while real time advances 0.5.
  double scaled = std::min(dt, time.maximumDeltaTime) * static_cast<double>(time.timeScale);
  realTime_ += dt;
  gameTime_ += scaled;
  time.unscaledDeltaTime = dt;
  time.unscaledTime = static_cast<float>(realTime_);
  time.deltaTime = static_cast<float>(scaled);
  time.time = static_cast<float>(gameTime_);

  scenes_->ProcessAsync();
  ForEachSystem([&](EngineSystem* s) { s->BeginFrame(*this); });
  RunStarts();

  const double fdt = time.fixedDeltaTime;
  // Time left over carries into later frames: from zero, a game time of 0.05 with a step of 0.02
  // runs steps at 0.02 and 0.04 and keeps 0.01. The 1e-9 absorbs rounding, and the test for a
  // positive step prevents an endless loop.
  while (fdt > 0 && fixedTime_ + fdt <= gameTime_ + 1e-9) {
    fixedTime_ += fdt;
    time.inFixedStep = true;
    time.deltaTime = static_cast<float>(fdt);
    time.time = time.fixedTime = static_cast<float>(fixedTime_);
    ForEachBehaviour([](Behaviour* b) { b->OnFixedUpdate(); });
    ForEachSystem([&](EngineSystem* s) { s->FixedStep(*this, static_cast<float>(fdt)); });
    // Behaviours that became live during this step get OnStart before the next step, since
    // ForEachBehaviour skips those not started.
    RunStarts();
  }
  // The steps overwrote the clock that behaviours read, so the frame's own values are put back
  // before OnUpdate.
  time.inFixedStep = false;
  time.deltaTime = static_cast<float>(scaled);
  time.time = static_cast<float>(gameTime_);

  RunStarts();
  ForEachBehaviour([](Behaviour* b) { b->OnUpdate(); });
  RunRoutines(WaitKind::NextFrame);
  ForEachSystem([&](EngineSystem* s) { s->AfterUpdate(*this); });
  ForEachBehaviour([](Behaviour* b) { b->OnLateUpdate(); });
  RunRoutines(WaitKind::EndOfFrame);
  ProcessDestroyQueue();
  scenes_->ProcessQueued();
  // Destroy still queues while scene changes are processed, so a second pass carries out what they
  // requested within this frame.
  ProcessDestroyQueue();
  ForEachSystem([&](EngineSystem* s) { s->EndFrame(*this); });
  // Cleared before Render, so a Destroy called from a render hook acts at once.
  inFrame_ = false;
  ForEachSystem([&](EngineSystem* s) { s->Render(*this); });
}

void Engine::Simulate(float seconds, float dt) {
  // Checked before the cast: a NaN, infinite or huge count of frames has no int.
  const double want = std::ceil(static_cast<double>(seconds) / dt - 1e-4);
  // Written as negated comparisons so that NaN also returns here. The frame count rounds up, so 1
  // second at dt 0.3 runs 4 frames, while the 1e-4 stops a ratio just above a whole number from
  // adding one.
  if (!(dt > 0) || !(want > 0)) return;
  const int frames = want < static_cast<double>(std::numeric_limits<int>::max()) ? static_cast<int>(want)
                                                                                   : std::numeric_limits<int>::max();
  for (int i = 0; i < frames; ++i) Frame(dt);
}

Node* Engine::CreateNode(std::string name, Node* parent) {
  auto n = std::make_unique<Node>(*this, std::move(name));
  Node* raw = n.get();
  if (parent) {
    // The links are set directly because a new node has no components to wake. The child takes
    // over its parent's scene and active state before joining the list.
    raw->parent_ = parent;
    raw->scene_ = parent->scene_;
    raw->activeInHierarchy_ = parent->activeInHierarchy_;
    parent->children_.push_back(std::move(n));
  } else {
    scenes_->ActiveOrDefault()->AddRoot(std::move(n));
  }
  return raw;
}

Result<Node*> Engine::Instantiate(const std::string& path, Node* parent) {
  return TemplateLoader(*this).Instantiate(path, parent);
}

Result<Node*> Engine::Instantiate(const std::string& path, Node* parent, const Vec3& pos, const Quat& rot) {
  auto r = Instantiate(path, parent);
  if (r) r.value()->SetPositionAndRotation(pos, rot);
  return r;
}

// ---- lifecycle ---------------------------------------------------------------------------

void Engine::OnComponentAttached(Component* c) {
  if (batch_ > 0) return;  // EndBatch activates the whole tree
  UpdateLiveness(c);
}

void Engine::EndBatch(Node* root) {
  assert(batch_ > 0);
  // Batches nest: only the end that brings the count to zero wakes anything, and it walks just the
  // tree of the root it was given.
  if (--batch_ == 0 && root) UpdateLivenessTree(root);
}

void Engine::OnActiveChanged(Node* n) {
  if (batch_ > 0) return;
  UpdateLivenessTree(n);
}

void Engine::OnEnabledChanged(Component* c) {
  if (batch_ > 0) return;
  UpdateLiveness(c);
}

// Both loops index and reread the size, because a callback may add components or children and
// reallocate the vectors.
void Engine::UpdateLivenessTree(Node* n) {
  // Components first, then children, as a tree made active wakes up top-down.
  for (size_t i = 0; i < n->components_.size(); ++i) UpdateLiveness(n->components_[i].get());
  for (size_t i = 0; i < n->children_.size(); ++i) UpdateLivenessTree(n->children_[i].get());
}

// Brings a component's state in line with its flags and its node, firing callbacks only on a
// change, so repeated calls are harmless. Creation depends on the node alone: a disabled component
// on an active node still gets OnCreate, but not OnEnable.
void Engine::UpdateLiveness(Component* c) {
  if (c->destroyed_) return;
  Node* n = c->node_;
  // Routines stop when the node goes inactive. Disabling just the component leaves them running.
  if (!n->activeInHierarchy_) {
    if (auto* b = dynamic_cast<Behaviour*>(c)) StopRoutines(b);
  }
  if (n->activeInHierarchy_ && !c->created_) {
    // Set before the callback, so a nested liveness update from inside OnCreate cannot create the
    // component twice.
    c->created_ = true;
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
      b->updateSlot_ = static_cast<int>(behaviours_.size());
      behaviours_.push_back(b);
    }
    c->OnCreate();
    if (c->destroyed_ || c->pendingDestroy_) return;
  }
  // Computed after OnCreate, which may itself have changed the enabled flag or the node's active
  // state.
  bool shouldLive = c->created_ && c->enabled_ && n->activeInHierarchy_ && !c->pendingDestroy_;
  if (shouldLive == c->live_) return;
  c->live_ = shouldLive;
  if (shouldLive) {
    c->OnEnable();
    if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->started_) pendingStart_.push_back(b);
  } else {
    c->OnDisable();
  }
}

void Engine::RunStarts() {
  // An OnStart may make further behaviours live. They land in the emptied list and are started by
  // the next round of this loop.
  while (!pendingStart_.empty()) {
    auto batch = std::move(pendingStart_);
    pendingStart_.clear();
    for (Behaviour* b : batch) {
      // A behaviour may have been destroyed or disabled since it was queued.
      if (std::find(behaviours_.begin(), behaviours_.end(), b) == behaviours_.end()) continue;
      // A behaviour can be queued twice by being disabled and enabled again, so started_ filters
      // the repeat. One that is not live is dropped here and queued again when it next becomes
      // live.
      if (b->started_ || !b->live_) continue;
      b->started_ = true;
      b->OnStart();
    }
  }
}

void Engine::Destroy(Node* node) {
  if (!node || node->pendingDestroy_) return;
  if (!inFrame_) {
    DestroyImmediate(node);
    return;
  }
  // Only the node is marked, not its components, so its behaviours keep receiving frame callbacks
  // until the queue is processed.
  node->pendingDestroy_ = true;
  destroyNodes_.push_back(node);
}

void Engine::Destroy(Component* c) {
  if (!c || c->pendingDestroy_) return;
  // The mark takes effect at once: ForEachBehaviour skips the component from here on, though
  // OnDisable and OnDestroy wait for the queue.
  c->pendingDestroy_ = true;
  if (!inFrame_) {
    DestroyComponentNow(c);
    return;
  }
  destroyComponents_.push_back(c);
}

void Engine::DestroyImmediate(Node* node) {
  if (!node) return;
  DestroyNow(node);
  auto owned = node->Detach();  // frees the subtree
}

void Engine::ProcessDestroyQueue() {
  // OnDisable and OnDestroy may request more destruction. Each round moves the lists into locals
  // first, so new requests collect separately and the loop repeats until none remain.
  while (!destroyNodes_.empty() || !destroyComponents_.empty()) {
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (Component* c : comps) DestroyComponentNow(c);
    auto nodes = std::move(destroyNodes_);
    destroyNodes_.clear();
    // A node may be queued together with one of its ancestors: destroy only the topmost.
    for (Node* n : nodes) {
      bool underQueued = false;
      for (Node* p = n->parent_; p; p = p->parent_)
        if (std::find(nodes.begin(), nodes.end(), p) != nodes.end()) underQueued = true;
      if (!underQueued) DestroyImmediate(n);
    }
  }
}

// Runs the teardown callbacks for a subtree, children before the node's own components, without
// freeing any node. The caller releases the memory afterwards, so callbacks can still reach their
// node.
void Engine::DestroyNow(Node* n) {
  // Destroyed now (a scene unloading) after a Destroy queued it: the queue must not reach it again.
  if (n->pendingDestroy_ && !destroyNodes_.empty()) std::erase(destroyNodes_, n);
  if (!destroyComponents_.empty())
    std::erase_if(destroyComponents_, [n](Component* c) { return c->node() == n; });
  n->pendingDestroy_ = true;
  for (auto& ch : n->children_) DestroyNow(ch.get());
  for (auto& c : n->components_) {
    if (c->destroyed_) continue;
    Component* raw = c.get();
    if (raw->live_) {
      raw->live_ = false;
      raw->OnDisable();
    }
    if (auto* b = dynamic_cast<Behaviour*>(raw)) {
      // Must happen before the behaviour is freed, since tasks hold a raw pointer to their owner.
      StopRoutines(b);
      b->CancelCalls();
    }
    if (raw->created_) raw->OnDestroy();
    raw->destroyed_ = true;
    raw->Expire();
    if (auto* b = dynamic_cast<Behaviour*>(raw); b && b->updateSlot_ >= 0) {
      behaviours_[b->updateSlot_] = nullptr;
      b->updateSlot_ = -1;
    }
  }
  n->Expire();
  // Compact the behaviour list when it is mostly holes.
  size_t holes = std::count(behaviours_.begin(), behaviours_.end(), nullptr);
  // Renumbering would upset a running pass, so this waits until no frame runs. With 70 holes, a
  // list of 130 is compacted and one of 200 is not.
  if (holes > 64 && holes * 2 > behaviours_.size() && !inFrame_) {
    std::erase(behaviours_, nullptr);
    for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->updateSlot_ = static_cast<int>(i);
  }
}

void Engine::DestroyComponentNow(Component* c) {
  Node* n = c->node_;
  if (c->live_) {
    c->live_ = false;
    c->OnDisable();
  }
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    StopRoutines(b);
    if (b->updateSlot_ >= 0) behaviours_[b->updateSlot_] = nullptr;
    b->updateSlot_ = -1;
  }
  if (c->created_) c->OnDestroy();
  c->destroyed_ = true;
  c->Expire();
  auto& v = n->components_;
  // The position is looked up after the callbacks, which may have changed the list. Erasing the
  // entry frees the component, so c must not be used afterwards.
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i].get() == c) {
      v.erase(v.begin() + i);
      break;
    }
}

// ---- routines ------------------------------------------------------------------------------

RoutineId Engine::StartRoutine(Behaviour* owner, Routine r) {
  // Ids start at 1, which leaves 0 to mean that no routine was started.
  if (!r.valid()) return 0;
  auto task = std::make_unique<RoutineTask>();
  task->id = nextRoutine_++;
  task->owner = owner;
  task->engine = this;
  // The task takes over the coroutine frame, and CompactRoutines or the engine's destructor
  // destroys it. The pointer in the promise is how awaiters find the task.
  task->root = r.Release();
  task->root.promise().task = task.get();
  task->resume = task->root;
  RoutineTask* raw = task.get();
  tasks_.push_back(std::move(task));
  RoutineId id = raw->id;
  RoutineTask* prev = running_;
  // A routine may start another one, so the previous value is restored afterwards. A nonzero
  // running_ also keeps CompactRoutines from freeing tasks during the body.
  running_ = raw;
  raw->resume.resume();
  running_ = prev;
  return id;
}

void Engine::StopRoutine(RoutineId id) {
  // An unknown or finished id does no harm. A routine that stops itself runs on to its next
  // suspension and is not resumed after that.
  for (auto& t : tasks_)
    if (t->id == id) t->cancelled = true;
  CompactRoutines();
}

void Engine::StopRoutines(Behaviour* owner) {
  bool any = false;
  for (auto& t : tasks_)
    if (t->owner == owner && !t->cancelled) t->cancelled = any = true;
  if (any) CompactRoutines();
}

size_t Engine::RoutineCount() const {
  size_t n = 0;
  for (auto& t : tasks_) n += (!t->done && !t->cancelled) ? 1 : 0;
  return n;
}

void Engine::CompactRoutines() {
  // Never free a frame that is executing, nor a task whose wait predicate is running (the pass
  // walks the tasks by index); the pass compacts when it ends.
  if (running_) return;
  std::erase_if(tasks_, [](const std::unique_ptr<RoutineTask>& t) {
    if (!t->done && !t->cancelled) return false;
    t->pred = nullptr;
    if (t->root) t->root.destroy();
    return true;
  });
}

// Resumes the tasks whose wait is over; tasks added meanwhile are left for a later pass. The phase
// named NextFrame also serves the timed and conditional waits.
void Engine::RunRoutines(WaitKind phase) {
  const long frame = time.frameCount;
  const size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineTask* t = tasks_[i].get();
    if (t->done || t->cancelled || !t->resume) continue;
    bool ready = false;
    if (phase == WaitKind::EndOfFrame) {
      // The <= lets a routine that reaches this wait during the update resume at the end of the
      // same frame. The other waits need a later frame, so Wait(0) begun in frame 5 resumes in
      // frame 6 at the earliest.
      ready = t->wait == WaitKind::EndOfFrame && t->frame <= frame;
    } else if (t->frame < frame) {
      switch (t->wait) {
        case WaitKind::NextFrame: ready = true; break;
        case WaitKind::Seconds: ready = gameTime_ + 1e-7 >= t->until; break;
        case WaitKind::Realtime: ready = realTime_ + 1e-7 >= t->until; break;
        case WaitKind::Until:
          running_ = t;
          ready = t->pred && t->pred();
          running_ = nullptr;
          break;
        default: break;
      }
    }
    // A predicate may have stopped its own routine.
    if (!ready || t->cancelled) continue;
    t->wait = WaitKind::None;
    // The predicate may hold references into the routine's frame: it goes before the frame can.
    t->pred = nullptr;
    running_ = t;
    t->resume.resume();
    running_ = nullptr;
  }
  CompactRoutines();
}

// Awaiters record their wait in the task of the routine that awaits them.
static RoutineTask* TaskOf(Routine::Handle h) { return h.promise().task; }

void Wait::await_suspend(Routine::Handle h) const noexcept {
  RoutineTask* t = TaskOf(h);
  // The handle may belong to a nested routine. Storing it makes the scheduler resume the innermost
  // one rather than the root.
  t->resume = h;
  t->wait = WaitKind::Seconds;
  // The deadline is in game time, so a timeScale of 0 holds the routine indefinitely, unlike
  // WaitRealtime.
  t->until = t->engine->time.time + static_cast<double>(seconds);
  t->frame = t->engine->time.frameCount;
}
void WaitRealtime::await_suspend(Routine::Handle h) const noexcept {
  RoutineTask* t = TaskOf(h);
  t->resume = h;
  t->wait = WaitKind::Realtime;
  t->until = t->engine->time.unscaledTime + static_cast<double>(seconds);
  t->frame = t->engine->time.frameCount;
}
void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  RoutineTask* t = TaskOf(h);
  t->resume = h;
  t->wait = WaitKind::NextFrame;
  t->frame = t->engine->time.frameCount;
}
void EndOfFrame::await_suspend(Routine::Handle h) const noexcept {
  RoutineTask* t = TaskOf(h);
  t->resume = h;
  t->wait = WaitKind::EndOfFrame;
  t->frame = t->engine->time.frameCount;
}
void WaitUntil::await_suspend(Routine::Handle h) const noexcept {
  RoutineTask* t = TaskOf(h);
  t->resume = h;
  t->wait = WaitKind::Until;
  t->pred = pred;
  t->frame = t->engine->time.frameCount;
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  RoutineTask* t = parent.promise().task;
  // The child shares its parent's task, so its waits suspend the whole chain and cancelling the
  // task stops both.
  h_.promise().task = t;
  h_.promise().continuation = parent;
  t->resume = h_;
  t->wait = WaitKind::None;
  return h_;  // run the child now
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) {
    p.task->resume = p.continuation;
    return p.continuation;  // back to the awaiting routine
  }
  // The outermost routine has ended. Its frame stays suspended until CompactRoutines destroys it,
  // and the no-op handle returns control to whoever called resume().
  p.task->done = true;
  p.task->resume = {};
  return std::noop_coroutine();
}

// ---- Component and Behaviour --------------------------------------------------------------

Engine& Component::engine() const { return node_->engine(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Before the component is attached only the flag changes; UpdateLiveness reads it later.
  if (node_) node_->engine().OnEnabledChanged(this);
}

std::string Component::TypeName() const { return TypeRegistry::NameOf(typeid(*this)); }

Behaviour::~Behaviour() = default;

RoutineId Behaviour::StartRoutine(Routine r) {
  if (!node() || !node()->ActiveInHierarchy() || IsDestroying()) return 0;
  return engine().StartRoutine(this, std::move(r));
}
void Behaviour::StopRoutine(RoutineId id) { engine().StopRoutine(id); }
void Behaviour::StopAllRoutines() { engine().StopRoutines(this); }

namespace {
// The parameters are taken by value because the coroutine frame outlives the call that created it.
Routine LaterRoutine(float delay, std::function<void()> fn) {
  co_await Wait(delay);
  fn();
}
Routine RepeatRoutine(float delay, float rate, std::function<void()> fn) {
  co_await Wait(delay);
  while (true) {
    fn();
    // The interval counts from the actual call, not from the ideal schedule: with rate 0.5, a call
    // due at 1.0 but made at 1.02 is followed by one no earlier than 1.52.
    co_await Wait(rate);
  }
}
}  // namespace

void Behaviour::CallLater(float delay, std::function<void()> fn) {
  RoutineId id = StartRoutine(LaterRoutine(delay, std::move(fn)));
  if (id) calls_.push_back(id);
}
void Behaviour::CallRepeating(float delay, float rate, std::function<void()> fn) {
  RoutineId id = StartRoutine(RepeatRoutine(delay, rate, std::move(fn)));
  if (id) calls_.push_back(id);
}
void Behaviour::CancelCalls() {
  // Calls that already ran may still be listed; stopping their ids has no effect.
  for (RoutineId id : calls_) engine().StopRoutine(id);
  calls_.clear();
}

const Time& Behaviour::time() const { return engine().time; }

}  // namespace zel
