/*
 * Fills the type registry with the nine concrete physics components, pairing each class with the
 * name that templates use for it.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"

namespace zel {

void RegisterPhysicsTypes() {
  // Templates refer to these strings, so renaming a class must leave them alone.
  TypeRegistry::Register<RigidBody>("RigidBody");
  TypeRegistry::Register<SphereCollider>("SphereCollider");
  TypeRegistry::Register<CapsuleCollider>("CapsuleCollider");
  TypeRegistry::Register<BoxCollider>("BoxCollider");
  TypeRegistry::Register<MeshCollider>("MeshCollider");
  TypeRegistry::Register<TerrainCollider>("TerrainCollider");
  // Only the concrete joints are listed: Joint's Create is pure virtual, so the base cannot be
  // instantiated.
  TypeRegistry::Register<HingeJoint>("HingeJoint");
  TypeRegistry::Register<ConfigurableJoint>("ConfigurableJoint");
  TypeRegistry::Register<CharacterJoint>("CharacterJoint");
}

}  // namespace zel
