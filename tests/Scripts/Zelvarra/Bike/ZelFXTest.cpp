// The tail-scrape effect: its sound on the loopback device, its 20-frame fade and its particles.
#include "Scripts/GameTypes.h"
#include "Scripts/Zelvarra/Bike/ZelFX.h"
#include "platform/core/Node.h"
#include "platform/render/ParticleSystem.h"
#include "tests/platform/audio/AudioFixture.h"

namespace zeltest {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class FXTest : public AudioTest {
 protected:
  void SetUp() override {
    Zelvarra::RegisterGameTypes();
    // Built inactive and woken whole, as a template is.
    zel::Node* bike = engine.CreateNode("Bike");
    bike->SetActive(false);
    particles = engine.CreateNode("rabeta", bike);
    particles->AddComponent<zel::ParticleSystem>();
    fx = bike->AddComponent<Zelvarra::ZelFX>();
    fx->scraping = Tone("scrape", {{500, 2.0}});
    fx->rabeta_particles = particles;
    bike->SetActive(true);
    engine.Frame(kDt);
    ASSERT_NE(fx->sound, nullptr);
  }
  /// Frames until the fade reaches full volume, counting the frame that started it.
  int FramesToFullVolume() {
    int frames = 1;
    while (fx->sound->volume < 1.0f && frames < 100) {
      engine.Frame(kDt);
      ++frames;
    }
    return frames;
  }

  Zelvarra::ZelFX* fx = nullptr;
  zel::Node* particles = nullptr;
};

TEST_F(FXTest, StartFadesInOverTwentyFramesWithParticlesOn) {
  EXPECT_FALSE(particles->ActiveSelf());
  fx->FXRabeta(true);
  EXPECT_TRUE(fx->IsScraping());
  EXPECT_TRUE(particles->ActiveSelf());
  EXPECT_EQ(fx->targetvol, 1.0f);
  EXPECT_NEAR(fx->sound->volume, 0.05f, 1e-6f);  // the routine's first step runs at once
  EXPECT_EQ(FramesToFullVolume(), 20);
  EXPECT_EQ(fx->sound->volume, 1.0f);
  // The scrape is heard.
  auto mix = audio->RenderMix(4096);
  EXPECT_GT(Rms(mix), 0.01);
}

TEST_F(FXTest, RepeatedStartNeitherRestartsTheClipNorFadesFaster) {
  fx->FXRabeta(true);
  for (int i = 0; i < 9; ++i) engine.Frame(kDt);
  const float vol = fx->sound->volume, t = fx->sound->GetTime();
  EXPECT_NEAR(vol, 0.5f, 1e-5f);
  fx->FXRabeta(true);
  EXPECT_EQ(fx->sound->volume, vol);
  EXPECT_GE(fx->sound->GetTime(), t);
  // Still one step per frame: ten more frames to full.
  EXPECT_EQ(FramesToFullVolume(), 11);
}

TEST_F(FXTest, StopThenStartRestartsFromSilenceWithOneFade) {
  struct Case {
    const char* what;
    int framesBeforeStop;
  };
  const Case cases[] = {
      {"after the fade ended", 30},
      {"in the middle of the fade", 5},  // the earlier fade must not add its steps to the new one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fx->FXRabeta(true);
    for (int i = 0; i < c.framesBeforeStop; ++i) engine.Frame(kDt);
    fx->FXRabeta(false);
    EXPECT_FALSE(fx->sound->IsPlaying());
    EXPECT_FALSE(particles->ActiveSelf());
    engine.Frame(kDt);
    fx->FXRabeta(true);
    EXPECT_TRUE(fx->IsScraping());
    EXPECT_TRUE(particles->ActiveSelf());
    EXPECT_NEAR(fx->sound->volume, 0.05f, 1e-6f);
    EXPECT_LT(fx->sound->GetTime(), 0.01f);
    EXPECT_EQ(FramesToFullVolume(), 20);
    fx->FXRabeta(false);
    engine.Frame(kDt);
  }
}

TEST_F(FXTest, StopWhenNothingPlaysOnlyTurnsTheParticlesOff) {
  particles->SetActive(true);
  fx->FXRabeta(false);
  EXPECT_FALSE(particles->ActiveSelf());
  EXPECT_FALSE(fx->IsScraping());
  engine.Frame(kDt);
  EXPECT_EQ(Peak(audio->RenderMix(2048)), 0.0f);
}

TEST_F(FXTest, StoppedScrapeIsSilent) {
  fx->FXRabeta(true);
  for (int i = 0; i < 25; ++i) engine.Frame(kDt);
  fx->FXRabeta(false);
  engine.Frame(kDt);
  EXPECT_EQ(Peak(audio->RenderMix(4096)), 0.0f);
}

}  // namespace
}  // namespace zeltest
