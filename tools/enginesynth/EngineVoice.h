#pragma once
// A small physical-ish engine model: combustion pulses at the firing angles of the crank, an
// exhaust pipe (a damped comb), a few body resonances, a load-dependent tone filter and some
// valve-train noise. Driven by an rpm/load profile over time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace synth {

struct EngineClass {
  std::string name;
  /// 4 (a cycle is 720 degrees of crank) or 2 (360).
  int strokes = 4;
  /// Crank angles of the firings within one cycle, degrees.
  std::vector<float> firing;
  float idleRpm = 1200;
  float redline = 10000;
  /// Exhaust pipe round trip, ms (sets the pipe's resonant comb), and its feedback 0..1.
  float pipeMs = 2.0f;
  float pipeFeedback = 0.5f;
  /// Body resonances: centre Hz, bandwidth Hz, gain.
  struct Resonance {
    float hz, bandwidth, gain;
  };
  std::vector<Resonance> body;
  /// Width of one combustion pulse at idle, ms (narrowed at high rpm).
  float pulseMs = 3.0f;
  /// Cut-off of the tone filter at full load and redline, Hz.
  float toneHz = 3000;
  /// Combustion noise in each pulse, 0..1.
  float noise = 0.3f;
  /// Valve-train and chain noise, 0..1.
  float mech = 0.2f;
  /// Scatter of the pulse strength between firings at light load, 0..1.
  float jitter = 0.15f;
  /// Chance of an overrun pop per firing with the throttle shut.
  float popChance = 0.0f;
  /// Saturation drive of the output stage.
  float drive = 1.5f;
};

/// Engine state asked for at time t (seconds from the start of the clip): rpm and load 0..1.
using Profile = std::function<void(double t, float& rpm, float& load)>;

/// Renders `samples` samples at `rate` Hz after `warmup` seconds at the profile's t = 0 state.
/// When `firingPeriod` > 0, the random scatter of the pulses repeats every that many firings
/// (a steady loop of a whole number of cycles then repeats exactly).
std::vector<float> RenderEngine(const EngineClass& ec, const Profile& profile, size_t samples, int rate,
                                uint32_t seed, int firingPeriod, double warmup = 0.5);

}  // namespace synth
