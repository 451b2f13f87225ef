// enginesynth <out-dir>: writes <out-dir>/<class>/{idle,low,high,revving,off,rpmup}.wav for every
// engine class and <out-dir>/scrape.wav. Every clip loops without a click: the steady loops hold a
// whole number of engine cycles, and every clip's tail is cross-faded into its head.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineVoice.h"
#include "ScrapeVoice.h"
#include "Wav.h"

namespace {

constexpr int kRate = 48000;
constexpr double kFadeSeconds = 0.025;

std::vector<synth::EngineClass> Classes() {
  std::vector<synth::EngineClass> v;
  {
    synth::EngineClass c;  // small four-stroke single: slow, deep thump
    c.name = "single";
    c.firing = {0};
    c.idleRpm = 1500;
    c.redline = 9500;
    c.pipeMs = 2.6f;
    c.pipeFeedback = 0.55f;
    c.body = {{110, 60, 1.4f}, {420, 180, 0.6f}, {1250, 500, 0.25f}};
    c.pulseMs = 4.0f;
    c.toneHz = 2400;
    c.noise = 0.35f;
    c.mech = 0.35f;
    c.jitter = 0.22f;
    c.popChance = 0.05f;
    c.drive = 1.8f;
    v.push_back(c);
  }
  {
    synth::EngineClass c;  // parallel twin, 270-degree crank: uneven, loping beat
    c.name = "twin";
    c.firing = {0, 270};
    c.idleRpm = 1250;
    c.redline = 10500;
    c.pipeMs = 1.9f;
    c.pipeFeedback = 0.5f;
    c.body = {{140, 80, 1.2f}, {520, 220, 0.5f}, {1600, 700, 0.2f}};
    c.pulseMs = 3.2f;
    c.toneHz = 3000;
    c.noise = 0.3f;
    c.mech = 0.3f;
    c.jitter = 0.16f;
    c.popChance = 0.06f;
    c.drive = 1.6f;
    v.push_back(c);
  }
  {
    synth::EngineClass c;  // inline four: even firing, smooth at idle, a howl at the top
    c.name = "four";
    c.firing = {0, 180, 360, 540};
    c.idleRpm = 1300;
    c.redline = 14000;
    c.pipeMs = 1.2f;
    c.pipeFeedback = 0.45f;
    c.body = {{180, 90, 0.9f}, {700, 300, 0.6f}, {2100, 900, 0.3f}};
    c.pulseMs = 2.2f;
    c.toneHz = 4200;
    c.noise = 0.25f;
    c.mech = 0.25f;
    c.jitter = 0.1f;
    c.popChance = 0.08f;
    c.drive = 1.4f;
    v.push_back(c);
  }
  {
    synth::EngineClass c;  // two-stroke scooter: fires every turn, buzzy and thin
    c.name = "scooter";
    c.strokes = 2;
    c.firing = {0};
    c.idleRpm = 2000;
    c.redline = 9000;
    c.pipeMs = 0.9f;
    c.pipeFeedback = 0.6f;
    c.body = {{260, 120, 0.6f}, {900, 300, 0.7f}, {2800, 900, 0.4f}};
    c.pulseMs = 1.6f;
    c.toneHz = 5000;
    c.noise = 0.45f;
    c.mech = 0.15f;
    c.jitter = 0.2f;
    c.popChance = 0.0f;
    c.drive = 2.2f;
    v.push_back(c);
  }
  return v;
}

// Folds the last `fade` samples of x (length n + fade) over its head: the result, of length n,
// continues from its last sample straight into its first.
std::vector<float> FoldLoop(const std::vector<float>& x, size_t n) {
  const size_t fade = x.size() - n;
  std::vector<float> loop(x.begin(), x.begin() + static_cast<long>(n));
  for (size_t i = 0; i < fade; ++i) {
    const float w = static_cast<float>(i) / static_cast<float>(fade);
    loop[i] = x[i] * w + x[n + i] * (1.0f - w);
  }
  return loop;
}

struct Clip {
  std::string name;
  std::vector<float> samples;
};

// A steady loop at about `rpm` and `load`: a whole number of engine cycles, so the pulses line up
// across the seam; the rpm is nudged so the cycle count fits a whole number of samples.
Clip Steady(const synth::EngineClass& ec, const std::string& name, float rpm, float load, double seconds, uint32_t seed) {
  const double cycleTurns = ec.strokes == 2 ? 1.0 : 2.0;
  const double cycles = std::max(1.0, std::round(seconds * rpm / 60.0 / cycleTurns));
  const size_t n = static_cast<size_t>(std::llround(cycles * cycleTurns * 60.0 / rpm * kRate));
  const float exactRpm = static_cast<float>(cycles * cycleTurns * 60.0 * kRate / static_cast<double>(n));
  const int period = static_cast<int>(cycles) * static_cast<int>(ec.firing.size());
  const size_t fade = static_cast<size_t>(kFadeSeconds * kRate);
  auto profile = [=](double, float& r, float& l) {
    r = exactRpm;
    l = load;
  };
  auto x = synth::RenderEngine(ec, profile, n + fade, kRate, seed, period);
  return {name, FoldLoop(x, n)};
}

Clip Shaped(const synth::EngineClass& ec, const std::string& name, const synth::Profile& profile, double seconds,
            uint32_t seed) {
  const size_t n = static_cast<size_t>(seconds * kRate);
  const size_t fade = static_cast<size_t>(kFadeSeconds * kRate);
  auto x = synth::RenderEngine(ec, profile, n + fade, kRate, seed, 0);
  return {name, FoldLoop(x, n)};
}

double Smooth(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3 - 2 * x);
}

std::vector<Clip> EngineClips(const synth::EngineClass& ec, uint32_t seed) {
  const float idle = ec.idleRpm, red = ec.redline;
  const float lowRpm = 0.5f * red, highRpm = 0.9f * red;
  std::vector<Clip> clips;
  clips.push_back(Steady(ec, "idle", idle, 0.3f, 2.0, seed + 1));
  clips.push_back(Steady(ec, "low", lowRpm, 0.06f, 2.0, seed + 2));
  clips.push_back(Steady(ec, "high", highRpm, 1.0f, 2.0, seed + 3));

  // Free revving in neutral: two blips of the throttle, back to idle each time.
  auto rev = [=](double t, float& r, float& l) {
    struct Blip {
      double start, rise, peak;
    };
    const Blip blips[] = {{0.15, 0.28, 0.7}, {1.55, 0.22, 0.55}};
    double rpm = idle;
    double load = 0.3;
    for (const auto& b : blips) {
      if (t < b.start) continue;
      const double top = idle + (b.peak * red - idle);
      const double dtb = t - b.start;
      if (dtb < b.rise) {
        rpm = idle + (top - idle) * Smooth(dtb / b.rise);
        load = 1.0;
      } else {
        const double fall = dtb - b.rise;
        rpm = idle + (top - idle) * std::exp(-fall / 0.2);
        load = fall < 0.5 ? 0.04 : 0.3 * Smooth((fall - 0.5) / 0.3);
        load = std::max(load, 0.04);
      }
    }
    r = static_cast<float>(rpm);
    l = static_cast<float>(load);
  };
  clips.push_back(Shaped(ec, "revving", rev, 3.0, seed + 4));

  // Throttle shut from the top: load drops at once, rpm falls toward the low loop's, a few pops.
  auto off = [=](double t, float& r, float& l) {
    r = static_cast<float>(lowRpm + (highRpm - lowRpm) * std::exp(-t / 0.35));
    l = static_cast<float>(0.06 + 0.94 * std::exp(-t / 0.03));
  };
  clips.push_back(Shaped(ec, "off", off, 1.2, seed + 5));

  // Throttle opened: the engine pulls from mid range up to the high loop's rpm and stays there.
  auto up = [=](double t, float& r, float& l) {
    const double u = std::clamp(t / 2.2, 0.0, 1.0);
    r = static_cast<float>(0.4 * red + (highRpm - 0.4 * red) * (1 - (1 - u) * (1 - u)));
    l = 1.0f;
  };
  clips.push_back(Shaped(ec, "rpmup", up, 2.5, seed + 6));
  return clips;
}

void Normalise(std::vector<Clip>& clips, float peak) {
  float m = 0;
  for (auto& c : clips)
    for (float s : c.samples) m = std::max(m, std::fabs(s));
  if (m <= 0) return;
  for (auto& c : clips)
    for (float& s : c.samples) s *= peak / m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: enginesynth <out-dir>\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path out = argv[1];
  uint32_t seed = 1000;
  for (const auto& ec : Classes()) {
    auto clips = EngineClips(ec, seed);
    seed += 100;
    // One gain per class keeps the loops' loudness relative to each other.
    Normalise(clips, 0.85f);
    std::error_code ec2;
    fs::create_directories(out / ec.name, ec2);
    for (const auto& c : clips) {
      const fs::path p = out / ec.name / (c.name + ".wav");
      if (!synth::WriteWav(p.string(), c.samples, kRate)) {
        std::fprintf(stderr, "enginesynth: cannot write %s\n", p.string().c_str());
        return 1;
      }
    }
  }
  std::vector<Clip> scrape{{"scrape", {}}};
  const size_t n = static_cast<size_t>(2.0 * kRate);
  scrape[0].samples = FoldLoop(synth::RenderScrape(n + static_cast<size_t>(kFadeSeconds * kRate), kRate, 7), n);
  Normalise(scrape, 0.7f);
  std::error_code ec2;
  fs::create_directories(out, ec2);
  if (!synth::WriteWav((out / "scrape.wav").string(), scrape[0].samples, kRate)) {
    std::fprintf(stderr, "enginesynth: cannot write scrape.wav\n");
    return 1;
  }
  return 0;
}
