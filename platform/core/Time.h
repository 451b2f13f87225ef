#pragma once
/// The engine's clock. Inside a fixed step, deltaTime reads as fixedDeltaTime and time as the
/// fixed step's time.
namespace zel {

struct Time {
  /// Seconds since the previous frame, scaled (the fixed step inside a fixed step).
  float deltaTime = 0.0f;
  /// Seconds since the previous frame, unaffected by timeScale.
  float unscaledDeltaTime = 0.0f;
  /// Length of one fixed step in seconds. 0.02 s (50 Hz): the rate the bike's per-step factors
  /// were tuned for.
  float fixedDeltaTime = 0.02f;
  /// Game time in seconds since the engine started (scaled).
  float time = 0.0f;
  /// Real time in seconds since the engine started.
  float unscaledTime = 0.0f;
  /// Game time at the current or last fixed step.
  float fixedTime = 0.0f;
  /// Multiplier of game time (0 pauses fixed steps and timed waits).
  float timeScale = 1.0f;
  /// Upper bound of one frame's scaled time, so a stall does not run hundreds of fixed steps.
  float maximumDeltaTime = 0.3333333f;
  /// Frames started since the engine started (the first frame is 1).
  long frameCount = 0;
  /// True while fixed updates and the physics step run.
  bool inFixedStep = false;
};

}  // namespace zel
