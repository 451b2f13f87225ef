// A showroom bike painted through the painter, drawn by the real renderer (offscreen software
// GL): its painted parts show the picked colours; in the menu's showroom the painter with its
// picker out leaves the bike and the browse arrows clear. Set ZEL_PAINT_SHOTS to a folder to keep
// the pictures for a look by eye.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Scripts/Garage/Garage.h"
#include "Scripts/PaintNSpray/BikePaint.h"
#include "Scripts/PaintNSpray/BikePainter.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/ColorPicker.h"
#include "platform/ui/UiRect.h"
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


// The painter open in the menu's showroom on two bikes: the picker and the swatches stay off the
// bike's part of the picture and off both browse arrows, and the bike shows the picked colour.
TEST_F(PaintRender, ThePainterInTheShowroomLeavesTheBikeAndArrowsClear) {
  engine.GetSystem<zel::Settings>().store().SetInt("adconsent", 1);
  ASSERT_TRUE(engine.scenes().LoadSceneNow("MENU"));
  for (int i = 0; i < 20; ++i) engine.Frame(1.0f / 60.0f);
  Zelvarra::Garage* g = nullptr;
  for (zel::Node* r : engine.scenes().GetScene("MENU")->RootNodes())
    if (auto* found = r->GetComponentInChildren<Zelvarra::Garage>(true)) g = found;
  ASSERT_NE(g, nullptr);
  g->OpenSelection();
  zel::Node* selection = g->bikeSelectionPanel;
  ASSERT_NE(selection, nullptr);
  const zel::Rect2D arrows[2] = {selection->Find("Previous")->GetComponent<zel::UiRect>()->ScreenRect(),
                                 selection->Find("Next")->GetComponent<zel::UiRect>()->ScreenRect()};
  auto overlaps = [](const zel::Rect2D& a, const zel::Rect2D& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  struct Shot {
    int bike;
    int slot;
    zel::Color colour;
    const char* file;
  };
  for (const Shot s : {Shot{0, 0, {0, 0.35f, 1, 1}, "showroom_paint_bike0.png"},
                       Shot{6, 1, {1, 0.85f, 0, 1}, "showroom_paint_bike6.png"}}) {
    SCOPED_TRACE(s.file);
    while (g->currentBike != s.bike) g->MostrarProxima();
    engine.Frame(1.0f / 60.0f);
    auto* painter = Zelvarra::BikePainter::instance;
    ASSERT_TRUE(painter && painter->currentBike);
    painter->EditColor(s.slot);
    painter->colorPicker->SetColor(s.colour);
    for (int i = 0; i < 20; ++i) engine.Frame(1.0f / 60.0f);  // the picker slides in
    ASSERT_EQ(painter->colorPickerRT->anchoredPosition, painter->shownPosition);
    // Nothing of the painter over the arrows or where the bike stands as it turns (side on, the
    // longest bikes span 0.30..0.70 of the width and 0.33..0.81 of the height from the bottom).
    const zel::Vec2 screen = rs.ScreenSize();
    const zel::Rect2D middle{screen.x * 0.29f, screen.y * 0.33f, screen.x * 0.42f, screen.y * 0.48f};
    for (zel::UiRect* part : {painter->colorPickerRT.get(),
                              painter->previews[0]->node()->parent()->parent()->GetComponent<zel::UiRect>()}) {
      const zel::Rect2D r = part->ScreenRect();
      EXPECT_FALSE(overlaps(r, arrows[0]) || overlaps(r, arrows[1])) << part->node()->name << " over an arrow";
      EXPECT_FALSE(overlaps(r, middle)) << part->node()->name << " over the bike";
    }
    auto shot = Capture(s.file);
    ASSERT_TRUE(shot);
    // The picked colour on the bike, in the middle of the picture: lit or shaded, the same hue.
    auto hue = [](const zel::Color& c) {
      const float top = std::max({c.r, c.g, c.b, 0.05f});
      return zel::Vec3(c.r, c.g, c.b) / top;
    };
    int matching = 0;
    for (int y = shot->height() / 5; y < shot->height() * 4 / 5; ++y)
      for (int x = shot->width() * 2 / 7; x < shot->width() * 5 / 7; ++x) {
        const zel::Color c = shot->GetPixel(x, y);
        const zel::Vec3 d = glm::abs(hue(c) - hue(s.colour));
        matching += std::max({c.r, c.g, c.b}) > 0.2f && std::max({d.x, d.y, d.z}) < 0.15f;
      }
    EXPECT_GT(matching, 300) << "the picked colour is not on the bike";
  }
}

}  // namespace
}  // namespace zeltest
