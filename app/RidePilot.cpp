#include "app/RidePilot.h"

#include <algorithm>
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
// Trick A is left below 25 degrees: the rider at the keys holds the nose this high for it.
constexpr float kTrickAPitch = 36.0f;
// How long (s) a trick is held before the pilot lets it go.
constexpr float kTrickAHold = 2.0f;
constexpr float kTrickBHold = 1.5f;
// The rider at the keys holds a raised nose in a band this wide (degrees) under the pitch, and
// brakes this far above it.
constexpr float kRaisedBand = 4.0f;
constexpr float kRaisedBrake = 5.0f;
// The rider at the keys holds his wheelie's speed between these (km/h) around the lift speed; the
// back wheel needs more than 5 km/h to drive the nose up.
constexpr float kPaceAbove = 2.0f;
constexpr float kPaceBelow = 10.0f;
constexpr float kSlowestPace = 8.0f;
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
  // The wheelie keeps a person's pace: his default, or near the lift speed asked for.
  pilot.maxKmh = o.liftKmh > 0 ? o.liftKmh + kPaceAbove : pilot.person.maxKmh;
  if (o.liftKmh > 0) {
    pilot.liftKmh = o.liftKmh;
    // The rider at the keys keeps the wheelie near the speed he lifted at.
    Zelvarra::PersonRider& p = pilot.person;
    p.liftKmh = o.liftKmh;
    p.maxKmh = o.liftKmh + kPaceAbove;
    p.minKmh = std::max(o.liftKmh - kPaceBelow, kSlowestPace);
  }
  if (!route.empty()) pilot.maxSteer = 1.0f;
  return true;
}

void RidePilot::Steer(const Zelvarra::ZelController& bike, Zelvarra::InputData& in) {
  pilot.yawRateAim = 0.0f;
  if (route.empty() || nextPoint_ >= route.size()) return;
  const zel::Vec3 at = bike.node()->Position();
  const zel::Vec3 here(at.x, 0.0f, at.z);
  auto after = [&](size_t i) {
    ++i;
    return i >= route.size() && loopFrom >= 0 ? static_cast<size_t>(loopFrom) : i;
  };
  // A point counts as passed when reached, or when the bike is nearer the one after it than the
  // point itself is: a wide line never turns back for a point it went round.
  for (size_t tries = 0; tries < route.size() && nextPoint_ < route.size(); ++tries) {
    const size_t n = after(nextPoint_);
    const bool reached = glm::distance(route[nextPoint_], here) < kPointReach;
    const bool past = n < route.size() && glm::distance(route[n], here) < glm::distance(route[n], route[nextPoint_]);
    if (!reached && !past) break;
    nextPoint_ = n;
  }
  if (nextPoint_ >= route.size()) return;
  const zel::Vec3 to = route[nextPoint_] - here;
  const float yaw = zel::SignedAngle(zel::kForward, zel::Heading(bike.node()->Right()), zel::kUp);
  const float want = std::atan2(to.x, to.z) * 57.29578f;
  pilot.person.followCourse = true;
  pilot.person.courseYaw = want;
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
    } else if (liftAt >= 0 && now < liftAt && pilot.mode != Zelvarra::BikeAutopilot::Mode::Cruise) {
      // Until the lift the wheelie riders ride at their wheelie pace on both wheels.
      const bool person = pilot.mode == Zelvarra::BikeAutopilot::Mode::Person;
      Zelvarra::BikeAutopilot cruise = Zelvarra::BikeAutopilot::Cruise(person ? pilot.person.liftKmh : pilot.liftKmh);
      cruise.Drive(bike, in, dt);
      Steer(bike, in);
    } else {
      Steer(bike, in);
      Settle(bike);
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
    LowerNose();
    trickSince_ = -1.0f;
    ++nextTrick_;
  };
  const bool standing = rider->targetSitStanding > 0.5f;
  const bool person = pilot.mode == Zelvarra::BikeAutopilot::Mode::Person;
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
      if (person) RaiseNose(kTrickAPitch, false);
      if (!standing) in.changeRidingPosition = true;
      else if (s == AnimState::wheelieStanding && bike.wheelieAngle > (person ? kTrickAPitch - 6.0f : 22.0f)) press();
    }
  } else {
    // Seated, the nose up past 60, press; after a moment the nose goes back to the held pitch
    // and the rider leaves the trick on the way down.
    if (s == AnimState::TrickB) {
      if (trickSince_ < 0) trickSince_ = now;
      if (now - trickSince_ > kTrickBHold) LowerNose();
    } else if (trickSince_ >= 0) {
      done();
    } else if (bike.onWheelie) {
      RaiseNose(kTrickBPitch, true);
      if (standing) in.changeRidingPosition = true;
      else if (s == AnimState::wheelie && bike.wheelieAngle > 61.0f) press();
    }
  }
}

void RidePilot::RaiseNose(float pitch, bool steep) {
  if (raised_) return;
  raised_ = true;
  Zelvarra::PersonRider& p = pilot.person;
  if (!settling_) saved_ = {pilot.holdPitch, p.low, p.high, p.brakeAt, p.maxKmh, pilot.maxKmh};
  settling_ = false;
  pilot.holdPitch = pitch;
  // A trick holds the nose up: the brake for the wheelie's pace would bring it down.
  pilot.maxKmh = 0.0f;
  // The rider at the keys keeps the nose in a band just under the pitch. Up past the balance
  // point he leaves the speed alone: the brake for speed would bring the nose down.
  p.low = pitch - kRaisedBand;
  p.high = pitch;
  p.brakeAt = std::max(p.brakeAt, pitch + kRaisedBrake);
  if (steep) p.maxKmh = 1e9f;
}

void RidePilot::LowerNose() {
  if (!raised_) return;
  raised_ = false;
  Zelvarra::PersonRider& p = pilot.person;
  pilot.holdPitch = saved_[0];
  p.low = saved_[1];
  p.high = saved_[2];
  // The brake stays where it was until the nose is back under the usual brake pitch: braking
  // a nose that already falls from a steep trick takes the speed the wheelie needs.
  settling_ = true;
}

void RidePilot::Settle(const Zelvarra::ZelController& bike) {
  if (!settling_ || raised_ || bike.wheelieAngle >= saved_[3]) return;
  settling_ = false;
  pilot.person.brakeAt = saved_[3];
  pilot.person.maxKmh = saved_[4];
  pilot.maxKmh = saved_[5];
}

}  // namespace zelapp
