// A showroom bike painted through the painter, drawn by the real renderer (offscreen software
// GL): its painted parts show the picked colours. Set ZEL_PAINT_SHOTS to a folder to keep the
// pictures for a look by eye.
#include <gtest/gtest.h>

#include "Scripts/PaintNSpray/BikePaint.h"
#include "Scripts/PaintNSpray/BikePainter.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/ColorPicker.h"
#include "tests/support/GameRenderFixture.h"

namespace zeltest {
namespace {

struct Counts {
  int red = 0, green = 0, blue = 0;
};

// Pixels of a clear primary hue: one channel well lit and the other two far below it.
Counts CountPrimaries(const zel::Texture& im) {
  Counts n;
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x) {
      const zel::Color c = im.GetPixel(x, y);
      auto strong = [](float a, float b, float d) { return a > 0.25f && b < 0.3f * a && d < 0.3f * a; };
      n.red += strong(c.r, c.g, c.b);
      n.green += strong(c.g, c.r, c.b);
      n.blue += strong(c.b, c.r, c.g);
    }
  return n;
}

class PaintRender : public GameRenderTest<> {
 protected:
  PaintRender() : GameRenderTest("ZEL_PAINT_SHOTS") {
    engine.assets().roots.insert(engine.assets().roots.begin(), ZEL_TEST_ASSET_DIR);
  }
  // A still showroom model of a bike, as the garage shows it.
  Zelvarra::BikePaint* ShowBike(const std::string& path) {
    auto made = engine.Instantiate(path);
    EXPECT_TRUE(made) << made.error();
    if (!made) return nullptr;
    zel::Node* bike = made.value();
    bike->GetComponent<Zelvarra::ZelController>()->SetEnabled(false);
    for (auto* rb : bike->GetComponentsInChildren<zel::RigidBody>(true)) rb->SetKinematic(true);
    if (zel::Node* rider = bike->Find("PlayerZel")) rider->SetActive(false);
    if (zel::Node* extras = bike->Find("Extras")) extras->SetActive(false);
    return bike->GetComponent<Zelvarra::BikePaint>();
  }
};

TEST_F(PaintRender, APaintedShowroomBikeShowsItsColours) {
  auto scene = engine.scenes().LoadSceneNow("PAINT_SHOWROOM");
  ASSERT_TRUE(scene) << scene.error();
  // Harpia RR: all three slots on the frame, the third also on the rims.
  Zelvarra::BikePaint* bike = ShowBike("bikes/harpiarr.json");
  ASSERT_TRUE(bike);
  for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60.0f);
  auto* painter = Zelvarra::BikePainter::instance;
  ASSERT_TRUE(painter);
  ASSERT_EQ(painter->currentBike.get(), bike);
  zel::Node* ui = nullptr;
  for (zel::Node* root : scene.value()->RootNodes())
    if (root->name == "UI") ui = root;
  ASSERT_TRUE(ui);

  ui->SetActive(false);  // the swatches and the hue bar would count too
  auto factory = Capture("paint_factory.png");
  ui->SetActive(true);
  const zel::Color picks[3] = {{0, 1, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}};
  for (int k = 0; k < 3; ++k) {
    painter->EditColor(k);
    painter->colorPicker->SetColor(picks[k]);
  }
  for (int i = 0; i < 20; ++i) engine.Frame(1.0f / 60.0f);  // the picker slides in
  auto withPainter = Capture("paint_painter.png");
  ui->SetActive(false);
  auto painted = Capture("paint_bike_rgb.png");
  ASSERT_TRUE(factory && withPainter && painted);

  const Counts before = CountPrimaries(*factory);
  const Counts after = CountPrimaries(*painted);
  // Factory Harpia: red, white and black. Painted: green body, blue frame, red accents and rims.
  EXPECT_LT(before.green, 50);
  EXPECT_LT(before.blue, 50);
  EXPECT_GT(after.green, 3000);
  EXPECT_GT(after.blue, 800);
  EXPECT_GT(after.red, 300);
  EXPECT_LT(after.red, before.red);  // the factory red body is green now
}

}  // namespace
}  // namespace zeltest
