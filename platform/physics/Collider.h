#pragma once
/// Base of the collision shapes. A collider belongs to the rigid body on its own node or, when
/// there is none, to the nearest ancestor's body (several colliders then form one compound
/// body); with no body above it, it is static. Its layer is its node's layer. Switching the
/// component off (or its node) takes it out of the world. The collider's offset from its body
/// is taken when it enters the world.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/core/Weak.h"
#include "platform/physics/PhysicsMaterial.h"

class btCollisionShape;
class btCollisionObject;

namespace zel {

class RigidBody;
class PhysicsWorld;
class Collider;
struct StaticGroup;
/// Whether two colliders may touch (layers and exclusions).
bool MayCollide(const Collider* a, const Collider* b);

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  /// Reports OnTrigger instead of colliding.
  bool isTrigger = false;
  PhysicsMaterial material;

  /// The body this collider moves with (null: static), as of the last physics step.
  RigidBody* attachedRigidbody() const { return owner_.get(); }
  /// Layer 0..31 (the node's).
  int layer() const;
  /// True while the collider is part of the physics world.
  bool InWorld() const { return inWorld_; }

  void OnEnable() override;
  void OnDisable() override;

  // Engine plumbing (PhysicsWorld).
  /// Makes the collision shape for a node scale; `offset` receives the shape's local pose.
  virtual std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, Vec3& offset) = 0;
  /// Volume in m³ (for the automatic mass distribution).
  virtual float Volume(const Vec3& scale) const = 0;
  /// Triangle meshes and height fields can only be static.
  virtual bool StaticOnly() const { return false; }

 private:
  friend class PhysicsWorld;
  friend bool MayCollide(const Collider* a, const Collider* b);
  friend class RigidBody;
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<btCollisionShape> shape_;
  /// Own collision object (static colliders and triggers).
  std::unique_ptr<btCollisionObject> object_;
  Weak<RigidBody> owner_;
  /// The merged static object holding this collider as child childIndex_ (static solid colliders).
  StaticGroup* group_ = nullptr;
  Vec3 offset_{0.0f};
  /// Pose relative to the owner's node (position, rotation), taken when built.
  Vec3 relPos_{0.0f};
  Quat relRot_{1, 0, 0, 0};
  int childIndex_ = -1;
  std::vector<Collider*> ignored_;
  bool inWorld_ = false;
  bool dirty_ = false;
};

}  // namespace zel
