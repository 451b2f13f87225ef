#pragma once
/// The rigid-body world of an engine (Bullet underneath), reached through
/// engine.GetSystem<PhysicsWorld>(); physics components create it on first use.
///
/// Each engine fixed step (after every behaviour's OnFixedUpdate) the world:
///  1. takes in bodies, colliders and joints switched on since the last step and the node poses
///     changed by code (teleports), kinematic moves, re-aimed joints and changed settings;
///  2. steps the solver once with dt = the engine's fixed step (Time::fixedDeltaTime, 0.02 s by
///     default: the per-step factors of the bike were tuned for 50 steps per second), applying
///     each body's drag and maximum angular speed before positions are integrated;
///  3. writes every body's pose to its node (parents before children);
///  4. calls OnContact on the behaviours of both sides of each contact pair that began in this
///     step, and OnTrigger for each collider that entered a trigger.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/physics/Contact.h"
#include "platform/physics/RaycastHit.h"

namespace zel {

class Engine;
class Collider;
class RigidBody;
class Joint;

class PhysicsWorld : public EngineSystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;

  int Order() const override { return -100; }
  void FixedStep(Engine& engine, float dt) override;

  /// m/s², default (0, -9.81, 0).
  Vec3 gravity() const { return gravity_; }
  void SetGravity(const Vec3& g);
  /// Solver iterations of contacts and of joints without an override (default 10).
  int solverIterations() const;
  void SetSolverIterations(int n);

  /// Whether colliders on layers a and b (0..31) touch each other (all pairs do by default).
  void SetLayerCollision(int a, int b, bool collide);
  bool GetLayerCollision(int a, int b) const;
  /// Stops (or restores) contacts between two particular colliders.
  void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
  bool IsCollisionIgnored(const Collider* a, const Collider* b) const;

  /// Nearest hit along the ray within maxDistance (metres) against colliders whose layer is in
  /// layerMask. `dir` need not be unit length. Triggers are skipped unless hitTriggers.
  bool Raycast(const Vec3& origin, const Vec3& dir, RaycastHit& hit,
               float maxDistance = std::numeric_limits<float>::infinity(), uint32_t layerMask = ~0u,
               bool hitTriggers = false);
  /// As Raycast, true when anything is hit (no hit details).
  bool Raycast(const Vec3& origin, const Vec3& dir, float maxDistance = std::numeric_limits<float>::infinity(),
               uint32_t layerMask = ~0u, bool hitTriggers = false);
  /// Every hit along the ray, nearest first, into `hits` (cleared first); returns the count.
  int RaycastAll(const Vec3& origin, const Vec3& dir, std::vector<RaycastHit>& hits,
                 float maxDistance = std::numeric_limits<float>::infinity(), uint32_t layerMask = ~0u,
                 bool hitTriggers = false);

  /// Takes in pending components and node poses now (ray casts and body queries do this).
  void SyncTransforms();

  /// Number of steps taken.
  long stepCount() const { return steps_; }

  // Plumbing for the physics components.
  void Add(RigidBody* b);
  void Remove(RigidBody* b);
  /// A collider is being destroyed: its exclusions go with it.
  void Forget(Collider* c);
  void Add(Collider* c);
  void Remove(Collider* c);
  void Add(Joint* j);
  void Remove(Joint* j);
  void MarkDirty(Collider* c);
  void MarkDirty(Joint* j);
  void MarkShapeDirty(RigidBody* b);
  void ApplyKinematic(RigidBody* b);
  float fixedDeltaTime() const;
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  void Flush();
  void PreStep(float dt);
  void WriteBack();
  void ReportContacts();
  static void PushFrames(Joint* j);
  /// Hands a built joint the iteration count of its bodies (or its own); records them as applied.
  void ApplyIterations(Joint* j);
  void DropConstraint(Joint* j);
  /// Takes a collider out of its Bullet object (own, merged static or a body's compound).
  void Unplace(Collider* c);
  void PlaceStatic(Collider* c);
  void RefreshGroups();

  Engine& engine_;
  std::unique_ptr<Impl> impl_;
  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  std::array<uint32_t, 32> layerMasks_;
  long steps_ = 0;
  bool pending_ = false;
  // Which bodies are inert must be looked at again (PreStep).
  bool inertStale_ = true;
};

}  // namespace zel
