// The HUD's wheelie pitch gauge from the authored layout: hidden on the road, shown in a
// wheelie with the bike's own scrape and fall zones, its marker and angle taking the zone's colour.
#include <gtest/gtest.h>

#include <string>

#include "Scripts/GameTypes.h"
#include "Scripts/UI/PitchGauge.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {
namespace {

// Steps the gauge from the game's own HUD layout against a bike that is nothing but fields, so
// each pitch is exactly what a test writes. SetUp loads the layout, takes the gauge out of it and
// hands it that bike; a test then sets angles or flags, lets frames pass with Seconds and reads
// back opacity, text, colour and position. The gauge fades over several frames, so a check made
// before enough of them have run sees a value in between.
class PitchGaugeTest : public EngineTest {
 protected:
  void SetUp() override {
    Zelvarra::RegisterGameTypes();
    Zelvarra::RegisterGameLoaders(engine);
    engine.GetSystem<zel::UiSystem>().SetScreen({1920, 1080});
    zel::Node* canvas = engine.CreateNode("Canvas");
    canvas->AddComponent<zel::Canvas>();
    auto n = engine.Instantiate("ui/hud.json", canvas);
    ASSERT_TRUE(n) << n.error();
    gauge = n.value()->GetComponentInChildren<Zelvarra::PitchGauge>();
    ASSERT_NE(gauge, nullptr);
    ASSERT_TRUE(gauge->group && gauge->scrapeZone && gauge->fallZone && gauge->marker && gauge->markerImage &&
                gauge->angle);
    // A bike of fields only: no physics step writes its pitch.
    zel::Node* b = engine.CreateNode("Bike");
    // The node stays inactive until the controller is switched off and its angles are set, so
    // activating it does not start the controller.
    b->SetActive(false);
    moto = b->AddComponent<Zelvarra::ZelController>();
    moto->SetEnabled(false);
    moto->scrapeAngle = 65;
    moto->fallAngle = 80;
    b->SetActive(true);
    gauge->bike = moto;
  }
  void Seconds(float s) {
    // Whole frames only, the fraction dropped: 0.1 s gives 6 frames, 0.5 s gives 30.
    for (int i = 0; i < static_cast<int>(s * 60); ++i) engine.Frame(1.0f / 60.0f);
  }
  /// Left and right end of a piece along the bar, as fractions of the bar's width.
  std::pair<float, float> AlongBar(const zel::UiRect* piece) const {
    // The scrape zone's parent is the bar for every piece measured. Dividing by its width cancels
    // the canvas scale: a piece at 300, 80 wide, on a bar at 100, 400 wide, gives 0.5 and 0.7.
    const auto bar = gauge->scrapeZone->node()->parent()->GetComponent<zel::UiRect>()->ScreenRect();
    const auto r = piece->ScreenRect();
    return {(r.x - bar.x) / bar.w, (r.x + r.w - bar.x) / bar.w};
  }
  float MarkerAt() const {
    auto [l, r] = AlongBar(gauge->marker);
    return (l + r) / 2;
  }
  Zelvarra::PitchGauge* gauge = nullptr;
  Zelvarra::ZelController* moto = nullptr;
};

TEST_F(PitchGaugeTest, ShowsInAWheelieWithTheMarkerInItsZone) {
  Seconds(0.5f);
  EXPECT_EQ(gauge->group->alpha, 0.0f) << "level on the road: nothing to show";
  struct Case {
    const char* what;
    float pitch;
    float alpha;
    const char* text;
    zel::Color colour;
  };
  // The two limits differ: exactly 65 keeps the riding colour, exactly 80 already takes the fall
  // colour. A null text marks a hidden gauge, whose colour and marker are not checked.
  const Case cases[] = {
      {"front just up", 3.0f, 0.0f, nullptr, {}},
      {"balancing", 40.0f, 1.0f, "40\xC2\xB0", gauge->rideColor},
      {"at the scrape angle, not past it", 65.0f, 1.0f, "65\xC2\xB0", gauge->rideColor},
      {"tail on the road", 70.4f, 1.0f, "70\xC2\xB0", gauge->scrapeColor},
      {"going over", 80.0f, 1.0f, "80\xC2\xB0", gauge->fallColor},
      {"past the bar's end", 120.0f, 1.0f, "120\xC2\xB0", gauge->fallColor},
      {"front back down", 0.0f, 0.0f, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    moto->wheelieAngle = c.pitch;
    Seconds(0.5f);
    EXPECT_EQ(gauge->group->alpha, c.alpha);
    if (!c.text) continue;
    EXPECT_EQ(gauge->angle->text, c.text);
    EXPECT_EQ(gauge->markerImage->color, c.colour);
    // The bar spans 90 degrees: 40 puts the marker at 0.444, while 120 is held at 1 though the
    // text still reads 120.
    EXPECT_NEAR(MarkerAt(), std::min(c.pitch / 90.0f, 1.0f), 0.01f);
  }
}

TEST_F(PitchGaugeTest, ZonesStandAtEachBikesOwnAngles) {
  struct Case {
    float scrape, fall;
  };
  for (const Case& c : {Case{65, 80}, Case{56, 72}, Case{70, 86}}) {
    SCOPED_TRACE(c.scrape);
    moto->scrapeAngle = c.scrape;
    moto->fallAngle = c.fall;
    moto->wheelieAngle = 30;
    Seconds(0.1f);
    auto [s0, s1] = AlongBar(gauge->scrapeZone);
    auto [f0, f1] = AlongBar(gauge->fallZone);
    EXPECT_NEAR(s0, c.scrape / 90.0f, 0.005f);
    // The scrape zone ends where the fall zone begins, so both edges are compared with the same
    // angle: 72 gives 0.8.
    EXPECT_NEAR(s1, c.fall / 90.0f, 0.005f);
    EXPECT_NEAR(f0, c.fall / 90.0f, 0.005f);
    EXPECT_NEAR(f1, 1.0f, 0.005f);
  }
}

TEST_F(PitchGaugeTest, FadesOutWhenTheBikeCrashesAndWithNoBike) {
  moto->wheelieAngle = 50;
  Seconds(0.5f);
  ASSERT_EQ(gauge->group->alpha, 1.0f);
  moto->crashed = true;  // the frame lies on its back at any pitch
  Seconds(0.1f);
  EXPECT_LT(gauge->group->alpha, 1.0f) << "fading";
  EXPECT_GT(gauge->group->alpha, 0.0f) << "not cut";
  Seconds(0.4f);
  EXPECT_EQ(gauge->group->alpha, 0.0f);
  // The pitch is still 50, so the gauge must come back; the last fade then has the bike's removal
  // as its only cause.
  moto->crashed = false;
  Seconds(0.5f);
  ASSERT_EQ(gauge->group->alpha, 1.0f);
  engine.Destroy(moto->node());
  Seconds(0.5f);
  EXPECT_EQ(gauge->group->alpha, 0.0f) << "the bike gone";
}

}  // namespace
}  // namespace zeltest
