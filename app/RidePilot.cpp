#include "app/RidePilot.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "Scripts/InputHUB/InputData.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"
#include "platform/core/Node.h"
#include "platform/physics/RigidBody.h"

namespace zelapp {

namespace {

using Zelvarra::AnimState;

// A point of the course counts as passed this close (m).
constexpr float kPointReach = 4.0f;
// Trick B is entered above 60 degrees of a seated wheelie: the nose is taken up to this.
constexpr float kTrickBPitch = 65.0f;
// How long (s) a trick is held before the pilot lets it go.
constexpr float kTrickAHold = 2.0f;
constexpr float kTrickBHold = 1.5f;
// The same press again every quarter second until the rider takes it.
constexpr float kPressEvery = 0.25f;

bool Finite(const std::string& s, float& v) {
  char* end = nullptr;
  v = std::strtof(s.c_str(), &end);
  return !s.empty() && end && *end == '\0' && std::isfinite(v);
}

}  // namespace

zel::Result<RidePilot::Trick> RidePilot::ParseTrick(const std::string& text) {
  Trick t;
  std::string time = text;
  if (const size_t colon = text.find(':'); colon != std::string::npos) {
    const std::string kind = text.substr(colon + 1);
    if (kind != "A" && kind != "B") return zel::Error{"trick '" + kind + "' is neither A nor B"};
    t.kind = kind[0];
    time = text.substr(0, colon);
  }
  if (!Finite(time, t.at) || t.at < 0 || t.at > 86400) return zel::Error{"not a time 0..86400 s: " + time};
  return t;
}

zel::Result<std::vector<zel::Vec3>> RidePilot::ParseRoute(const std::string& text) {
  std::vector<zel::Vec3> points;
  std::stringstream ss(text);
  for (std::string cell; ss >> cell;) {
    const size_t comma = cell.find(',');
    float x = 0, z = 0;
    if (comma == std::string::npos || !Finite(cell.substr(0, comma), x) || !Finite(cell.substr(comma + 1), z) ||
        std::fabs(x) > 1e5f || std::fabs(z) > 1e5f)
      return zel::Error{"not a point X,Z (m): '" + cell + "'"};
    points.push_back({x, 0.0f, z});
  }
  return points;
}

zel::Result<bool> RidePilot::Configure(const PilotOptions& o) {
  crashAt = o.crashAt;
  tricks.clear();
  for (const std::string& s : o.tricks) {
    auto t = ParseTrick(s);
    if (!t) return zel::Error{"--trick-at: " + t.error()};
    tricks.push_back(t.value());
  }
  auto r = ParseRoute(o.route);
  if (!r) return zel::Error{"--route: " + r.error()};
  route = r.value();
  if (o.loopFrom >= 0 && static_cast<size_t>(o.loopFrom) >= route.size())
    return zel::Error{"--loop-from: no point " + std::to_string(o.loopFrom) + " in the route"};
  loopFrom = o.loopFrom;
  liftAt = o.liftAt;
  if (o.liftKmh > 0) pilot.liftKmh = o.liftKmh;
  if (!route.empty()) pilot.maxSteer = 1.0f;
  return true;
}

void RidePilot::Steer(const Zelvarra::ZelController& bike, Zelvarra::InputData& in) {
  pilot.yawRateAim = 0.0f;
  if (route.empty() || nextPoint_ >= route.size()) return;
  const zel::Vec3 at = bike.node()->Position();
  zel::Vec3 to = route[nextPoint_] - zel::Vec3(at.x, 0.0f, at.z);
  if (std::hypot(to.x, to.z) < kPointReach) {
    ++nextPoint_;
    if (nextPoint_ >= route.size() && loopFrom >= 0) nextPoint_ = static_cast<size_t>(loopFrom);
    if (nextPoint_ >= route.size()) return;
    to = route[nextPoint_] - zel::Vec3(at.x, 0.0f, at.z);
  }
  const float yaw = zel::SignedAngle(zel::kForward, zel::Heading(bike.node()->Right()), zel::kUp);
  const float want = std::atan2(to.x, to.z) * 57.29578f;
  const float err = zel::DeltaAngle(yaw, want);
  // On one wheel the bar turns the frame at a rate; on two it leans the bike into a turn.
  pilot.yawRateAim = zel::Clamp(err / 57.29578f, -0.5f, 0.5f);
  if (!bike.onWheelie) in.steering = zel::Clamp(err / 25.0f, -1.0f, 1.0f);
}

void RidePilot::Drive(const Zelvarra::ZelController& bike, const Zelvarra::ZelPlayer* rider, Zelvarra::InputData& in,
                      float now, float dt) {
  if (bike.crashed) crashAt = -1.0f;  // one crash on purpose
  if (usePilot && !bike.crashed) {
    if (crashAt >= 0 && now >= crashAt) {
      // Full power with the front up and no brake: the bike goes over backwards.
      in.throttle = 1.0f;
      in.wheelie = true;
      in.steering = 0.0f;
      in.revving = 0.0f;
    } else if (liftAt >= 0 && now < liftAt && pilot.mode == Zelvarra::BikeAutopilot::Mode::Wheelie) {
      // Until the lift the wheelie autopilot rides at its wheelie pace on both wheels.
      Zelvarra::BikeAutopilot cruise = Zelvarra::BikeAutopilot::Cruise(pilot.liftKmh);
      cruise.Drive(bike, in, dt);
      Steer(bike, in);
    } else {
      Steer(bike, in);
      const float steerOnTwo = in.steering;
      pilot.Drive(bike, in, dt);
      if (!route.empty() && !bike.onWheelie) in.steering = steerOnTwo;
    }
    DoTricks(bike, rider, in, now);
  }
  if (rider && report) {
    if (trickPressed_ && rider->state != lastState_)
      std::printf("rider state at t=%.2fs: %s\n", now, std::string(Zelvarra::AnimStateName(rider->state)).c_str());
    lastState_ = rider->state;
  }
}

void RidePilot::DoTricks(const Zelvarra::ZelController& bike, const Zelvarra::ZelPlayer* rider,
                         Zelvarra::InputData& in, float now) {
  if (!rider || nextTrick_ >= tricks.size() || now < tricks[nextTrick_].at) return;
  const Trick& k = tricks[nextTrick_];
  const AnimState s = rider->state;
  auto press = [&] {
    if (in.doTrick || now - lastTrickPress_ < kPressEvery) return;
    in.doTrick = true;
    lastTrickPress_ = now;
    if (report && !trickPressed_) std::printf("trick pressed from t=%.2fs: pitch=%.1f\n", now, bike.wheelieAngle);
    trickPressed_ = true;
  };
  auto done = [&] {
    if (baseHold_ >= 0) pilot.holdPitch = baseHold_;
    baseHold_ = -1.0f;
    trickSince_ = -1.0f;
    ++nextTrick_;
  };
  const bool standing = rider->targetSitStanding > 0.5f;
  if (k.kind == 0) {
    // Pressed as the trick button is: the rider decides what a press does at the bike's pitch.
    if (s == AnimState::TrickA || s == AnimState::TrickB) done();
    else if (bike.onWheelie) press();
  } else if (k.kind == 'A') {
    // Stand up in the wheelie, press, hold it a moment, press again to leave it, sit down.
    if (s == AnimState::TrickA) {
      if (trickSince_ < 0) trickSince_ = now;
      if (now - trickSince_ > kTrickAHold) press();
    } else if (trickSince_ >= 0) {
      if (standing) in.changeRidingPosition = true;
      done();
    } else if (bike.onWheelie) {
      if (!standing) in.changeRidingPosition = true;
      else if (s == AnimState::wheelieStanding && bike.wheelieAngle > 22.0f) press();
    }
  } else {
    // Seated, the nose up past 60, press; after a moment the nose goes back to the held pitch
    // and the rider leaves the trick on the way down.
    if (s == AnimState::TrickB) {
      if (trickSince_ < 0) trickSince_ = now;
      if (now - trickSince_ > kTrickBHold && baseHold_ >= 0) pilot.holdPitch = baseHold_;
    } else if (trickSince_ >= 0) {
      done();
    } else if (bike.onWheelie) {
      if (baseHold_ < 0) {
        baseHold_ = pilot.holdPitch;
        pilot.holdPitch = kTrickBPitch;
      }
      if (standing) in.changeRidingPosition = true;
      else if (s == AnimState::wheelie && bike.wheelieAngle > 61.0f) press();
    }
  }
}

}  // namespace zelapp
