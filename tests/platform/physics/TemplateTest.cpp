/*
 * Instantiates JSON templates and checks that the physics components come out with their fields
 * set and their references linked. Plain fields are read right after loading; attachment to
 * bodies, the built joint and the resting pose are read only once the engine has stepped.
 */
#include "PhysicsFixture.h"
#include "platform/core/Log.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HingeJoint.h"

using namespace zel;
using namespace zeltest;

namespace {

class PhysicsTemplateTest : public PhysicsTest {};

TEST_F(PhysicsTemplateTest, BikeTemplateBuildsBodiesCollidersAndJoints) {
  Floor();
  auto r = engine.Instantiate("templates/physics/test_bike.json");
  ASSERT_TRUE(r) << r.error();
  Node* bike = r.value();
  auto* rb = bike->GetComponent<RigidBody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->mass, 160.0f);
  EXPECT_EQ(rb->maxAngularVelocity, 10.0f);
  auto* capsule = bike->GetComponent<CapsuleCollider>();
  ASSERT_NE(capsule, nullptr);
  EXPECT_EQ(capsule->material.friction, 0.3f);
  auto* front = bike->Find("FrontWheel")->GetComponent<HingeJoint>();
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(front->connectedBody, rb) << "\"\" names the template's root";
  // The wheels' own bodies take their spheres; the capsule stays with the frame.
  Steps(1);
  EXPECT_EQ(capsule->attachedRigidbody(), rb);
  auto* wheelBody = bike->Find("RearWheel")->GetComponent<RigidBody>();
  EXPECT_EQ(bike->Find("RearWheel")->GetComponent<SphereCollider>()->attachedRigidbody(), wheelBody);
  EXPECT_TRUE(front->IsBuilt());
  // The centre of mass lies 0.2 below the root. The offset is added unrotated, which fits only
  // while the bike is still upright, so this comes before the long settling run.
  EXPECT_NEAR(glm::length(rb->WorldCenterOfMass() - (bike->Position() + Vec3(0, -0.2f, 0))), 0.0f, 1e-4f);
  // It settles on its wheels.
  Steps(100);
  // The floor's top is y = 0, so the wheel's centre rests 0.3 above ground and the frame's root
  // another 0.3 higher.
  EXPECT_NEAR(wheelBody->node()->Position().y, 0.3f, 0.03f);
  EXPECT_NEAR(bike->Position().y, 0.6f, 0.05f);
}

TEST_F(PhysicsTemplateTest, UnknownFieldFailsTheLoad) {
  auto r = engine.Instantiate("templates/physics/bad_joint_field.json");
  ASSERT_FALSE(r);
  // The error must name the rejected field.
  EXPECT_NE(r.error().find("axle"), std::string::npos) << r.error();
}

}  // namespace
