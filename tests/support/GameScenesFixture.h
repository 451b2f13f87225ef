#pragma once
// The game's own scenes in one headless engine: its types and loaders, a 1920 x 1080 screen,
// links opened dry and adverts answered on an earlier run (no consent form over the menu).
#include <string>

#include "Scripts/GameTypes.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {

class GameScenesTest : public EngineTest {
 protected:
  void SetUp() override {
    // The game's own scenes and build list, not the test folder's.
    engine.assets().roots.erase(engine.assets().roots.begin());
    Zelvarra::RegisterGameTypes();
    Zelvarra::RegisterGameLoaders(engine);
    auto& d = engine.GetSystem<zel::Device>();
    d.overrideScreen = zel::Vec2(1920, 1080);
    d.overrideSafeArea = zel::Rect2D{0, 0, 1920, 1080};
    d.dryRunUrls = true;
    engine.GetSystem<zel::UiSystem>().SetScreen({1920, 1080});
    engine.GetSystem<zel::Settings>().store().SetInt("adconsent", 1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60.0f);
  }
  /// A key pressed for one frame and let go the next.
  void Press(zel::Key k) {
    auto& in = engine.GetSystem<zel::Input>();
    in.InjectKey(k, true);
    Frames(1);
    in.InjectKey(k, false);
    Frames(1);
  }
  /// The first T in the loaded scene `scene`, inactive nodes included; null when none.
  template <class T>
  static T* Find(zel::Engine& e, const std::string& scene) {
    zel::Scene* s = e.scenes().GetScene(scene);
    if (!s) return nullptr;
    for (zel::Node* r : s->RootNodes())
      if (T* c = r->GetComponentInChildren<T>(true)) return c;
    return nullptr;
  }
  /// Name of the active scene ("" when none).
  std::string Active() const {
    zel::Scene* s = const_cast<zel::Engine&>(engine).scenes().ActiveScene();
    return s ? s->name() : "";
  }
};

}  // namespace zeltest
