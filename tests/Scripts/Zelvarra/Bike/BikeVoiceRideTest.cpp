// Engine sound, tail scrape and dash on the real bike templates, ridden on the flat test map.
#include "BikeRig.h"
#include "Scripts/Zelvarra/Bike/ATPanel.h"
#include "Scripts/Zelvarra/Bike/BikeAutopilot.h"
#include "Scripts/Zelvarra/Bike/ZelBikeSound.h"
#include "Scripts/Zelvarra/Bike/ZelFX.h"
#include "platform/render/ParticleSystem.h"

namespace zeltest {
namespace {

class BikeVoice : public BikeRig, public ::testing::WithParamInterface<size_t> {};

TEST_P(BikeVoice, EveryBikeHasItsVoiceScrapeAndDash) {
  auto* bike = Spawn(GetParam());
  ASSERT_NE(bike, nullptr);
  Step();
  auto* sound = bike->node()->GetComponent<Zelvarra::ZelBikeSound>();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->moto, bike);
  for (zel::AudioClip* clip : {sound->idle, sound->low, sound->high, sound->revving, sound->off, sound->rpmup}) {
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->length(), 0.0f);
  }
  EXPECT_TRUE(sound->as_idle->IsPlaying());
  // The transition curves run the way the mix expects.
  EXPECT_NEAR(sound->fadeIN.Evaluate(0), 0.0f, 1e-4f);
  EXPECT_NEAR(sound->fadeIN.Evaluate(1), 1.0f, 1e-4f);
  EXPECT_NEAR(sound->fadeOUT.Evaluate(0), 1.0f, 1e-4f);
  EXPECT_NEAR(sound->fadeOUT.Evaluate(1), 0.0f, 1e-4f);

  auto* fx = bike->bikeFX;
  ASSERT_NE(fx, nullptr);
  ASSERT_NE(fx->scraping, nullptr);
  ASSERT_NE(fx->sound, nullptr);
  ASSERT_NE(fx->rabeta_particles, nullptr);
  EXPECT_NE(fx->rabeta_particles->GetComponent<zel::ParticleSystem>(), nullptr);
  EXPECT_FALSE(fx->rabeta_particles->ActiveSelf());

  auto* dash = bike->node()->GetComponent<Zelvarra::ATPanel>();
  ASSERT_NE(dash, nullptr);
  EXPECT_EQ(dash->bike, bike);
  ASSERT_NE(dash->panel, nullptr);
  EXPECT_EQ(dash->panel->shader, "gauge");
  EXPECT_NE(dash->speed1, nullptr);
  EXPECT_NE(dash->gear2, nullptr);
}

INSTANTIATE_TEST_SUITE_P(GarageBikes, BikeVoice, ::testing::ValuesIn(GarageBikeIndices()), BikeName);

class BikeVoiceRide : public BikeRig {};

TEST_F(BikeVoiceRide, ThrottleRaisesTheOpenGroupAndTheDashFollowsTheSpeed) {
  auto* bike = Spawn(0);
  ASSERT_NE(bike, nullptr);
  auto* sound = bike->node()->GetComponent<Zelvarra::ZelBikeSound>();
  auto* dash = bike->node()->GetComponent<Zelvarra::ATPanel>();
  ASSERT_NE(sound, nullptr);
  ASSERT_NE(dash, nullptr);
  Ride(0.5f);
  EXPECT_NEAR(sound->as_idle->volume, 1.0f, 0.01f);  // settling on the wheels barely rolls
  Hold(1);
  Ride(3.0f);
  EXPECT_GT(bike->bikeSpeed, 10.0f);
  EXPECT_FLOAT_EQ(sound->highVol, 1.0f);
  EXPECT_EQ(sound->as_idle->volume, 0.0f);
  EXPECT_FLOAT_EQ(sound->rpm, bike->rpmN);
  EXPECT_GT(sound->as_high->volume, 0.0f);
  // The dash was last refreshed by the speed event of this very step.
  EXPECT_EQ(dash->speed1->text, std::to_string(gameData->lastvel));
  EXPECT_EQ(dash->panel->GetInt("_InGear"), 1);
  // Once the eased throttle is shut, the throttle-off transition is heard.
  Hold(0);
  ASSERT_TRUE(RideUntil(1.0f, [&] { return bike->in_acceleration <= 0.05f; }));
  Step();
  EXPECT_GT(sound->as_Off->volume, 0.0f);
}

TEST_F(BikeVoiceRide, TailScrapeSoundsAtTheTailAndThrowsSparks) {
  auto* bike = Spawn(0);
  ASSERT_NE(bike, nullptr);
  Ride(0.2f);
  auto* fx = bike->bikeFX;
  // Behind the rear wheel, and the sound comes from there.
  EXPECT_LT(fx->rabeta_particles->Position().z, bike->trw->Position().z);
  EXPECT_EQ(fx->sound->node(), fx->rabeta_particles->parent());
  fx->FXRabeta(true);
  Step(20);  // the fade's 20 frames
  EXPECT_TRUE(fx->IsScraping());
  EXPECT_EQ(fx->sound->volume, 1.0f);
  auto* sparks = fx->rabeta_particles->GetComponent<zel::ParticleSystem>();
  EXPECT_FALSE(sparks->particles().empty());
  fx->FXRabeta(false);
  Step();
  EXPECT_FALSE(fx->IsScraping());
  EXPECT_TRUE(sparks->particles().empty());
}

}  // namespace
}  // namespace zeltest
