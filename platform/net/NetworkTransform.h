#pragma once
/// Reproduces the owner's pose of `target` on every other copy, on the unreliable channel.
/// The owner sends its pose `sendRate` times a second, stamped with its own clock; the other
/// copies play the received poses back `interpolationDelay` seconds late, interpolating
/// between the two around the play time, so a lost or late pose costs nothing; past the newest
/// pose they extrapolate for at most `extrapolationLimit` seconds, then hold.
#include <deque>

#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/net/NetworkBehaviour.h"

namespace zel {

class NetworkTransform : public NetworkBehaviour {
 public:
  /// The node whose world pose is carried (null: this behaviour's own node).
  Node* target = nullptr;
  /// Poses the owner sends per second, Hz.
  float sendRate = 30.0f;
  /// How far behind the newest pose the copies play, s (a few send intervals).
  float interpolationDelay = 0.1f;
  /// Longest extrapolation past the newest pose, s.
  float extrapolationLimit = 0.25f;
  ZEL_FIELDS(target, sendRate, interpolationDelay, extrapolationLimit)

  void SetTarget(Node* n) { target = n; buffer_.clear(); }
  Node* Target() const { return target ? target : node(); }

  void OnUpdate() override;
  void OnLateUpdate() override;
  bool ReadUnreliable(WireReader& r) override;
  /// Poses waiting to be played.
  size_t Buffered() const { return buffer_.size(); }

 private:
  struct Snapshot {
    double time;
    Vec3 position;
    Quat rotation;
  };
  bool Owns() const;
  std::deque<Snapshot> buffer_;
  double offset_ = 0;  // sender's clock minus ours, smoothed
  bool haveOffset_ = false;
  double lastSend_ = -1e9;
};

}  // namespace zel
