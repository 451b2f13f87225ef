// Every bike's dash read from where it is seen: the rider's eye (headPivot) and the chase
// camera. A text reads when it faces the eye, stands upright and runs left to right.
#include "BikeRig.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"
#include "Scripts/Zelvarra/UI/GearLabel.h"
#include "platform/render/TextLabel3D.h"

namespace zeltest {
namespace {

using zel::Vec3;

class DashView : public BikeRig, public ::testing::WithParamInterface<size_t> {};

/// Why `label` cannot be read from `eye` looking at it with world up as up; empty when it reads.
std::string Unreadable(const zel::TextLabel3D& label, Vec3 eye) {
  const zel::Node* n = label.node();
  const Vec3 d = glm::normalize(n->Position() - eye);
  // The viewer's up and right for that line of sight (left-handed: up x forward = right).
  const Vec3 up = glm::normalize(zel::kUp - d * glm::dot(zel::kUp, d));
  const Vec3 right = glm::cross(up, d);
  // The text is drawn along the node's right and up and faces along its -z.
  if (glm::dot(n->Forward(), d) < 0.2f) return "turned away";
  if (glm::dot(n->Up(), up) < 0.5f) return "upside down or on its side";
  if (glm::dot(n->Right(), right) < 0.5f) return "mirrored";
  return "";
}

TEST_P(DashView, DashTextsFaceTheRidersEyeAndTheChaseCamera) {
  auto* bike = Spawn(GetParam());
  ASSERT_NE(bike, nullptr);
  Step();
  zel::Node* dash = bike->tchassis ? bike->tchassis->Find("Dash") : nullptr;
  ASSERT_NE(dash, nullptr);
  ASSERT_TRUE(bike->player && bike->player->headPivot);
  const Vec3 eye = bike->player->headPivot->Position();
  // Behind and above the bike, where the chase camera sits at rest.
  const Vec3 chase = bike->node()->TransformPoint({0, 1.2f + 1.8f, -2.6f + 0.8f});
  int read = 0;
  for (zel::TextLabel3D* l : dash->GetComponentsInChildren<zel::TextLabel3D>()) {
    if (l->faceCamera) continue;
    // The pair's second copy faces forward, for whoever stands in front of the bike.
    if (l->node()->name.back() == '2') continue;
    SCOPED_TRACE(l->node()->name);
    EXPECT_EQ(Unreadable(*l, eye), "") << "from the rider's eye";
    EXPECT_EQ(Unreadable(*l, chase), "") << "from the chase camera";
    ++read;
  }
  EXPECT_GE(read, 3) << "speed, gear and digits";
  // The dash's own gear digit.
  auto* gear = bike->node()->GetComponent<Zelvarra::GearLabel>();
  ASSERT_NE(gear, nullptr);
  ASSERT_NE(gear->speedo, nullptr);
  EXPECT_EQ(gear->moto, bike);
}

INSTANTIATE_TEST_SUITE_P(GarageBikes, DashView, ::testing::ValuesIn(GarageBikeIndices()), BikeName);

}  // namespace
}  // namespace zeltest
