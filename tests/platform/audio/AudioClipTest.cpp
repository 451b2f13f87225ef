// Clip decoding and the clips made at build time.
#include "AudioFixture.h"
#include "platform/audio/openal/AlContext.h"

#include <cstring>

using namespace zeltest;

namespace {

// A WAV file in memory: `fmt` fields and raw data bytes.
std::string Wav(int format, int channels, int rate, int bits, const std::string& data, bool withFmt = true) {
  auto le = [](uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    return s;
  };
  std::string body = "WAVE";
  if (withFmt) {
    body += "fmt " + le(16, 4) + le(static_cast<uint32_t>(format), 2) + le(static_cast<uint32_t>(channels), 2) +
            le(static_cast<uint32_t>(rate), 4) + le(static_cast<uint32_t>(rate * channels * bits / 8), 4) +
            le(static_cast<uint32_t>(channels * bits / 8), 2) + le(static_cast<uint32_t>(bits), 2);
  }
  body += "data" + le(static_cast<uint32_t>(data.size()), 4) + data;
  return "RIFF" + le(static_cast<uint32_t>(body.size()), 4) + body;
}

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

}  // namespace

TEST(AudioClipDecode, ReadsEveryPcmLayout) {
  struct Case {
    const char* what;
    std::string file;
    int channels;
    size_t frames;
    float first, second;  // first two samples
  };
  const float f = 0.25f;
  std::string flt(reinterpret_cast<const char*>(&f), 4);
  const Case cases[] = {
      {"16-bit mono", Wav(1, 1, 22050, 16, Bytes({0x00, 0x40, 0x00, 0xC0})), 1, 2, 0.5f, -0.5f},
      {"8-bit mono (unsigned)", Wav(1, 1, 8000, 8, Bytes({0xC0, 0x40})), 1, 2, 0.5f, -0.5f},
      {"24-bit mono", Wav(1, 1, 48000, 24, Bytes({0, 0, 0x40, 0, 0, 0xC0})), 1, 2, 0.5f, -0.5f},
      {"32-bit float mono", Wav(3, 1, 48000, 32, flt + flt), 1, 2, 0.25f, 0.25f},
      {"16-bit stereo", Wav(1, 2, 44100, 16, Bytes({0x00, 0x40, 0x00, 0xC0, 0, 0, 0, 0})), 2, 2, 0.5f, -0.5f},
      {"odd trailing byte dropped", Wav(1, 1, 22050, 16, Bytes({0x00, 0x40, 0x00, 0xC0, 0x11})), 1, 2, 0.5f, -0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = zel::AudioClip::Decode(c.file, "t.wav");
    ASSERT_TRUE(r) << r.error();
    const auto& clip = *r.value();
    EXPECT_EQ(clip.channels(), c.channels);
    EXPECT_EQ(clip.frames(), c.frames);
    EXPECT_NEAR(clip.samples()[0] / 32767.0f, c.first, 1e-3f);
    EXPECT_NEAR(clip.samples()[1] / 32767.0f, c.second, 1e-3f);
  }
  auto r = zel::AudioClip::Decode(Wav(1, 1, 8000, 16, std::string(16000, '\0')), "len.wav");
  ASSERT_TRUE(r);
  EXPECT_FLOAT_EQ(r.value()->length(), 1.0f);
  EXPECT_EQ(r.value()->sampleRate(), 8000);
}

TEST(AudioClipDecode, RejectsBrokenFiles) {
  const std::string two = Bytes({0, 0, 0, 0});
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"not RIFF", "JUNKJUNKJUNKJUNK"},
      {"no format chunk", Wav(1, 1, 8000, 16, two, false)},
      {"three channels", Wav(1, 3, 8000, 16, std::string(6, '\0'))},
      {"compressed encoding", Wav(2, 1, 8000, 4, two)},
      {"no samples", Wav(1, 1, 8000, 16, "")},
      {"absurd rate", Wav(1, 1, 10, 16, two)},
      {"bad Ogg", "OggS and nothing else"},
  };
  for (const auto& [what, file] : cases) {
    SCOPED_TRACE(what);
    auto r = zel::AudioClip::Decode(file, "broken.wav");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("broken.wav"), std::string::npos) << r.error();
  }
  // A format chunk that claims more bytes than the file holds.
  std::string cut = Wav(1, 1, 8000, 16, two);
  cut.resize(20);
  EXPECT_FALSE(zel::AudioClip::Decode(cut, "cut.wav"));
}

TEST_F(AudioTest, MissingClipFileIsAnError) {
  auto r = engine.assets().Load<zel::AudioClip>("audio/none/missing.wav");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("audio/none/missing.wav"), std::string::npos);
}

// Every loop the game plays, as written by the synthesiser at build time.
class GeneratedClips : public AudioTest {
 protected:
  static std::vector<std::string> Paths() {
    std::vector<std::string> v;
    for (const char* cls : {"single", "twin", "four", "scooter"})
      for (const char* loop : {"idle", "low", "high", "revving", "off", "rpmup"})
        v.push_back(std::string("audio/") + cls + "/" + loop + ".wav");
    v.push_back("audio/scrape.wav");
    return v;
  }
  std::vector<float> Samples(const zel::AudioClip& c) {
    std::vector<float> x;
    for (auto s : c.samples()) x.push_back(s / 32767.0f);
    return x;
  }
};

// The seam check itself, on fixtures: a whole number of periods loops cleanly, a cut one clicks.
TEST_F(GeneratedClips, SeamCheckFindsAClick) {
  auto seamJump = [](const std::vector<float>& x) { return std::fabs(x.front() - x.back()); };
  const int rate = zel::AudioSystem::kLoopbackRate;
  for (auto [hz, clicks] : {std::pair{100.0, false}, std::pair{100.25, true}}) {
    std::vector<float> x(static_cast<size_t>(rate));
    for (size_t i = 0; i < x.size(); ++i) x[i] = 0.5f * static_cast<float>(std::sin(2 * kPi * hz * i / rate));
    EXPECT_EQ(seamJump(x) > MaxJump(x, 1, x.size()) * 1.01f, clicks) << hz;
  }
}

TEST_F(GeneratedClips, EveryLoopIsSeamless) {
  for (const auto& path : Paths()) {
    SCOPED_TRACE(path);
    auto r = engine.assets().Load<zel::AudioClip>(path);
    ASSERT_TRUE(r) << r.error();
    const zel::AudioClip& clip = *r.value();
    EXPECT_EQ(clip.channels(), 1);  // mono, so it can be positional
    EXPECT_EQ(clip.sampleRate(), zel::AudioSystem::kLoopbackRate);
    EXPECT_GT(clip.length(), 0.9f);
    const auto x = Samples(clip);
    EXPECT_GT(Rms(x), 0.02);  // not silent
    // The step from the last sample back to the first is no bigger than the clip's own steps.
    EXPECT_LE(std::fabs(x.front() - x.back()), MaxJump(x, 1, x.size())) << "seam click";
    // No DC offset to thump when a loop fades in.
    double mean = 0;
    for (float v : x) mean += v;
    EXPECT_LT(std::fabs(mean / static_cast<double>(x.size())), 0.01);
  }
}

TEST_F(GeneratedClips, LoopedPlaybackHasNoClickAtTheSeam) {
  for (const char* path : {"audio/twin/idle.wav", "audio/four/rpmup.wav", "audio/scrape.wav"}) {
    SCOPED_TRACE(path);
    auto r = engine.assets().Load<zel::AudioClip>(path);
    ASSERT_TRUE(r) << r.error();
    auto* s = Source(r.value());
    s->Play();
    const size_t n = r.value()->frames();
    const auto left = Channel(audio->RenderMix(static_cast<int>(2 * n + n / 2)), 0);
    const float normal = MaxJump(left, 64, n - 64);
    for (size_t seam : {n, 2 * n}) EXPECT_LE(MaxJump(left, seam - 64, seam + 64), normal * 1.02f) << "at frame " << seam;
    engine.DestroyImmediate(s->node());
  }
}

TEST_F(GeneratedClips, HighLoopFiresFasterThanIdle) {
  // The rate of the combustion pulses, read from the loudness envelope, follows the rpm: the
  // high loop (near the red line) pulses several times faster than idle.
  auto pulseRate = [&](const zel::AudioClip& c) {
    auto x = Samples(c);
    x.resize(32768);
    std::vector<float> env(x.size());
    float lp = 0, mean = 0;
    for (size_t i = 0; i < x.size(); ++i) {
      lp += 0.12f * (std::fabs(x[i]) - lp);  // about 1 kHz
      env[i] = lp;
      mean += lp;
    }
    mean /= static_cast<float>(env.size());
    for (float& e : env) e -= mean;
    return DominantFrequency(env, c.sampleRate(), 8, 800);
  };
  for (const char* cls : {"single", "twin", "four", "scooter"}) {
    SCOPED_TRACE(cls);
    auto idle = engine.assets().Load<zel::AudioClip>(std::string("audio/") + cls + "/idle.wav");
    auto high = engine.assets().Load<zel::AudioClip>(std::string("audio/") + cls + "/high.wav");
    ASSERT_TRUE(idle && high);
    EXPECT_GT(pulseRate(*high.value()), 3 * pulseRate(*idle.value()));
  }
}

// The device keeps its own copy of a played clip: the samples here go, unless the clip is
// readable, and a freed clip never reaches a second device as silence without an error.
TEST_F(AudioTest, PlayingAClipFreesItsSamplesUnlessItIsReadable) {
  zel::AudioClip* freed = Tone("freed", {{440, 0.5}});
  zel::AudioClip* kept = Tone("kept", {{440, 0.5}});
  kept->readable = true;
  const size_t frames = freed->frames();
  const float length = freed->length();
  for (zel::AudioClip* c : {freed, kept}) {
    auto* s = Source(c);
    s->Play();
    EXPECT_GT(Peak(Channel(audio->RenderMix(4800), 0)), 0.1f);
    engine.DestroyImmediate(s->node());
  }
  EXPECT_TRUE(freed->samplesReleased());
  EXPECT_TRUE(freed->samples().empty());
  EXPECT_EQ(freed->frames(), frames);
  EXPECT_FLOAT_EQ(freed->length(), length);
  EXPECT_FALSE(kept->samplesReleased());
  EXPECT_EQ(kept->samples().size(), frames);
  // Played again on the same device: still the device's copy.
  auto* again = Source(freed);
  again->Play();
  EXPECT_GT(Peak(Channel(audio->RenderMix(4800), 0)), 0.1f);
  // Another device: the readable clip uploads there, the freed one refuses.
  auto other = zel::openal::AlContext::Open(false, zel::AudioSystem::kLoopbackRate);
  ASSERT_TRUE(other);
  EXPECT_NE(kept->Buffer(other), 0u);
  EXPECT_EQ(freed->Buffer(other), 0u);
}
