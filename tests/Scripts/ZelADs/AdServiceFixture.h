#pragma once
// The advert service on a headless engine with the scriptable ad network and consent module,
// the reward codes it sends and the log lines it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/GameTypes.h"
#include "Scripts/ZelADs/ZelADs.h"
#include "Scripts/ZelADs/ZelADsConsent.h"
#include "platform/ads/AdServices.h"
#include "platform/ads/FakeAdNetwork.h"
#include "platform/ads/FakeConsentModule.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/device/Device.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {

class AdServiceTest : public EngineTest {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  AdServiceTest() {
    Zelvarra::RegisterGameTypes();
    auto& ads = engine.GetSystem<zel::AdServices>();
    auto n = std::make_unique<zel::FakeAdNetwork>(ads);
    auto c = std::make_unique<zel::FakeConsentModule>(ads);
    network = n.get();
    consent = c.get();
    ads.UseNetwork(std::move(n));
    ads.UseConsent(std::move(c));
    consent->canRequestAds = true;
    engine.GetSystem<zel::Device>().overrideInternet = true;
    logId = zel::Log::AddListener([this](zel::LogLevel, const std::string& m) { log.push_back(m); });
  }
  ~AdServiceTest() override { zel::Log::RemoveListener(logId); }

  /// A service object as the scene data makes one: consent step beside it, no ad server of its own.
  Zelvarra::ZelADs* MakeService(const std::string& name = "ZelADs") {
    // Fields first, then creation, as a template sets them.
    engine.BeginBatch();
    zel::Node* n = engine.CreateNode(name);
    auto* c = n->AddComponent<Zelvarra::ZelADsConsent>();
    auto* s = n->AddComponent<Zelvarra::ZelADs>();
    s->consentController = c;
    s->rewarID = "prod-unit";
    s->rewarIDTest = "test-unit";
    // A closed port on loopback: the probe fails unless a test says otherwise.
    s->adServer = "http://127.0.0.1:9/";
    engine.EndBatch(n);
    return s;
  }
  void Start() {
    ads = MakeService();
    Frames(3);
    ads->onReward.Add([this](int code) { codes.push_back(code); });
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kDt);
  }
  bool Logged(const std::string& line) const {
    for (auto& m : log)
      if (m == line) return true;
    return false;
  }

  zel::FakeAdNetwork* network = nullptr;
  zel::FakeConsentModule* consent = nullptr;
  Zelvarra::ZelADs* ads = nullptr;
  std::vector<int> codes;
  std::vector<std::string> log;
  int logId = 0;
};

}  // namespace zeltest
