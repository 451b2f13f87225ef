#include <gtest/gtest.h>

#include "platform/core/Node.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "tests/support/EngineFixture.h"

using namespace zel;

class CameraTest : public zeltest::EngineTest {
 protected:
  Camera* Make(Vec3 pos, Quat rot, float fov) {
    Node* n = engine.CreateNode("Cam");
    n->SetPositionAndRotation(pos, rot);
    auto* c = n->AddComponent<Camera>();
    c->fieldOfView = fov;
    return c;
  }
};

TEST_F(CameraTest, RayThroughAScreenPointAndBack) {
  engine.GetSystem<RenderSystem>().headlessScreenSize = Vec2(1280, 720);
  struct Case {
    Vec3 pos;
    Vec3 euler;
    float fov;
    Vec2 screen;
    float depth;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}, 60, {640, 360}, 5},       // centre
      {{0, 0, 0}, {0, 0, 0}, 60, {0, 0}, 10},          // bottom-left corner
      {{3, 1, -2}, {15, 40, 0}, 90, {1200, 700}, 2},   // pitched down, turned right, wide lens
      {{-5, 2, 8}, {-20, -130, 10}, 35, {100, 650}, 40},  // rolled, narrow lens
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "screen " << c.screen.x << "," << c.screen.y << " fov " << c.fov);
    Camera* cam = Make(c.pos, Euler(c.euler), c.fov);
    Ray r = cam->ScreenPointToRay(c.screen);
    EXPECT_NEAR(glm::length(r.direction), 1.0f, 1e-5f);
    Vec3 world = r.GetPoint(c.depth);
    Vec3 back = cam->WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, c.screen.x, 0.01f);
    EXPECT_NEAR(back.y, c.screen.y, 0.01f);
    // ScreenToWorldPoint at the same forward distance lands on the ray.
    Vec3 again = cam->ScreenToWorldPoint(Vec3(c.screen, back.z));
    EXPECT_NEAR(glm::length(again - world), 0.0f, 1e-3f);
  }
}

TEST_F(CameraTest, ScreenAxesFollowTheLeftHandedFrame) {
  Camera* cam = Make({0, 0, 0}, Quat(1, 0, 0, 0), 60);
  // Bottom-left origin: a point to the right and above the view axis lands right and up.
  Vec3 s = cam->WorldToScreenPoint({1, 1, 5});
  EXPECT_GT(s.x, 640);
  EXPECT_GT(s.y, 360);
  EXPECT_FLOAT_EQ(s.z, 5.0f);
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0.0f);  // behind
  // The vertical field of view spans the screen height: the top edge is at tan(30°) × depth.
  Vec3 top = cam->WorldToScreenPoint({0, std::tan(30 * kDeg2Rad) * 5, 5});
  EXPECT_NEAR(top.y, 720, 0.01f);
  // The centre ray goes along the camera's forward axis.
  Ray r = cam->ScreenPointToRay({640, 360});
  EXPECT_NEAR(r.direction.z, 1.0f, 1e-6f);
  EXPECT_NEAR(r.origin.z, cam->nearClipPlane, 1e-5f);
}

TEST_F(CameraTest, TargetSizeDrivesTheAspect) {
  Camera* cam = Make({0, 0, 0}, Quat(1, 0, 0, 0), 60);
  RenderTexture rt(256, 256);
  cam->targetTexture = &rt;
  EXPECT_EQ(cam->PixelWidth(), 256);
  EXPECT_FLOAT_EQ(cam->Aspect(), 1.0f);
  Vec3 s = cam->WorldToScreenPoint({std::tan(30 * kDeg2Rad) * 5, 0, 5});
  EXPECT_NEAR(s.x, 256, 0.01f);
}
