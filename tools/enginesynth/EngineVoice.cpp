/*
 * Turns an rpm and load curve into engine sound one sample at a time. The crank angle advances,
 * each firing angle it crosses starts a pulse, and the summed pulses run through a delay-line
 * pipe, body resonances, a tone filter, a saturator and a DC blocker. Filter and pipe state
 * carries over from sample to sample. One seeded generator supplies all the randomness, so adding
 * or moving a draw changes the noise after it.
 */
#include "EngineVoice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace synth {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Two-pole band-pass (constant peak gain), direct form I.
struct BandPass {
  double b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  void Set(double hz, double bw, double rate) {
    const double w = 2 * kPi * hz / rate;
    const double q = std::max(0.3, hz / bw);
    const double alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    b0 = alpha / a0;
    b2 = -alpha / a0;
    a1 = -2 * std::cos(w) / a0;
    a2 = (1 - alpha) / a0;
  }
  // There is no b1 term, so x1 serves only to become x2 on the next call; the older value must be
  // shifted first.
  double Run(double x) {
    double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

struct Pulse {
  double age = 0;    // seconds since the firing
  double width = 0;  // seconds
  double amp = 0;
  double noise = 0;
  bool live = false;
};

}  // namespace

std::vector<float> RenderEngine(const EngineClass& ec, const Profile& profile, size_t samples, int rate,
                                uint32_t seed, int firingPeriod, double warmup) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> uni(-1.0, 1.0);
  std::uniform_real_distribution<double> chance(0.0, 1.0);

  // Per-firing scatter; repeats with the loop when asked to.
  std::vector<double> scatter(firingPeriod > 0 ? firingPeriod : 4096);
  for (auto& s : scatter) s = uni(rng);

  const double cycle = ec.strokes == 2 ? 360.0 : 720.0;
  const double dt = 1.0 / rate;
  std::vector<BandPass> body(ec.body.size());
  for (size_t i = 0; i < body.size(); ++i) body[i].Set(ec.body[i].hz, ec.body[i].bandwidth, rate);
  BandPass mechBand;
  mechBand.Set(3200, 2200, rate);

  // A 2.6 ms pipe at 48000 Hz gives 124 samples. The minimum of 2 keeps the ring from being empty.
  const size_t pipeLen = std::max<size_t>(2, static_cast<size_t>(ec.pipeMs * 1e-3 * rate));
  std::vector<double> pipe(pipeLen, 0.0);
  size_t pipePos = 0;
  double pipeLp = 0;
  double tone1 = 0, tone2 = 0, dcIn = 0, dcOut = 0;
  std::array<Pulse, 12> pulses{};
  size_t firings = 0;
  double crank = 0;  // degrees within the cycle

  const size_t warm = static_cast<size_t>(warmup * rate);
  std::vector<float> out;
  out.reserve(samples);
  for (size_t n = 0; n < warm + samples; ++n) {
    // Time stands at 0 during the warm-up, so the filters and pipe fill at the opening state
    // before output is kept.
    const double t = n < warm ? 0.0 : static_cast<double>(n - warm) * dt;
    float rpmF = 0, loadF = 0;
    profile(t, rpmF, loadF);
    const double rpm = std::max(100.0f, rpmF);
    const double load = std::clamp(loadF, 0.0f, 1.0f);
    const double rpmN = std::clamp(rpm / ec.redline, 0.0, 1.2);

    // Crank advance and firings crossed during this sample.
    const double step = 360.0 * rpm / 60.0 * dt;
    const double before = crank;
    double after = crank + step;
    const double interval = cycle / static_cast<double>(ec.firing.size()) / (360.0 * rpm / 60.0);  // s
    for (float a : ec.firing) {
      // The span excludes its start and includes its end, so a firing on a sample boundary counts
      // once. The second half handles the wrap: going from 719.9 to 720.05 fires angle 0 as 720.
      const bool crossed = (before < a && after >= a) || (after >= cycle && a + cycle > before && a + cycle <= after);
      if (!crossed) continue;
      const double sc = scatter[firings % scatter.size()];
      ++firings;
      double amp = (0.28 + 0.72 * std::pow(load, 0.8)) * (1.0 + ec.jitter * (1.0 - 0.7 * load) * sc);
      double noise = ec.noise * (0.5 + 0.5 * load);
      // The chance fades to nothing at load 0.15: a popChance of 0.05 at load 0.06 gives 0.03.
      if (load < 0.15 && ec.popChance > 0 && chance(rng) < ec.popChance * (1.0 - load / 0.15)) {
        amp = 1.3;  // unburnt mixture lighting in the pipe
        noise = 0.9;
      }
      for (auto& p : pulses) {
        if (p.live) continue;
        // The cap keeps evenly spaced pulses apart. Four firings per 720 degrees at 14000 rpm are
        // 2.14 ms apart, so none is wider than 0.96 ms.
        p = Pulse{0.0, std::min(ec.pulseMs * 1e-3 * (1.0 - 0.35 * rpmN), 0.45 * interval), amp, noise, true};
        break;
      }
    }
    // The remainder is kept rather than reset to 0, so the firing timing does not drift.
    crank = std::fmod(after, cycle);

    // Combustion excitation: a smooth pressure pulse with a burst of noise on its front.
    double e = 0;
    for (auto& p : pulses) {
      if (!p.live) continue;
      const double u = p.age / p.width;
      // A slot stays live for at least 6 ms, so the noise tail can die away after a narrow pulse
      // has ended.
      if (u >= 1.0 && p.age > 0.006) {
        p.live = false;
        continue;
      }
      if (u < 1.0) {
        const double s = std::sin(kPi * u);
        e += p.amp * s * s * (u < 0.3 ? 1.0 : 1.0 - 0.5 * (u - 0.3));
      }
      e += p.amp * p.noise * uni(rng) * std::exp(-p.age / 0.0015);
      p.age += dt;
    }

    // Exhaust pipe: a comb whose feedback is low-passed (the pipe's losses).
    const double back = pipe[pipePos];
    // The slot read above was written pipeLen samples ago, so the read must come before y
    // overwrites it.
    pipeLp += 0.45 * (back - pipeLp);
    const double y = e + ec.pipeFeedback * pipeLp;
    pipe[pipePos] = y;
    pipePos = (pipePos + 1) % pipeLen;

    double v = 0.7 * y;
    for (size_t i = 0; i < body.size(); ++i) v += ec.body[i].gain * body[i].Run(y);

    // Tone: brighter with load and rpm.
    const double fc = ec.toneHz * (0.5 + 0.5 * load) * (0.6 + 0.4 * std::min(1.0, rpmN));
    const double k = 1.0 - std::exp(-2 * kPi * fc * dt);
    tone1 += k * (v - tone1);
    tone2 += k * (tone1 - tone2);
    double s = tone2;

    // Valve train: bright ticking that follows the crank.
    const double mechEnv = 0.5 + 0.5 * std::cos(crank * kPi / 90.0);
    // The envelope peaks every 180 degrees, which divides both cycle lengths, so it has no jump at
    // the wrap.
    s += ec.mech * (0.02 + 0.05 * rpmN) * mechEnv * mechBand.Run(uni(rng));

    // The division maps an input of 1 back to 1 whatever the drive, which must not be 0.
    s = std::tanh(ec.drive * s) / std::tanh(ec.drive);
    // DC blocker (pressure pulses are one-sided).
    const double hp = s - dcIn + 0.995 * dcOut;
    dcIn = s;
    dcOut = hp;
    if (n >= warm) out.push_back(static_cast<float>(hp));
  }
  return out;
}

}  // namespace synth
