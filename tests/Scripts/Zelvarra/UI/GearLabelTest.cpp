// The gear label: written only when the display gear changes, 1-based.
#include <gtest/gtest.h>

#include "Scripts/GameTypes.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/UI/GearLabel.h"
#include "platform/core/Node.h"
#include "platform/render/TextLabel3D.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {
namespace {

// Puts a bike controller and a gear label on one node, then sets visualGear by hand and runs
// single frames to see what the label writes to its 3D text.
class GearLabelTest : public EngineTest {
 protected:
  void SetUp() override {
    Zelvarra::RegisterGameTypes();
    zel::Node* n = engine.CreateNode("Bike");
    // Inactive while being put together, so the label has its text and the controller is disabled
    // before the node goes live.
    n->SetActive(false);
    moto = n->AddComponent<Zelvarra::ZelController>();
    moto->SetEnabled(false);
    label = n->AddComponent<Zelvarra::GearLabel>();
    label->speedo = engine.CreateNode("GearText")->AddComponent<zel::TextLabel3D>();
    label->speedo->text = "-";
    n->SetActive(true);
  }
  void Frame() { engine.Frame(1.0f / 60.0f); }
  Zelvarra::ZelController* moto = nullptr;
  Zelvarra::GearLabel* label = nullptr;
};

TEST_F(GearLabelTest, KeepsTheSceneTextUntilTheGearFirstLeavesZero) {
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(label->speedo->text, "-");
  moto->visualGear = 2;
  Frame();
  EXPECT_EQ(label->speedo->text, "3");
  EXPECT_EQ(label->lastG, 2);
  // Back at gear 0 the label writes "1"; the scene's "-" does not return.
  moto->visualGear = 0;
  Frame();
  EXPECT_EQ(label->speedo->text, "1");
}

TEST_F(GearLabelTest, WritesOnlyOnAChangeOfGear) {
  moto->visualGear = 4;
  Frame();
  ASSERT_EQ(label->speedo->text, "5");
  // A marker: a label that rewrote its text every frame would put "5" back over it.
  label->speedo->text = "untouched";
  Frame();
  Frame();
  EXPECT_EQ(label->speedo->text, "untouched");
}

}  // namespace
}  // namespace zeltest
