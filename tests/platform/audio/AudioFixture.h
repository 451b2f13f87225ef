#pragma once
// A headless engine with the audio layer on the loopback device, and measurements of its mix.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {

constexpr double kPi = 3.14159265358979323846;

class AudioTest : public EngineTest {
 protected:
  AudioTest() {
    zel::RegisterAudioTypes();
    audio = &engine.GetSystem<zel::AudioSystem>();
  }

  /// A sine clip (or a sequence of sine segments) at the loopback rate, stored under `name`.
  zel::AudioClip* Tone(const std::string& name, std::vector<std::pair<double, double>> segments, float amp = 0.5f) {
    std::vector<float> s;
    const int rate = zel::AudioSystem::kLoopbackRate;
    double phase = 0;
    for (auto [hz, seconds] : segments) {
      const size_t n = static_cast<size_t>(seconds * rate);
      for (size_t i = 0; i < n; ++i) {
        s.push_back(amp * static_cast<float>(std::sin(phase)));
        phase += 2 * kPi * hz / rate;
      }
    }
    return engine.assets().Add(name, zel::AudioClip::FromSamples(s, rate, 1));
  }

  /// A source on a new node at `pos` playing `clip`.
  zel::AudioSource* Source(zel::AudioClip* clip, zel::Vec3 pos = zel::Vec3(0), bool loop = true) {
    zel::Node* n = engine.CreateNode("Source");
    n->SetPosition(pos);
    auto* s = n->AddComponent<zel::AudioSource>();
    s->playOnAwake = false;
    s->clip = clip;
    s->loop = loop;
    return s;
  }

  zel::AudioSystem* audio = nullptr;
};

/// One channel (0 left, 1 right) of an interleaved stereo mix, from frame `skip` on.
inline std::vector<float> Channel(const std::vector<float>& mix, int ch, size_t skip = 0) {
  std::vector<float> out;
  for (size_t i = skip * 2 + static_cast<size_t>(ch); i < mix.size(); i += 2) out.push_back(mix[i]);
  return out;
}

inline double Rms(const std::vector<float>& x) {
  double sum = 0;
  for (float v : x) sum += static_cast<double>(v) * v;
  return x.empty() ? 0 : std::sqrt(sum / static_cast<double>(x.size()));
}

inline float Peak(const std::vector<float>& x) {
  float m = 0;
  for (float v : x) m = std::max(m, std::fabs(v));
  return m;
}

/// The frequency, Hz, of the strongest component between lo and hi (Hann-windowed DFT).
inline double DominantFrequency(const std::vector<float>& x, int rate, double lo = 40, double hi = 6000) {
  const size_t n = x.size();
  std::vector<double> xw(n);
  for (size_t i = 0; i < n; ++i)
    xw[i] = x[i] * (0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(n - 1)));
  double best = 0, bestHz = 0;
  const double step = static_cast<double>(rate) / static_cast<double>(n);
  for (double hz = std::max(step, lo); hz <= hi; hz += step) {
    // A rotating phasor instead of a cosine and sine per sample.
    const double w = 2 * kPi * hz / rate;
    const double cw = std::cos(w), sw = std::sin(w);
    double c = 1, s = 0, re = 0, im = 0;
    for (size_t i = 0; i < n; ++i) {
      re += xw[i] * c;
      im += xw[i] * s;
      const double c2 = c * cw - s * sw;
      s = s * cw + c * sw;
      c = c2;
    }
    const double mag = re * re + im * im;
    if (mag > best) {
      best = mag;
      bestHz = hz;
    }
  }
  return bestHz;
}

/// The amplitude of the component at `hz` (Hann-windowed, so a sine of amplitude a reads about a/2).
inline double LevelAt(const std::vector<float>& x, int rate, double hz) {
  const size_t n = x.size();
  const double w = 2 * kPi * hz / rate;
  double re = 0, im = 0;
  for (size_t i = 0; i < n; ++i) {
    const double win = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(n - 1));
    re += x[i] * win * std::cos(w * static_cast<double>(i));
    im += x[i] * win * std::sin(w * static_cast<double>(i));
  }
  return n ? 2 * std::sqrt(re * re + im * im) / static_cast<double>(n) : 0;
}

/// The largest sample-to-sample jump in x[from, to).
inline float MaxJump(const std::vector<float>& x, size_t from, size_t to) {
  float m = 0;
  for (size_t i = std::max<size_t>(from, 1); i < std::min(to, x.size()); ++i) m = std::max(m, std::fabs(x[i] - x[i - 1]));
  return m;
}

}  // namespace zeltest
