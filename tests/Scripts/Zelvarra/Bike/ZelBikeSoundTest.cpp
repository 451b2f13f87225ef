// The engine voice on the loopback device: six tone clips of distinct pitch stand in for the loops,
// so the mix tells which sources are heard and where in their clips they play.
#include <cmath>

#include "Scripts/GameTypes.h"
#include "Scripts/Zelvarra/Bike/ZelBikeSound.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Node.h"
#include "tests/platform/audio/AudioFixture.h"

namespace zeltest {
namespace {

constexpr int kRate = zel::AudioSystem::kLoopbackRate;
constexpr float kDt = 1.0f / 60.0f;

// Tone of each clip (Hz). The transitions change tone after their first 0.3 s, so the tone heard
// tells whether they start from the beginning.
constexpr double kIdleHz = 150, kLowHz = 250, kHighHz = 400, kRevHz = 650;
constexpr double kOffHz = 1000, kOffLateHz = 1300, kUpHz = 1600, kUpLateHz = 2100;
constexpr float kAmp = 0.4f;

/// Amplitude of the component at `hz` in x (Hann-windowed single-bin DFT), so a tone of
/// amplitude a measures about a.
double Level(const std::vector<float>& x, double hz) {
  const size_t n = x.size();
  double re = 0, im = 0, wsum = 0;
  for (size_t i = 0; i < n; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(n - 1));
    const double ph = 2 * kPi * hz * static_cast<double>(i) / kRate;
    re += w * x[i] * std::cos(ph);
    im += w * x[i] * std::sin(ph);
    wsum += w;
  }
  return 2 * std::sqrt(re * re + im * im) / wsum;
}

class BikeSoundTest : public AudioTest {
 protected:
  void SetUp() override {
    Zelvarra::RegisterGameTypes();
    zel::Node* n = engine.CreateNode("Bike");
    moto = n->AddComponent<Zelvarra::ZelController>();
    // Only its published fields are used here; the tests write them as the physics step would.
    moto->SetEnabled(false);
    sound = n->AddComponent<Zelvarra::ZelBikeSound>();
    sound->idle = Tone("idle", {{kIdleHz, 1.0}}, kAmp);
    sound->low = Tone("low", {{kLowHz, 1.0}}, kAmp);
    sound->high = Tone("high", {{kHighHz, 1.0}}, kAmp);
    sound->revving = Tone("revving", {{kRevHz, 1.0}}, kAmp);
    sound->off = Tone("off", {{kOffHz, 0.3}, {kOffLateHz, 0.7}}, kAmp);
    sound->rpmup = Tone("rpmup", {{kUpHz, 0.3}, {kUpLateHz, 0.7}}, kAmp);
    // The level a positional source at full volume on the bike measures, for scale.
    auto* probe = Source(sound->high, n->Position());
    probe->spatialBlend = 1.0f;
    probe->minDistance = 5.0f;
    probe->Play();
    full = Level(Channel(audio->RenderMix(12000), 0, 2048), kHighHz);
    engine.DestroyImmediate(probe->node());
    ASSERT_GT(full, 0.1);
    engine.Frame(kDt);
    ASSERT_NE(sound->as_idle, nullptr);
  }

  void Drive(float seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) engine.Frame(kDt);
  }
  /// The mix of the next `seconds` of frames.
  std::vector<float> Listen(float seconds) {
    audio->captured.clear();
    audio->captureMix = true;
    Drive(seconds);
    audio->captureMix = false;
    return Channel(audio->captured, 0);
  }
  void Set(float speed, float accel, float rpmN, float rev = 0.0f) {
    moto->bikeSpeed = speed;
    moto->in_acceleration = accel;
    moto->rpmN = rpmN;
    moto->in_revving = rev;
  }

  Zelvarra::ZelController* moto = nullptr;
  Zelvarra::ZelBikeSound* sound = nullptr;
  double full = 0;
};

TEST_F(BikeSoundTest, SetUpPlaysAllSixLoopsPositionalWithOnlyIdleUp) {
  const std::pair<zel::AudioSource*, zel::AudioClip*> sources[] = {
      {sound->as_rev, sound->revving}, {sound->as_rpmup, sound->rpmup}, {sound->as_low, sound->low},
      {sound->as_high, sound->high},   {sound->as_idle, sound->idle},   {sound->as_Off, sound->off}};
  for (auto [s, clip] : sources) {
    EXPECT_EQ(s->clip, clip);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_TRUE(s->loop);
    EXPECT_EQ(s->spatialBlend, 1.0f);
    EXPECT_EQ(s->minDistance, 5.0f);
    EXPECT_EQ(s->node(), sound->node());
  }
  // In the order the set-up adds them.
  const auto all = sound->node()->GetComponents<zel::AudioSource>();
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[0], sound->as_rev);
  EXPECT_EQ(all[5], sound->as_Off);
}

TEST_F(BikeSoundTest, SwitchedOffBeforeTheFirstFrameMakesNoSources) {
  zel::Node* n = engine.CreateNode("ShowroomBike");
  n->AddComponent<Zelvarra::ZelController>()->SetEnabled(false);
  auto* quiet = n->AddComponent<Zelvarra::ZelBikeSound>();
  quiet->SetEnabled(false);
  Drive(0.1f);
  EXPECT_EQ(quiet->as_idle, nullptr);
  EXPECT_TRUE(n->GetComponents<zel::AudioSource>().empty());
}

TEST_F(BikeSoundTest, ClosedThrottleIdleWeightFollowsRoadSpeedAndMutesTheClosedGroup) {
  struct Case {
    const char* what;
    float speed, accel, rpm;
    float idle, low;  // expected volumes of as_idle and as_low once settled
  };
  const Case cases[] = {
      {"standing still", 0.0f, 0.0f, 0.1f, 1.0f, 0.0f},
      {"reversing, brake held", -10.0f, -1.0f, 0.3f, 1.0f, 0.0f},
      {"rolling at 2.5 km/h", 2.5f, 0.0f, 0.2f, 0.5f, 0.5f},
      {"rolling at 30 km/h", 30.0f, 0.0f, 0.5f, 0.0f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Set(c.speed, c.accel, c.rpm);
    Drive(1.5f);  // past the whole throttle-off transition
    EXPECT_NEAR(sound->as_idle->volume, c.idle, 1e-5f);
    EXPECT_NEAR(sound->as_low->volume, c.low, 1e-5f);
    EXPECT_EQ(sound->as_Off->volume, 0.0f);
    EXPECT_EQ(sound->as_high->volume, 0.0f);
    EXPECT_EQ(sound->as_rpmup->volume, 0.0f);
    EXPECT_EQ(sound->as_rev->volume, 0.0f);
    auto mix = Listen(0.2f);
    EXPECT_NEAR(Level(mix, kIdleHz), full * c.idle, 0.03);
    EXPECT_NEAR(Level(mix, kLowHz), full * c.low, 0.03);
    for (double hz : {kHighHz, kRevHz, kOffHz, kOffLateHz, kUpHz, kUpLateHz}) EXPECT_LT(Level(mix, hz), 0.01) << hz;
  }
}

TEST_F(BikeSoundTest, IdleMultiplierScalesOnlyTheIdleLoop) {
  sound->idleVolumeMultiplier = 0.25f;
  Drive(0.5f);
  EXPECT_FLOAT_EQ(sound->as_idle->volume, 0.25f);
  EXPECT_NEAR(Level(Listen(0.2f), kIdleHz), full * 0.25, 0.02);
}

TEST_F(BikeSoundTest, OpeningTheThrottleStartsRevUpFromItsStartAndHandsOverToHigh) {
  Set(30.0f, 0.0f, 1.0f);  // engine at the top: full load gain, pitch 1
  Drive(1.5f);
  moto->in_acceleration = 1.0f;
  // The first 0.2 s of the rev-up clip: its early tone only.
  auto start = Listen(0.2f);
  EXPECT_GT(Level(start, kUpHz), 0.25 * full);
  EXPECT_LT(Level(start, kUpLateHz), 0.01);
  EXPECT_NEAR(sound->as_rpmup->GetTime(), 0.2f, 0.03f);
  // Now halfway through (the clip is 1 s at 2.5 clip seconds per second): both at half weight.
  EXPECT_NEAR(sound->rpmupToHigh, 0.5f, 1e-4f);
  EXPECT_NEAR(sound->as_high->volume, 0.5f, 0.05f);
  EXPECT_NEAR(sound->as_rpmup->volume, 0.5f, 0.05f);
  // Past the transition's 0.4 s only the steady loop is left.
  Drive(0.3f);
  EXPECT_FLOAT_EQ(sound->rpmupToHigh, sound->rpmup->length());
  EXPECT_FLOAT_EQ(sound->as_high->volume, 1.0f);
  EXPECT_EQ(sound->as_rpmup->volume, 0.0f);
  auto steady = Listen(0.2f);
  EXPECT_NEAR(Level(steady, kHighHz), full, 0.03);
  for (double hz : {kUpHz, kUpLateHz, kLowHz, kOffHz, kIdleHz}) EXPECT_LT(Level(steady, hz), 0.01) << hz;
}

TEST_F(BikeSoundTest, EngineSpeedSetsLoadGainAndPitchOfTheOpenGroup) {
  struct Case {
    float rpm, gain, pitch;
  };
  const Case cases[] = {
      {1.0f, 1.0f, 1.0f},    // at or above 95 %: full
      {0.775f, 0.6f, 0.9f},  // halfway up the load range
      {0.3f, 0.2f, 0.8f},    // at or below 60 %: a fifth of the volume
  };
  Set(40.0f, 1.0f, 0.0f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rpm);
    moto->rpmN = c.rpm;
    Drive(0.6f);
    EXPECT_NEAR(sound->as_high->volume, c.gain, 1e-4f);
    EXPECT_NEAR(sound->as_high->pitch, c.pitch, 1e-4f);
    EXPECT_NEAR(sound->as_rpmup->pitch, c.pitch, 1e-4f);
  }
  // The heard tone moves with the pitch.
  auto mix = Listen(0.2f);
  EXPECT_NEAR(DominantFrequency(mix, kRate), kHighHz * 0.8, 8.0);
}

TEST_F(BikeSoundTest, ClosingTheThrottleStartsOffFromItsStartWithFullWeight) {
  Set(30.0f, 1.0f, 0.0f);  // off pitch 1 at rpm 0
  Drive(1.0f);
  EXPECT_FLOAT_EQ(sound->offtolow, sound->off->length());
  moto->in_acceleration = 0.0f;
  engine.Frame(kDt);
  // w starts at 1: the off clip takes the full closed-group weight as the gate opens.
  const float w = sound->offtolow / sound->off->length();
  EXPECT_NEAR(w, 1.0f - kDt, 1e-5f);
  EXPECT_NEAR(sound->as_Off->volume, sound->lowVol * w, 1e-5f);
  EXPECT_LT(sound->as_Off->GetTime(), 2 * kDt + 0.005f);
  auto start = Listen(0.2f);
  EXPECT_GT(Level(start, kOffHz), 0.5 * full);
  EXPECT_LT(Level(start, kOffLateHz), 0.01);
  // After the 1 s transition the low loop has taken over.
  Drive(1.0f);
  EXPECT_EQ(sound->offtolow, 0.0f);
  EXPECT_EQ(sound->as_Off->volume, 0.0f);
  EXPECT_FLOAT_EQ(sound->as_low->volume, 1.0f);
  auto steady = Listen(0.2f);
  EXPECT_NEAR(Level(steady, kLowHz), full, 0.03);
  EXPECT_LT(Level(steady, kOffHz), 0.01);
  EXPECT_LT(Level(steady, kOffLateHz), 0.01);
}

TEST_F(BikeSoundTest, ThrottleBlipShorterThanTheTransitionReplaysTheWholeRevUp) {
  Set(30.0f, 1.0f, 1.0f);
  Drive(0.2f);  // half of the 0.4 s rev-up
  EXPECT_NEAR(sound->rpmupToHigh, 0.5f, 0.05f);
  moto->in_acceleration = 0.0f;
  engine.Frame(kDt);
  EXPECT_EQ(sound->rpmupToHigh, 0.0f);
  moto->in_acceleration = 1.0f;
  engine.Frame(kDt);
  EXPECT_NEAR(sound->rpmupToHigh, kDt * 2.5f, 1e-5f);
  EXPECT_NEAR(sound->as_rpmup->volume, sound->highVol * (1.0f - kDt * 2.5f), 1e-4f);
  auto replay = Listen(0.2f);
  EXPECT_GT(Level(replay, kUpHz), 0.25 * full);
  EXPECT_LT(Level(replay, kUpLateHz), 0.01);
}

TEST_F(BikeSoundTest, HoldingRevLeavesOnlyTheRevvingLoopWithinAQuarterSecond) {
  Set(30.0f, 1.0f, 0.8f);
  Drive(1.0f);
  const float highPitch = sound->as_high->pitch, lowPitch = sound->as_low->pitch;
  const float highVol = sound->highVol;
  moto->in_revving = 1.0f;
  moto->rpmN = 0.1f;
  moto->in_acceleration = 0.0f;
  engine.Frame(kDt);
  // First frame: every other source at 1 - weight, whatever it played before (idle was silent).
  zel::AudioSource* five[] = {sound->as_rpmup, sound->as_low, sound->as_high, sound->as_idle, sound->as_Off};
  for (auto* s : five) EXPECT_NEAR(s->volume, 1.0f - 4 * kDt, 1e-5f);
  EXPECT_NEAR(sound->as_rev->volume, 4 * kDt, 1e-5f);
  Drive(0.25f - kDt);
  EXPECT_NEAR(sound->as_rev->volume, 1.0f, 1e-5f);
  for (auto* s : five) EXPECT_NEAR(s->volume, 0.0f, 1e-5f);
  // Rev mode holds the rest of the state as it was.
  EXPECT_FLOAT_EQ(sound->rpm, 0.8f);
  EXPECT_FLOAT_EQ(sound->highVol, highVol);
  EXPECT_FLOAT_EQ(sound->as_high->pitch, highPitch);
  EXPECT_FLOAT_EQ(sound->as_low->pitch, lowPitch);
  auto mix = Listen(0.2f);
  EXPECT_NEAR(Level(mix, kRevHz), full, 0.03);
  for (double hz : {kIdleHz, kLowHz, kHighHz, kOffHz, kUpHz}) EXPECT_LT(Level(mix, hz), 0.01) << hz;
  // Leaving it fades the revving loop out over 0.25 s and rewinds it every frame.
  moto->in_revving = 0.0f;
  engine.Frame(kDt);
  EXPECT_NEAR(sound->as_rev->volume, 1.0f - 4 * kDt, 1e-5f);
  EXPECT_LT(sound->as_rev->GetTime(), 2 * kDt + 0.005f);
  Drive(0.25f);
  EXPECT_NEAR(sound->as_rev->volume, 0.0f, 1e-5f);
}

}  // namespace
}  // namespace zeltest
