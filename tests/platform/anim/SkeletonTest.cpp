// Skeleton: bone lookup and skin matrices relative to the skeleton's node.
#include <gtest/gtest.h>

#include "platform/anim/Skeleton.h"
#include "tests/support/EngineFixture.h"

using namespace zel;

namespace {

class SkeletonTest : public zeltest::EngineTest {};

TEST_F(SkeletonTest, SkinMatricesAreIdentityAtBindAndFollowTheBones) {
  Node* root = engine.CreateNode("Rider");
  root->SetPosition({5, 0, 0});  // moving the whole rider moves no vertex relative to it
  Node* hips = root->CreateChild("Hips");
  hips->SetLocalPosition({0, 1, 0});
  Node* leg = hips->CreateChild("Leg");
  leg->SetLocalPosition({0.1f, -0.1f, 0});
  auto* sk = root->AddComponent<Skeleton>();
  ASSERT_EQ(sk->bones.size(), 2u);  // every node below, depth first
  EXPECT_EQ(sk->Bone("Leg"), leg);
  EXPECT_EQ(sk->BoneIndex(leg), 1);
  EXPECT_EQ(sk->Bone("Arm"), nullptr);

  std::vector<Mat4> m;
  sk->SkinMatrices(m);
  for (const Mat4& x : m)
    for (int c = 0; c < 4; ++c) EXPECT_LT(glm::length(x[c] - Mat4(1.0f)[c]), 1e-5f);

  // Turning the hips 90 degrees about up carries a vertex bound to the leg round with them.
  root->SetPosition({-3, 2, 0});
  hips->SetLocalRotation(AngleAxis(90, kUp));
  sk->SkinMatrices(m);
  const Vec3 vertex{0.1f, 0.5f, 0};  // skeleton space at bind: 0.4 m below the leg bone
  const Vec3 moved = Vec3(m[1] * Vec4(vertex, 1));
  const Vec3 expected = root->InverseTransformPoint(leg->TransformPoint(Vec3(0, -0.4f, 0)));
  EXPECT_LT(glm::length(moved - expected), 1e-5f);
}

}  // namespace
