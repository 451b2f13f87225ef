#pragma once
// A headless engine with the game's types, a 1920 x 1080 screen, the paint screen under a canvas
// (on request) and a test bike whose paint component paints two of its three renderers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/GameTypes.h"
#include "Scripts/Multiplayer/New/RideSceneTypes.h"
#include "Scripts/PaintNSpray/BikePaint.h"
#include "Scripts/PaintNSpray/BikePainter.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/device/Settings.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ColorPicker.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {

class PaintTest : public EngineTest {
 protected:
  PaintTest() : store(engine.GetSystem<zel::Settings>().store()) {
    Zelvarra::RegisterGameTypes();
    Zelvarra::RegisterRideSceneTypes();
    Zelvarra::RegisterGameLoaders(engine);
    engine.GetSystem<zel::UiSystem>().SetScreen({1920, 1080}, 160);
    logId = zel::Log::AddListener([this](zel::LogLevel, const std::string& m) { log.push_back(m); });
  }
  ~PaintTest() override { zel::Log::RemoveListener(logId); }

  /// The paint screen on its holder (with the painter) under a 1920 x 1080 canvas.
  Zelvarra::BikePainter* MakePainter() {
    zel::Node* canvas = engine.CreateNode("Canvas");
    canvas->AddComponent<zel::UiRect>();
    canvas->AddComponent<zel::Canvas>()->referenceResolution = {1920, 1080};
    auto screen = engine.Instantiate("templates/paint_host.json", canvas);
    EXPECT_TRUE(screen) << screen.error();
    if (!screen) return nullptr;
    return screen.value()->GetComponent<Zelvarra::BikePainter>();
  }
  /// The test bike (started after one frame).
  Zelvarra::BikePaint* MakeBike(const std::string& path = "templates/paint_bike.json") {
    auto bike = engine.Instantiate(path);
    EXPECT_TRUE(bike) << bike.error();
    if (!bike) return nullptr;
    return bike.value()->GetComponent<Zelvarra::BikePaint>();
  }
  /// The palette a renderer's slot draws with (null: none set).
  static const zel::Texture* PaletteOf(zel::Node* n, int slot) {
    const auto* block = n->GetComponent<zel::MeshRenderer>()->EffectiveBlock(static_cast<size_t>(slot));
    return block ? block->GetTexture("_MainTex") : nullptr;
  }
  void Frame() { engine.Frame(1.0f / 60.0f); }
  /// The store's text for the test bike.
  std::string Stored() { return store.GetString("testbike_colordata", ""); }

  zel::SettingsStore& store;
  std::vector<std::string> log;
  int logId = -1;
};

/// 8-bit channels as the palette keeps them.
inline void ExpectNear8(const zel::Color& a, const zel::Color& b, const char* what) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 0.5f / 255.0f + 1e-6f) << what << " channel " << i;
}

}  // namespace zeltest
