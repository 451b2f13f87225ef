// Bodies destroyed under the joints and triggers that name them, in the orders a scene change,
// a bike swap or a leaving player makes, with a new body taking the freed memory right after.
#include "PhysicsFixture.h"
#include "platform/physics/HingeJoint.h"

using namespace zel;
using namespace zeltest;

namespace {

class PhysicsLifetime : public PhysicsTest {};

TEST_F(PhysicsLifetime, JointNeverBindsTheBodyThatTakesItsConnectedBodysPlace) {
  for (bool inFrame : {false, true}) {
    SCOPED_TRACE(inFrame ? "destroyed in a frame" : "destroyed at once");
    RigidBody* a = Sphere("A", {0, 10, 0}, 1.0f, 0.2f);
    a->useGravity = false;
    auto* j = a->node()->AddComponent<HingeJoint>();
    RigidBody* b = Sphere("B", {0, 10, 1}, 1.0f, 0.2f);
    j->connectedBody = b;
    Steps(1);
    ASSERT_TRUE(j->IsBuilt());
    if (inFrame) {
      engine.Destroy(b->node());  // end of frame when called from the loop
      Steps(1);
    } else {
      engine.DestroyImmediate(b->node());
    }
    RigidBody* c = Sphere("C", {0, 10, 1}, 1.0f, 0.2f);
    Steps(2);
    EXPECT_TRUE(j->connectedBody.expired());
    EXPECT_FALSE(j->IsBuilt()) << "the joint waits for a body of its own, whatever lives at the old address";
    // Given a body again, it binds.
    j->connectedBody = c;
    j->Rebuild();
    Steps(1);
    EXPECT_TRUE(j->IsBuilt());
    engine.DestroyImmediate(a->node());
    engine.DestroyImmediate(c->node());
    Steps(1);
  }
}

TEST_F(PhysicsLifetime, BikeSwapDestroysJointsAndBodiesInEitherOrder) {
  // Wheel (with the joint) before the frame, then the frame before the wheel.
  for (bool wheelFirst : {true, false}) {
    SCOPED_TRACE(wheelFirst ? "wheel first" : "frame first");
    Floor();
    RigidBody* frame = Box("Frame", {0, 1, 0}, 100.0f, {0.3f, 0.3f, 1.0f});
    RigidBody* wheel = Sphere("Wheel", {0, 0.5f, 0.7f}, 10.0f, 0.3f);
    auto* j = wheel->node()->AddComponent<HingeJoint>();
    j->connectedBody = frame;
    Steps(2);
    ASSERT_TRUE(j->IsBuilt());
    Node* first = wheelFirst ? wheel->node() : frame->node();
    Node* second = wheelFirst ? frame->node() : wheel->node();
    engine.DestroyImmediate(first);
    Box("NewFrame", {0, 1, 0}, 100.0f, {0.3f, 0.3f, 1.0f});
    Steps(1);
    engine.DestroyImmediate(second);
    Sphere("NewWheel", {0, 0.5f, 0.7f}, 10.0f, 0.3f);
    Steps(3);
  }
}

TEST_F(PhysicsLifetime, TriggerLetsGoOfItsDestroyedBody) {
  Floor();
  RigidBody* body = Sphere("Carrier", {0, 5, 0}, 1.0f, 0.3f);
  body->useGravity = false;
  Node* tn = body->node()->CreateChild("Trigger");
  auto* trig = tn->AddComponent<SphereCollider>();
  trig->isTrigger = true;
  trig->radius = 1.0f;
  Steps(1);
  ASSERT_EQ(trig->attachedRigidbody(), body);
  // The trigger outlives its body: it is moved out from under it first (a player leaving).
  tn->SetParent(nullptr);
  engine.DestroyImmediate(body->node());
  RigidBody* other = Sphere("Other", {0, 5, 0}, 1.0f, 0.3f);
  other->useGravity = false;
  EXPECT_EQ(trig->attachedRigidbody(), nullptr) << "never the body now at the freed address";
  Steps(3);
  EXPECT_NE(trig->attachedRigidbody(), other);
  // And the body goes while the trigger is switched off.
  tn->SetParent(other->node());
  Steps(1);
  tn->SetActive(false);
  engine.DestroyImmediate(other->node());  // takes the trigger with it
  Sphere("Third", {0, 5, 0}, 1.0f, 0.3f);
  Steps(3);
}

}  // namespace
