// Sources and the listener on the loopback device: the mix is rendered into memory and measured.
#include "AudioFixture.h"

#include "platform/core/Node.h"

using namespace zeltest;
using zel::Vec3;

namespace {
constexpr int kRate = zel::AudioSystem::kLoopbackRate;
// Frames left out after a change of gain or position, while the mixer ramps to it.
constexpr size_t kRamp = 2048;
}  // namespace

TEST_F(AudioTest, HeadlessRunsOnTheLoopbackDevice) {
  ASSERT_TRUE(audio->available());
  EXPECT_TRUE(audio->IsLoopback());
  EXPECT_EQ(audio->SampleRate(), kRate);
}

TEST_F(AudioTest, PitchScalesTheDominantFrequency) {
  struct Case {
    double hz;
    float pitch;
    double expected;
  };
  const Case cases[] = {
      {440, 1.0f, 440},  // unchanged
      {440, 2.0f, 880},  // an octave up
      {600, 0.5f, 300},  // an octave down
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz at pitch " << c.pitch);
    auto* s = Source(Tone("tone" + std::to_string(c.hz), {{c.hz, 1.0}}));
    s->pitch = c.pitch;
    s->Play();
    auto mix = audio->RenderMix(static_cast<int>(kRamp) + 8192);
    EXPECT_NEAR(DominantFrequency(Channel(mix, 0, kRamp), kRate), c.expected, c.expected * 0.02);
    s->Stop();
  }
}

TEST_F(AudioTest, VolumeZeroIsSilentFlatAndPositional) {
  auto* clip = Tone("tone", {{440, 1.0}});
  for (float blend : {0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(testing::Message() << "spatialBlend " << blend);
    auto* s = Source(clip, Vec3(0, 0, 2));
    s->spatialBlend = blend;
    s->volume = 0.0f;
    s->Play();
    EXPECT_EQ(Peak(audio->RenderMix(4096)), 0.0f);
    // The same source is heard once its volume is up, so the silence was the volume's doing.
    s->volume = 1.0f;
    EXPECT_GT(Peak(Channel(audio->RenderMix(static_cast<int>(kRamp) + 2048), 0, kRamp)), 0.05f);
    engine.DestroyImmediate(s->node());
  }
}

TEST_F(AudioTest, PlayPositionSetWhileStoppedIsWhereTheClipStarts) {
  // First second 300 Hz, second second 900 Hz: the pitch heard tells where playback is.
  auto* clip = Tone("halves", {{300, 1.0}, {900, 1.0}});
  struct Case {
    float setTime;
    double heard;
  };
  const Case cases[] = {{-1, 300}, {1.2f, 900}, {0.1f, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "set to " << c.setTime);
    auto* s = Source(clip, Vec3(0), false);
    if (c.setTime >= 0) {
      s->SetTime(c.setTime);
      EXPECT_FALSE(s->IsPlaying());
      EXPECT_FLOAT_EQ(s->GetTime(), c.setTime);
    }
    s->Play();
    auto mix = audio->RenderMix(8192);
    EXPECT_NEAR(DominantFrequency(Channel(mix, 0), kRate), c.heard, 10.0);
    const float start = c.setTime >= 0 ? c.setTime : 0.0f;
    EXPECT_NEAR(s->GetTime(), start + 8192.0f / kRate, 0.03f);
    engine.DestroyImmediate(s->node());
  }
}

TEST_F(AudioTest, PlayPositionIsClampedToTheClip) {
  auto* s = Source(Tone("short", {{440, 0.5}}), Vec3(0), false);
  s->SetTime(-3.0f);
  EXPECT_EQ(s->GetTime(), 0.0f);
  s->SetTime(7.0f);
  EXPECT_LT(s->GetTime(), 0.5f);
  EXPECT_GT(s->GetTime(), 0.49f);
  s->SetTime(std::nanf(""));
  EXPECT_GT(s->GetTime(), 0.49f);  // rejected, unchanged
  s->Play();
  EXPECT_TRUE(s->IsPlaying());
}

TEST_F(AudioTest, PositionalSourceRollsOffBeyondItsMinimumDistance) {
  auto* clip = Tone("tone", {{440, 1.0}});
  auto level = [&](float distance) {
    auto* s = Source(clip, Vec3(0, 0, distance));
    s->spatialBlend = 1.0f;
    s->minDistance = 5.0f;
    s->Play();
    double rms = Rms(Channel(audio->RenderMix(static_cast<int>(kRamp) + 4096), 0, kRamp));
    engine.DestroyImmediate(s->node());
    return rms;
  };
  const double atMin = level(5), inside = level(2), atFour = level(20);
  EXPECT_GT(atMin, 4 * atFour * 0.9);  // inverse distance: a quarter of the gain
  EXPECT_LT(atMin, 4 * atFour * 1.1);
  EXPECT_NEAR(inside, atMin, atMin * 0.02);  // clamped inside the minimum distance
}

TEST_F(AudioTest, MaxDistanceStopsTheRollOff) {
  auto* clip = Tone("tone", {{440, 1.0}});
  auto level = [&](float distance) {
    auto* s = Source(clip, Vec3(0, 0, distance));
    s->spatialBlend = 1.0f;
    s->minDistance = 1.0f;
    s->maxDistance = 10.0f;
    s->Play();
    double rms = Rms(Channel(audio->RenderMix(static_cast<int>(kRamp) + 4096), 0, kRamp));
    engine.DestroyImmediate(s->node());
    return rms;
  };
  EXPECT_NEAR(level(40), level(10), level(10) * 0.02);
}

TEST_F(AudioTest, SpatialBlendMixesFlatAndPositionalVoicesInStep) {
  auto* clip = Tone("tone", {{440, 1.0}});
  auto level = [&](float blend) {
    auto* s = Source(clip, Vec3(0, 0, 4));  // four times the minimum distance, straight ahead
    s->spatialBlend = blend;
    s->minDistance = 1.0f;
    s->Play();
    double rms = Rms(Channel(audio->RenderMix(static_cast<int>(kRamp) + 4096), 0, kRamp));
    engine.DestroyImmediate(s->node());
    return rms;
  };
  const double flat = level(0);
  ASSERT_GT(flat, 0.1);
  // Both voices play the same samples in phase, so their gains add: 0.5 + 0.5/4.
  struct Case {
    float blend;
    double ratio;
  };
  for (const Case& c : {Case{1.0f, 0.25}, Case{0.5f, 0.625}}) {
    SCOPED_TRACE(testing::Message() << "spatialBlend " << c.blend);
    EXPECT_NEAR(level(c.blend) / flat, c.ratio, 0.02);
  }
}

TEST_F(AudioTest, ListenerHearsSidesFromItsOwnOrientation) {
  auto* clip = Tone("tone", {{440, 1.0}});
  zel::Node* ears = engine.CreateNode("Camera");
  ears->AddComponent<zel::AudioListener>();
  enum Side { Left, Right, Centre };
  struct Case {
    float yaw;  // listener heading, degrees about world up (positive turns right)
    Vec3 source;
    Side heard;
  };
  const Case cases[] = {
      {0, Vec3(5, 0, 0), Right},     // +x is the right of a listener looking along +z
      {180, Vec3(5, 0, 0), Left},    // turned round
      {90, Vec3(0, 0, 5), Left},     // looking along +x, world +z is on the left
      {90, Vec3(0, 0, -5), Right},
      {-90, Vec3(5, 0, 0), Centre},  // straight behind
      {0, Vec3(0, 0, 5), Centre},    // straight ahead
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " source " << c.source.x << "," << c.source.z);
    auto* s = Source(clip, c.source);
    s->spatialBlend = 1.0f;
    s->Play();
    ears->SetRotation(zel::Euler(Vec3(0, c.yaw, 0)));
    engine.Frame(1.0f / 60);  // the listener follows its node at the end of the frame
    auto mix = audio->RenderMix(static_cast<int>(kRamp) + 4096);
    const double l = Rms(Channel(mix, 0, kRamp)), r = Rms(Channel(mix, 1, kRamp));
    ASSERT_GT(l + r, 0.05);
    switch (c.heard) {
      case Right: EXPECT_GT(r, 1.5 * l); break;
      case Left: EXPECT_GT(l, 1.5 * r); break;
      case Centre: EXPECT_NEAR(l, r, 0.05 * (l + r)); break;
    }
    engine.DestroyImmediate(s->node());
  }
}

TEST_F(AudioTest, MasterVolumeZeroSilencesEverything) {
  auto* clip = Tone("tone", {{440, 1.0}});
  auto* flat = Source(clip);
  auto* positional = Source(clip, Vec3(0, 0, 3));
  positional->spatialBlend = 1.0f;
  flat->Play();
  positional->Play();
  audio->SetMasterVolume(0.0f);
  EXPECT_EQ(audio->MasterVolume(), 0.0f);
  EXPECT_EQ(Peak(Channel(audio->RenderMix(static_cast<int>(kRamp) + 4096), 0, kRamp)), 0.0f);
  audio->SetMasterVolume(1.0f);
  EXPECT_GT(Peak(Channel(audio->RenderMix(static_cast<int>(kRamp) + 4096), 0, kRamp)), 0.1f);
  audio->SetMasterVolume(7.0f);  // out of range: clamped
  EXPECT_EQ(audio->MasterVolume(), 1.0f);
}

TEST_F(AudioTest, SourcesFollowTheirNodesAndMixInStepWithTheClock) {
  auto* s = Source(Tone("tone", {{440, 2.0}}), Vec3(0, 0, 1), false);
  s->spatialBlend = 1.0f;
  s->Play();
  audio->captureMix = true;
  engine.Simulate(0.5f, 0.1f);
  EXPECT_NEAR(audio->captured.size(), 2.0 * kRate * 0.5, 4.0);
  EXPECT_NEAR(s->GetTime(), 0.5f, 0.03f);
  const double near = Rms(Channel(audio->captured, 0, audio->captured.size() / 2 - 4096));
  // Moved away between frames: the mix of the next frames is quieter.
  s->node()->SetPosition(Vec3(0, 0, 8));
  audio->captured.clear();
  engine.Simulate(0.3f, 0.1f);
  const double far = Rms(Channel(audio->captured, 0, kRamp));
  EXPECT_NEAR(far / near, 1.0 / 8, 0.03);
}

TEST_F(AudioTest, PauseHoldsThePositionStopRewindsAndClipsEnd) {
  auto* s = Source(Tone("tone", {{440, 1.0}}), Vec3(0), false);
  s->Play();
  engine.Simulate(0.2f, 0.05f);
  s->Pause();
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_TRUE(s->IsPaused());
  engine.Simulate(0.3f, 0.05f);
  EXPECT_NEAR(s->GetTime(), 0.2f, 0.03f);
  s->Play();  // resumes
  engine.Simulate(0.2f, 0.05f);
  EXPECT_NEAR(s->GetTime(), 0.4f, 0.03f);
  s->Stop();
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_EQ(s->GetTime(), 0.0f);
  s->Play();
  engine.Simulate(1.2f, 0.05f);  // a clip without loop ends by itself
  EXPECT_FALSE(s->IsPlaying());
  s->loop = true;
  s->Play();
  engine.Simulate(1.5f, 0.05f);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_NEAR(s->GetTime(), 0.5f, 0.03f);
}

TEST_F(AudioTest, UnheardSourcesKeepTheirStateAndPlayPosition) {
  // An unheard source is skipped by the mixer on a clock of its own; nothing it reports may
  // change. First second 300 Hz, second second 900 Hz: the pitch heard tells where it is.
  auto* clip = Tone("halves", {{300, 1.0}, {900, 1.0}});
  struct Case {
    const char* how;
    void (*mute)(zel::AudioSource*, zel::AudioSystem*);
    void (*unmute)(zel::AudioSource*, zel::AudioSystem*);
  };
  const Case cases[] = {
      {"volume 0", [](zel::AudioSource* s, zel::AudioSystem*) { s->volume = 0.0f; },
       [](zel::AudioSource* s, zel::AudioSystem*) { s->volume = 1.0f; }},
      {"far away", [](zel::AudioSource* s, zel::AudioSystem*) { s->node()->SetPosition(Vec3(0, 0, 4000)); },
       [](zel::AudioSource* s, zel::AudioSystem*) { s->node()->SetPosition(Vec3(0, 0, 1)); }},
      {"master volume 0", [](zel::AudioSource*, zel::AudioSystem* a) { a->SetMasterVolume(0.0f); },
       [](zel::AudioSource*, zel::AudioSystem* a) { a->SetMasterVolume(1.0f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    auto* s = Source(clip, Vec3(0, 0, 1), false);
    s->spatialBlend = 1.0f;
    s->volume = 0.01f;  // so that 4 km away is below hearing
    s->maxDistance = 5000.0f;
    s->Play();
    engine.Simulate(0.2f, 0.05f);
    EXPECT_FALSE(s->Silent());
    c.mute(s, audio);
    engine.Simulate(1.0f, 0.05f);
    EXPECT_TRUE(s->Silent());
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_FALSE(s->IsPaused());
    EXPECT_NEAR(s->GetTime(), 1.2f, 0.03f);
    c.unmute(s, audio);
    auto mix = audio->RenderMix(8192);
    EXPECT_FALSE(s->Silent());
    EXPECT_NEAR(DominantFrequency(Channel(mix, 0), kRate), 900, 10);
    EXPECT_NEAR(s->GetTime(), 1.2f + 8192.0f / kRate, 0.03f);

    // Moved, paused and resumed while unheard.
    s->SetTime(0.1f);
    c.mute(s, audio);
    engine.Simulate(0.1f, 0.05f);
    EXPECT_NEAR(s->GetTime(), 0.2f, 0.03f);
    s->SetTime(1.5f);
    EXPECT_FLOAT_EQ(s->GetTime(), 1.5f);
    s->Pause();
    EXPECT_TRUE(s->IsPaused());
    engine.Simulate(0.3f, 0.05f);
    EXPECT_NEAR(s->GetTime(), 1.5f, 0.001f);
    c.unmute(s, audio);
    s->Play();
    mix = audio->RenderMix(8192);
    EXPECT_NEAR(DominantFrequency(Channel(mix, 0), kRate), 900, 10);

    // Runs out unheard like a heard clip; a looped one wraps.
    c.mute(s, audio);
    engine.Simulate(0.6f, 0.05f);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(s->GetTime(), 0.0f);
    s->loop = true;
    s->Play();
    engine.Simulate(2.5f, 0.05f);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(s->GetTime(), 0.5f, 0.03f);
    c.unmute(s, audio);
    engine.DestroyImmediate(s->node());
  }
}

TEST_F(AudioTest, OnlyTheLoudestVoicesAreMixed) {
  // Four positional sources, each its own tone, at 1, 2, 4 and 8 times their minimum distance.
  audio->maxVoices = 2;
  const double hz[] = {300, 500, 700, 1100};
  std::vector<zel::AudioSource*> s;
  for (int i = 0; i < 4; ++i) {
    s.push_back(Source(Tone("tone" + std::to_string(i), {{hz[i], 4.0}}, 0.4f), Vec3(0, 0, static_cast<float>(1 << i))));
    s.back()->spatialBlend = 1.0f;
    s.back()->Play();
  }
  auto heard = [&](const std::vector<float>& mix, int i) {
    // Heard at least at a tenth of its level; held, nothing of it.
    const double level = LevelAt(mix, kRate, hz[i]);
    return level > 0.02 / (1 << i) ? 1 : level < 1e-4 ? 0 : -1;
  };
  auto mix = Channel(audio->RenderMix(static_cast<int>(kRamp) + 8192), 0, kRamp);
  EXPECT_EQ(heard(mix, 0), 1);
  EXPECT_EQ(heard(mix, 1), 1);
  EXPECT_EQ(heard(mix, 2), 0);
  EXPECT_EQ(heard(mix, 3), 0);
  EXPECT_TRUE(s[3]->Silent());
  EXPECT_TRUE(s[3]->IsPlaying());  // held, not stopped: it keeps its place in the clip
  const float before = s[3]->GetTime();

  // The farthest comes nearest: it is heard, and the quieter of the two heard drops out.
  s[3]->node()->SetPosition(Vec3(0, 0, 0.5f));
  mix = Channel(audio->RenderMix(static_cast<int>(kRamp) + 8192), 0, kRamp);
  EXPECT_EQ(heard(mix, 0), 1);
  EXPECT_EQ(heard(mix, 1), 0);
  EXPECT_GT(LevelAt(mix, kRate, hz[3]), 0.05);
  EXPECT_NEAR(s[3]->GetTime(), before + (kRamp + 8192.0f) / kRate, 0.03f);

  // All at the same level (beyond maxDistance): still two, the same two frame after frame.
  for (auto* x : s) x->node()->SetPosition(Vec3(0, 0, 1000));
  auto heardNow = [&] {
    std::vector<int> out;
    for (int i = 0; i < 4; ++i)
      if (!s[static_cast<size_t>(i)]->Silent()) out.push_back(i);
    return out;
  };
  engine.Simulate(0.1f, 0.02f);
  const auto first = heardNow();
  EXPECT_EQ(first.size(), 2u);
  engine.Simulate(0.5f, 0.02f);
  EXPECT_EQ(heardNow(), first);

  // No limit: all four.
  audio->maxVoices = 0;
  engine.Simulate(0.1f, 0.02f);
  EXPECT_EQ(heardNow().size(), 4u);
}

TEST_F(AudioTest, AVoiceFortyDecibelsUnderTheLoudestIsMasked) {
  // A loud tone at its minimum distance and a quiet one far off, each positional.
  auto* loud = Source(Tone("loud", {{300, 4.0}}, 0.4f), Vec3(0, 0, 1));
  auto* far = Source(Tone("far", {{700, 4.0}}, 0.4f), Vec3(0, 0, 1));
  for (auto* x : {loud, far}) {
    x->spatialBlend = 1.0f;
    x->Play();
  }
  struct Case {
    float distance;  // of the quiet one, in minimum distances: its gain is 1 / distance
    bool heard;
  };
  // A voice being heard counts 2 dB louder, so it drops out a little farther than it comes back.
  for (const Case c : {Case{50, true}, Case{90, true}, Case{110, true}, Case{150, false}, Case{90, true},
                       Case{400, false}}) {
    far->node()->SetPosition(Vec3(0, 0, c.distance));
    engine.Simulate(0.1f, 0.02f);
    EXPECT_EQ(!far->Silent(), c.heard) << c.distance;
    EXPECT_FALSE(loud->Silent());
  }
  EXPECT_TRUE(far->IsPlaying()) << "held, not stopped";
  EXPECT_GT(audio->VoiceFloor(), 0.0f);
  const auto masked = Channel(audio->RenderMix(static_cast<int>(kRamp) + 8192), 0, kRamp);
  EXPECT_LT(LevelAt(masked, kRate, 700), 1e-5);
  // Alone it is heard at its own level, however quiet.
  loud->Stop();
  engine.Simulate(0.1f, 0.02f);
  EXPECT_FALSE(far->Silent());
  const auto alone = Channel(audio->RenderMix(static_cast<int>(kRamp) + 8192), 0, kRamp);
  EXPECT_GT(LevelAt(alone, kRate, 700), 1e-4);
}

TEST_F(AudioTest, AVoiceHeardAgainPlaysInStepWithTheOther) {
  // Fully positional, the flat voice is unheard and held; blended later, it must rejoin in phase
  // (in step, the two gains add: 0.5 + 0.5/4 of the flat level).
  auto* clip = Tone("tone", {{440, 2.0}});
  auto* flat = Source(clip, Vec3(0, 0, 4));
  flat->Play();
  const double full = Rms(Channel(audio->RenderMix(static_cast<int>(kRamp) + 4096), 0, kRamp));
  engine.DestroyImmediate(flat->node());
  auto* s = Source(clip, Vec3(0, 0, 4));
  s->spatialBlend = 1.0f;
  s->Play();
  engine.Simulate(0.7f, 0.05f);
  s->spatialBlend = 0.5f;
  EXPECT_NEAR(Rms(Channel(audio->RenderMix(static_cast<int>(kRamp) + 4096), 0, kRamp)) / full, 0.625, 0.02);
}

TEST_F(AudioTest, ChangingTheClipStopsAndPlayStartsTheNewOne) {
  auto* a = Tone("a", {{300, 1.0}});
  auto* b = Tone("b", {{900, 1.0}});
  auto* s = Source(a);
  s->Play();
  engine.Frame(0.1f);
  s->clip = b;
  engine.Frame(0.1f);
  EXPECT_FALSE(s->IsPlaying());
  s->Play();
  EXPECT_NEAR(DominantFrequency(Channel(audio->RenderMix(8192), 0), kRate), 900, 10);
}

TEST_F(AudioTest, PlayOnAwakeAndDeactivation) {
  zel::Node* n = engine.CreateNode("Horn");
  n->SetActive(false);
  auto* s = n->AddComponent<zel::AudioSource>();
  s->clip = Tone("tone", {{440, 1.0}});
  s->loop = true;
  EXPECT_FALSE(s->IsPlaying());
  n->SetActive(true);
  EXPECT_TRUE(s->IsPlaying());
  n->SetActive(false);
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_EQ(Peak(audio->RenderMix(4096)), 0.0f);
}

TEST_F(AudioTest, DestroyedSourcesFallSilent) {
  auto* s = Source(Tone("tone", {{440, 1.0}}));
  s->Play();
  engine.Destroy(s->node());
  engine.Frame(1.0f / 60);
  EXPECT_EQ(Peak(audio->RenderMix(4096)), 0.0f);
}

TEST_F(AudioTest, TemplatesAuthorSourcesWithClipsByPath) {
  auto r = engine.Instantiate("templates/audio_source.json");
  ASSERT_TRUE(r) << r.error();
  auto* s = r.value()->GetComponent<zel::AudioSource>();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->clip, nullptr);
  EXPECT_GT(s->clip->length(), 1.0f);
  EXPECT_TRUE(s->loop);
  EXPECT_FLOAT_EQ(s->spatialBlend, 1.0f);
  EXPECT_FLOAT_EQ(s->minDistance, 5.0f);
  EXPECT_TRUE(s->IsPlaying());  // playOnAwake

  auto bad = engine.Instantiate("templates/audio_source_missing_clip.json");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().find("clip"), std::string::npos) << bad.error();
}

TEST(AudioEngines, TwoEnginesMixIndependently) {
  zel::RegisterAudioTypes();
  zel::Engine a, b;
  auto& sa = a.GetSystem<zel::AudioSystem>();
  auto& sb = b.GetSystem<zel::AudioSystem>();
  std::vector<float> tone(kRate);
  for (int i = 0; i < kRate; ++i) tone[static_cast<size_t>(i)] = 0.5f * static_cast<float>(std::sin(2 * kPi * 440 * i / kRate));
  auto* clip = a.assets().Add("tone", zel::AudioClip::FromSamples(tone, kRate, 1));
  auto* src = a.CreateNode("S")->AddComponent<zel::AudioSource>();
  src->clip = clip;
  src->loop = true;
  src->Play();
  EXPECT_GT(Peak(sa.RenderMix(4096)), 0.1f);
  EXPECT_EQ(Peak(sb.RenderMix(4096)), 0.0f);
}
