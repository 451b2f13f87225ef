#pragma once
// The one headless frame loop: the ride, a scene on its own, the ride tool and the screenshot's
// run-up all advance the engine through it, so they stop the same way (end of time, a signal, a
// failure found while riding).
#include <functional>

namespace zel {
class Engine;
}

namespace zelapp {

/// The game's frame when nothing paces it: 60 per second.
inline constexpr float kHeadlessFrame = 1.0f / 60.0f;

/// Runs frames of `dt` for `seconds` of game time, rounded to whole frames, calling `afterFrame`
/// (may be empty) after each; a stop request (RunStop) ends it after the frame. `paced`: no
/// faster than the wall clock (a networked ride plays with machines that are). Returns the exit
/// status: 0, or the stop's.
int RunHeadless(zel::Engine& engine, float seconds, float dt, const std::function<void()>& afterFrame = {},
                bool paced = false);
/// Frames of `dt` in `seconds`, rounded.
long FramesIn(float seconds, float dt);
/// An afterFrame that calls `fn` each time the game time passes a whole second.
std::function<void()> EverySecond(zel::Engine& engine, std::function<void()> fn);

}  // namespace zelapp
