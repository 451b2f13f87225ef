#pragma once
/// Registers the physics component types for templates: "RigidBody", "SphereCollider",
/// "CapsuleCollider", "BoxCollider", "MeshCollider", "TerrainCollider", "HingeJoint",
/// "ConfigurableJoint", "CharacterJoint".
namespace zel {

void RegisterPhysicsTypes();

}  // namespace zel
