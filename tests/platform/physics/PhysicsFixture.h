/*
 * Test cases derive from PhysicsTest, whose constructor registers the physics component types and
 * then takes the PhysicsWorld from the engine. They build nodes with its helpers, adjust the
 * returned components, advance the simulation with Steps and then read positions, ray hits or what
 * a ContactRecorder on a node has gathered.
 */
#pragma once
// A headless engine with a physics world, a floor and helpers to make bodies.
#include <gtest/gtest.h>

#include "platform/core/Behaviour.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Contact.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {

/// Records the contacts and triggers its node is told about.
class ContactRecorder : public zel::Behaviour {
 public:
  // Filled during the callback so that a test can look at a contact after the step; of the contact
  // points only their number is kept.
  struct Seen {
    zel::Collider* other;
    zel::Collider* self;
    zel::RigidBody* otherBody;
    zel::Vec3 impulse;
    float magnitude;
    zel::Vec3 relativeVelocity;
    size_t points;
  };
  std::vector<Seen> contacts;
  std::vector<zel::Collider*> triggers;
  void OnContact(const zel::Contact& c) override {
    contacts.push_back({c.collider, c.thisCollider, c.otherBody, c.impulse, c.impulseMagnitude, c.relativeVelocity,
                        c.points.size()});
  }
  void OnTrigger(zel::Collider& other) override { triggers.push_back(&other); }
};

class PhysicsTest : public EngineTest {
 protected:
  PhysicsTest() {
    zel::RegisterPhysicsTypes();
    world = &engine.GetSystem<zel::PhysicsWorld>();
  }
  float dt() const { return engine.time.fixedDeltaTime; }
  /// Runs whole fixed steps (one frame per step).
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(dt());
  }
  /// A static box floor whose top is at y = 0.
  zel::Node* Floor(int layer = 0) {
    zel::Node* n = engine.CreateNode("Floor");
    n->layer = layer;
    // The box is 1 thick and centred on its node: -0.5 + 0.5 puts the top at 0.
    n->SetPosition({0, -0.5f, 0});
    n->AddComponent<zel::BoxCollider>()->size = {200, 1, 200};
    return n;
  }
  // Adds no collider; Sphere and Box add theirs to the same node. SetPosition, unlike
  // SetLocalPosition, takes a world position, so pos is not relative to the parent.
  zel::RigidBody* Body(const char* name, zel::Vec3 pos, float mass, zel::Node* parent = nullptr) {
    zel::Node* n = engine.CreateNode(name, parent);
    n->SetPosition(pos);
    auto* rb = n->AddComponent<zel::RigidBody>();
    rb->mass = mass;
    rb->angularDrag = 0;
    return rb;
  }
  zel::RigidBody* Sphere(const char* name, zel::Vec3 pos, float mass, float radius, zel::Node* parent = nullptr) {
    auto* rb = Body(name, pos, mass, parent);
    rb->node()->AddComponent<zel::SphereCollider>()->radius = radius;
    return rb;
  }
  zel::RigidBody* Box(const char* name, zel::Vec3 pos, float mass, zel::Vec3 size, zel::Node* parent = nullptr) {
    auto* rb = Body(name, pos, mass, parent);
    rb->node()->AddComponent<zel::BoxCollider>()->size = size;
    return rb;
  }
  // Owned by the engine and set in the constructor, so a derived SetUp can already use it.
  zel::PhysicsWorld* world = nullptr;
};

}  // namespace zeltest
