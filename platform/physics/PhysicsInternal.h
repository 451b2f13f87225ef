#pragma once
// Bullet-side state of a PhysicsWorld and the conversions between engine and Bullet types.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Contact.h"
#include "platform/physics/CapsuleBoxAlgorithm.h"
#include "platform/physics/PhysicsWorld.h"

namespace zel {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 ToVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat ToQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// What a Bullet collision object stands for (its user index).
enum ObjectKind { kObjBody = 1, kObjCollider = 2, kObjStaticGroup = 3 };

// Static solid colliders of one patch of ground and one material, merged into one compound
// object: Bullet walks every collision object in its per-step loops (bounds, islands), so a map's
// thousands of props cost as a few dozen. Contacts and ray hits name the child's collider
// (the child index and the child shape's user pointer).
struct StaticGroup {
  StaticGroup() : shape(true) {}
  btCompoundShape shape;
  btCollisionObject object;
  std::vector<Collider*> members;  // by child index
  bool inWorld = false;
  bool dirty = false;
};

inline RigidBody* BodyOf(const btCollisionObject* o) {
  return o && o->getUserIndex() == kObjBody ? static_cast<RigidBody*>(o->getUserPointer()) : nullptr;
}

template <class V>
void EraseValue(std::vector<V>& v, const V& x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}
template <class V>
void PushUnique(std::vector<V>& v, const V& x) {
  if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}

class ZelDynamicsWorld;

struct PhysicsWorld::Impl {
  Impl();
  ~Impl();
  // Bullet makes room for 4,096 contact manifolds and collision algorithms up front (about 4 MiB a
  // world); a ride with a crowd of riders uses a few hundred, and past the pool Bullet allocates.
  static btDefaultCollisionConstructionInfo Pools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
  }
  btDefaultCollisionConfiguration config{Pools()};
  // Spheres and capsules on boxes are solved exactly rather than by GJK, which on a slab
  // kilometres wide tilts each contact normal by a few degrees at random and so rocks a wheel
  // more the larger the slab.
  btSphereBoxCollisionAlgorithm::CreateFunc sphereBox, boxSphere;
  CapsuleBoxAlgorithm::CreateFunc capsuleBox, boxCapsule;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<ZelDynamicsWorld> world;
  std::unique_ptr<btOverlapFilterCallback> filter;
  btEmptyShape emptyShape;

  // Live members, bodies sorted parents first.
  std::vector<RigidBody*> bodies;
  std::vector<Collider*> colliders;
  std::vector<Joint*> joints;
  bool bodiesSorted = true;
  // Pending work for the next flush.
  std::vector<RigidBody*> newBodies;
  std::vector<Collider*> dirtyColliders;
  std::vector<Joint*> dirtyJoints;
  std::vector<RigidBody*> dirtyShapes;
  // Merged static colliders by patch and material.
  struct GroupKey {
    int x, z;
    float friction, bounciness;
    bool operator<(const GroupKey& o) const {
      if (x != o.x) return x < o.x;
      if (z != o.z) return z < o.z;
      if (friction != o.friction) return friction < o.friction;
      return bounciness < o.bounciness;
    }
  };
  std::map<GroupKey, std::unique_ptr<StaticGroup>> groups;
  // Triggers riding on bodies: the only colliders with their own object that move.
  std::vector<Collider*> riders;
  // Ray walks through a static group's tree.
  btAlignedObjectArray<const btDbvtNode*> rayStack;
  // Shapes of removed colliders, freed once the bodies that used them are rebuilt.
  std::vector<std::unique_ptr<btCollisionShape>> graveyard;

  // Contact tracking (reused every step).
  struct PairKey {
    Collider* a;
    Collider* b;
    bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
  };
  struct PointEntry {
    PairKey key;
    // Impulse on a, N·s.
    Vec3 impulse;
    ContactPoint point;  // normal toward a
    Vec3 relVel;         // velocity of b minus a
  };
  struct Began {
    PairKey key;
    Vec3 impulse;
    Vec3 relVel;
    int first, count;
    bool trigger;
  };
  std::vector<PointEntry> entries;
  std::vector<PairKey> prevPairs, curPairs;
  std::vector<Began> began;
  std::vector<ContactPoint> pointsA, pointsB;
  // Fast-spin fix-up scratch.
  std::vector<std::pair<btRigidBody*, btQuaternion>> spin;
  float stepDt = 0.02f;
};

// Bullet world whose transform integration first applies the engine's drag and angular speed cap,
// and whose solver finds each island's joints without walking the whole joint list.
class ZelDynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  explicit ZelDynamicsWorld(PhysicsWorld::Impl& impl);
  ~ZelDynamicsWorld() override;

 protected:
  void integrateTransforms(btScalar timeStep) override;
  void saveKinematicState(btScalar timeStep) override;
  void solveConstraints(btContactSolverInfo& solverInfo) override;

 private:
  struct IslandSolver;
  PhysicsWorld::Impl& impl_;
  std::unique_ptr<IslandSolver> islands_;
};

/// The collider a contact point or ray hit on `obj` (child `index` of a compound) stands for.
Collider* ColliderOf(const btCollisionObject* obj, int index);
/// Whether the two colliders may touch (layers, exclusions).
bool MayCollide(const Collider* a, const Collider* b);

}  // namespace zel
