// The look-at helper: a touch moves the target toward the point 1 m along the touch's ray,
// unless that point is below 1 m; with no touch it drifts back to its default point.
#include "Scripts/GameTypes.h"
#include "Scripts/TouchLook.h"
#include "platform/core/Node.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {
namespace {

using zel::Vec3;
constexpr float kDt = 1.0f / 60.0f;

class TouchLookTest : public EngineTest {
 protected:
  void SetUp() override {
    Zelvarra::RegisterGameTypes();
    engine.GetSystem<zel::Device>().overrideTouch = true;
    centre = engine.GetSystem<zel::RenderSystem>().ScreenSize() * 0.5f;
    camNode = engine.CreateNode("Cam");
    cam = camNode->AddComponent<zel::Camera>();
    aim = engine.CreateNode("Aim");
    look = engine.CreateNode("Look")->AddComponent<Zelvarra::TouchLook>();
    look->cam = cam;
    look->lookAim = aim;
  }
  zel::Input& in() { return engine.GetSystem<zel::Input>(); }
  zel::Vec2 centre{0.0f};
  zel::Node* camNode = nullptr;
  zel::Camera* cam = nullptr;
  zel::Node* aim = nullptr;
  Zelvarra::TouchLook* look = nullptr;
};

TEST_F(TouchLookTest, TouchAboveOneMetreAimsAndLowOrLiftedReturnsToDefault) {
  const Vec3 def = look->lookdefault;
  aim->SetPosition(def);
  camNode->SetPosition({0, 1.5f, 0});
  in().InjectPointer(0, zel::TouchPhase::Began, centre);
  engine.Simulate(3.0f, kDt);
  // The ray starts on the near plane; the point is 1 m along it.
  const Vec3 aimed = cam->ScreenPointToRay(centre).GetPoint(1.0f);
  EXPECT_NEAR(aimed.y, 1.5f, 1e-4f);
  EXPECT_GT(aimed.z, 1.0f);
  EXPECT_LT(glm::distance(look->worldPos, aimed), 1e-4f);
  EXPECT_LT(glm::distance(aim->Position(), aimed), 1e-3f);

  // The camera sinks: the point 1 m ahead is below 1 m, the target drifts back.
  camNode->SetPosition({0, 0.5f, 0});
  engine.Frame(kDt);
  EXPECT_EQ(look->worldPos, def);
  engine.Simulate(3.0f, kDt);
  EXPECT_LT(glm::distance(aim->Position(), def), 1e-3f);

  // Up again, then the finger lifts: back toward the default by 4 per second of the gap.
  camNode->SetPosition({0, 1.5f, 0});
  engine.Simulate(3.0f, kDt);
  in().InjectPointer(0, zel::TouchPhase::Ended, centre);
  engine.Frame(kDt);  // the lifted finger is listed this frame, as ended
  engine.Frame(kDt);
  const Vec3 before = aim->Position();
  engine.Frame(kDt);
  EXPECT_LT(glm::distance(aim->Position(), before + (def - before) * (4.0f * kDt)), 1e-4f);
}

TEST_F(TouchLookTest, NoTouchScreenUsesTheDefault) {
  engine.GetSystem<zel::Device>().overrideTouch = false;
  camNode->SetPosition({0, 1.5f, 0});
  in().InjectPointer(0, zel::TouchPhase::Began, centre);
  engine.Simulate(3.0f, kDt);
  EXPECT_LT(glm::distance(aim->Position(), look->lookdefault), 1e-3f);
  // The mouse is not a touch either.
  engine.GetSystem<zel::Device>().overrideTouch = true;
  in().InjectPointer(0, zel::TouchPhase::Ended, centre);
  in().InjectPointer(zel::kMousePointer, zel::TouchPhase::Began, centre);
  engine.Simulate(1.0f, kDt);
  EXPECT_LT(glm::distance(aim->Position(), look->lookdefault), 1e-3f);
}

}  // namespace
}  // namespace zeltest
