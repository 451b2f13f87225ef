#pragma once
// The rider of runs without a player, shared by the game's headless ride and the ride tool:
// the autopilot, a crash on purpose from a given time, the tricks pressed in a wheelie, and a
// course of points to ride through.
#include <array>
#include <string>
#include <vector>

#include "Scripts/Zelvarra/Bike/BikeAutopilot.h"
#include "Scripts/Zelvarra/Player/AnimState.h"
#include "platform/core/Math.h"
#include "platform/core/Result.h"

namespace Zelvarra {
class InputData;
class ZelController;
class ZelPlayer;
}  // namespace Zelvarra

namespace zelapp {

/// What the command line asks of the autopilot besides its mode.
struct PilotOptions {
  /// Game time (s) from which the bike is looped over backwards; negative: never.
  float crashAt = -1.0f;
  /// "SECONDS" (the trick the rider takes at the pitch it finds), "SECONDS:A" or "SECONDS:B".
  std::vector<std::string> tricks;
  /// "X,Z X,Z ...": points (m) the bike is steered through in turn; empty: straight ahead.
  std::string route;
  /// Index of the point the course goes back to after its last one; negative: on past the last.
  int loopFrom = -1;
  /// Wheelie autopilot: game time (s) before which the front is not lifted; negative: at once.
  float liftAt = -1.0f;
  /// Wheelie autopilot: the speed the front is lifted at, and the pace until then, km/h; 0: its own.
  float liftKmh = 0.0f;
};

class RidePilot {
 public:
  /// A trick to do in a wheelie.
  struct Trick {
    float at = 0.0f;
    /// 'A' (standing), 'B' (seated, steep) or 0: whichever the rider takes at the pitch it finds.
    char kind = 0;
  };
  /// One trick of `--trick-at`.
  static zel::Result<Trick> ParseTrick(const std::string& text);
  /// The points of `--route`.
  static zel::Result<std::vector<zel::Vec3>> ParseRoute(const std::string& text);

  bool usePilot = false;
  Zelvarra::BikeAutopilot pilot;
  /// Game time (s) from which the bike is looped over backwards; negative: never. One crash.
  float crashAt = -1.0f;
  /// Tricks in the order they are done.
  std::vector<Trick> tricks;
  /// Course points (y unused) and the index the course loops back to.
  std::vector<zel::Vec3> route;
  int loopFrom = -1;
  float liftAt = -1.0f;
  /// Print the trick's press and the rider's states after it.
  bool report = false;

  /// Applies the command line's plan; an error names the option.
  zel::Result<bool> Configure(const PilotOptions& o);
  /// Writes this frame's input (nothing while the bike lies crashed).
  void Drive(const Zelvarra::ZelController& bike, const Zelvarra::ZelPlayer* rider, Zelvarra::InputData& in, float now,
             float dt);

 private:
  void DoTricks(const Zelvarra::ZelController& bike, const Zelvarra::ZelPlayer* rider, Zelvarra::InputData& in, float now);
  void Steer(const Zelvarra::ZelController& bike, Zelvarra::InputData& in);
  /// Takes the nose up to `pitch` for a trick (the wheelie autopilot's hold, or the band of the
  /// rider at the keys; `steep`: past the balance point, no brake for speed), and back again.
  void RaiseNose(float pitch, bool steep);
  void LowerNose();
  /// After a trick: the rest of what was raised goes back once the nose is low again.
  void Settle(const Zelvarra::ZelController& bike);

  size_t nextTrick_ = 0;
  size_t nextPoint_ = 0;
  float trickSince_ = -1.0f;
  float lastTrickPress_ = -1.0f;
  bool raised_ = false;
  bool settling_ = false;
  /// What a raised nose replaced: the hold, then the rider's band, brake and speed limit, and
  /// the wheelie's pace.
  std::array<float, 6> saved_{};
  bool trickPressed_ = false;
  Zelvarra::AnimState lastState_ = Zelvarra::AnimState::Idle;
};

}  // namespace zelapp
