#include <gtest/gtest.h>

#include "Scripts/FPSMeter.h"
#include "platform/ui/UiText.h"
#include "tests/support/EngineFixture.h"

namespace {

class FPSMeterTest : public zeltest::EngineTest {
 protected:
  FPSMeterTest() {
    zel::Node* n = engine.CreateNode("fps");
    text = n->AddComponent<zel::UiText>();
    meter = n->AddComponent<Zelvarra::FPSMeter>();
    meter->fpsText = text;
    meter->cores.keys = {{0.0f, zel::Color(1, 0, 0, 1)}, {1.0f, zel::Color(0, 1, 0, 1)}};
    meter->OnStart();
  }
  // `frames` equal frames over `seconds`, with the interval ending on the last of them.
  void Run(int frames, float seconds) {
    float dt = seconds / frames;
    meter->updateInterval = seconds - dt / 2;
    meter->OnStart();
    for (int i = 0; i < frames; ++i) meter->Tick(dt);
  }
  zel::UiText* text;
  Zelvarra::FPSMeter* meter;
};

TEST_F(FPSMeterTest, RoundsUpAndColoursBySpeed) {
  struct Case { int frames; float seconds; const char* shown; float green; } cases[] = {
      {59, 1.02f, "58 FPS", (58.0f - 30.0f) / 60.0f},  // 57.84 taken up to 58
      {25, 1.3f, "20 FPS", 0.0f},                      // 19.2 up to 20; at or below 30: the start colour
      {125, 1.1f, "114 FPS", 1.0f},                    // 113.6 up to 114; 90 or more: the end colour
  };
  for (auto& c : cases) {
    Run(c.frames, c.seconds);
    EXPECT_EQ(text->text, c.shown);
    EXPECT_NEAR(text->color.g, c.green, 1e-4f) << c.shown;
    EXPECT_EQ(meter->frames, 0);  // the counters start again after each display
  }
}

TEST_F(FPSMeterTest, NothingShownBeforeTheIntervalEnds) {
  text->SetText("--");
  for (int i = 0; i < 30; ++i) meter->Tick(0.5f / 30);
  EXPECT_EQ(text->text, "--");
}

}  // namespace
