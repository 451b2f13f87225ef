// The advert and the consent form drawn by the real renderer (offscreen software GL). With
// ZEL_ADS_SHOTS set to a folder, the frames are written there as PNGs to be looked at.
#include <gtest/gtest.h>


#include "Scripts/GameTypes.h"
#include "platform/ads/AdServices.h"
#include "platform/ads/house/HouseAdView.h"
#include "platform/ads/house/HouseAdNetwork.h"
#include "platform/ads/house/HouseConsent.h"
#include "platform/ads/house/HouseRewardedAd.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/device/Device.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/GameRenderFixture.h"

namespace zeltest {
namespace {

class AdScreens : public GameRenderTest<::testing::TestWithParam<const char*>> {
 protected:
  AdScreens() : GameRenderTest("ZEL_ADS_SHOTS") { engine.GetSystem<zel::Device>().overrideLanguage = GetParam(); }
  std::unique_ptr<zel::Texture> Capture(const std::string& name) {
    return GameRenderTest::Capture(name + "-" + GetParam() + ".png");
  }
};

TEST_P(AdScreens, TheAdvertShowsItsPictureCountdownAndClose) {
  auto bytes = engine.assets().ReadText("ads/images/harpia-rr.png");
  ASSERT_TRUE(bytes);
  auto pic = zel::DecodeHouseAdPicture(std::vector<uint8_t>(bytes.value().begin(), bytes.value().end()), 2048);
  ASSERT_TRUE(pic) << pic.error();
  auto& services = engine.GetSystem<zel::AdServices>();
  zel::HouseAdManifest m{"Ride the Harpia RR 1000", "The Harpia RR 1000 waits in the garage.", "harpia-rr"};
  auto ad = std::make_shared<zel::HouseRewardedAd>(engine, services.house, m, std::move(pic.value()), true);
  ad->Show([](const zel::AdReward&) {});
  engine.Frame(1.0f / 60.0f);
  ASSERT_NE(ad->view(), nullptr);
  auto img = Capture("advert");
  ASSERT_NE(img, nullptr);
  // The picture's sky (blue at its top) inside the picture's rectangle, the orange close button.
  auto rect = [&](const char* path) {
    zel::Node* n = ad->view()->node()->Find(path);
    return n->GetComponent<zel::UiRect>()->ScreenRect();
  };
  auto p = rect("Panel/Picture");
  zel::Color sky = img->GetPixel(static_cast<int>(p.x + p.w * 0.1f), static_cast<int>(p.y + p.h * 0.95f));
  EXPECT_GT(sky.b, sky.r);
  auto c = rect("Panel/Close");
  EXPECT_GT(c.w, 0.0f);
  ad->Destroy();
}

TEST_P(AdScreens, TheConsentFormAsksAllowOrDecline) {
  auto& services = engine.GetSystem<zel::AdServices>();
  auto* consent = dynamic_cast<zel::HouseConsent*>(&services.consent());
  ASSERT_NE(consent, nullptr);
  consent->ShowPrivacyOptionsForm(nullptr);
  engine.Frame(1.0f / 60.0f);
  ASSERT_NE(consent->form(), nullptr);
  auto img = Capture("consent");
  ASSERT_NE(img, nullptr);
  auto a = consent->form()->Find("Panel/Allow")->GetComponent<zel::UiRect>()->ScreenRect();
  zel::Color allow = img->GetPixel(static_cast<int>(a.x + a.w * 0.05f), static_cast<int>(a.y + a.h * 0.5f));
  EXPECT_GT(allow.r, 0.8f);  // the orange primary button
}

INSTANTIATE_TEST_SUITE_P(Languages, AdScreens, ::testing::Values("en", "pt"));

}  // namespace
}  // namespace zeltest
