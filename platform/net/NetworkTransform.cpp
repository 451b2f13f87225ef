#include "platform/net/NetworkTransform.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/net/NetworkManager.h"

namespace zel {
namespace {

constexpr size_t kMaxBuffered = 64;

bool Finite(float f) { return std::isfinite(f) && std::fabs(f) < 1e7f; }

}  // namespace

bool NetworkTransform::Owns() const {
  // The host's own player is owned by the host; a client's by its client.
  return isLocalPlayer();
}

void NetworkTransform::OnLateUpdate() {
  NetworkManager* m = manager();
  if (!m || !Owns()) return;
  double now = engine().time.unscaledTime;
  float rate = std::clamp(sendRate, 1.0f, 240.0f);
  if (now - lastSend_ < 1.0 / rate - 1e-6) return;
  lastSend_ = now;
  Node* t = Target();
  Vec3 p = t->Position();
  Quat q = t->Rotation();
  WireWriter w;
  w.WriteFloat(static_cast<float>(now));
  w.WriteFloat(p.x), w.WriteFloat(p.y), w.WriteFloat(p.z);
  w.WriteFloat(q.w), w.WriteFloat(q.x), w.WriteFloat(q.y), w.WriteFloat(q.z);
  m->SendUnreliable(*this, w);
}

bool NetworkTransform::ReadUnreliable(WireReader& r) {
  float f[8];
  for (float& x : f) x = r.ReadFloat();
  if (!r.Finish()) return false;
  for (float x : f)
    if (!Finite(x)) {
      r.Fail("pose value not finite");
      return false;
    }
  Quat q(f[4], f[5], f[6], f[7]);
  float len = glm::length(q);
  if (std::fabs(len - 1.0f) > 0.01f) {
    r.Fail("rotation not a unit quaternion");
    return false;
  }
  if (Owns()) return true;
  Snapshot s{f[0], Vec3(f[1], f[2], f[3]), q / len};
  double now = engine().time.unscaledTime;
  // Sequenced: an older pose than the newest is late and adds nothing.
  if (!buffer_.empty() && s.time <= buffer_.back().time) return true;
  double est = s.time - now;
  if (!haveOffset_ || std::fabs(est - offset_) > 0.5) {
    offset_ = est;
    haveOffset_ = true;
    buffer_.clear();
  } else {
    offset_ += (est - offset_) * 0.05;
  }
  buffer_.push_back(s);
  while (buffer_.size() > kMaxBuffered) buffer_.pop_front();
  return true;
}

void NetworkTransform::OnUpdate() {
  if (!manager() || Owns() || buffer_.empty()) return;
  double play = engine().time.unscaledTime + offset_ - std::clamp(interpolationDelay, 0.0f, 1.0f);
  // Drop poses no longer needed: keep one at or before the play time.
  while (buffer_.size() > 2 && buffer_[1].time <= play) buffer_.pop_front();
  Node* t = Target();
  const Snapshot& a = buffer_.front();
  if (buffer_.size() == 1 || play <= a.time) {
    t->SetPositionAndRotation(a.position, a.rotation);
    return;
  }
  const Snapshot& b = buffer_[1];
  double span = b.time - a.time;
  double k = (play - a.time) / span;
  if (play > b.time) {
    // Past the newest pose: carry on along the last motion for a little while, then hold.
    double over = std::min(play - b.time, static_cast<double>(std::max(0.0f, extrapolationLimit)));
    k = 1.0 + over / span;
  }
  Vec3 p = a.position + (b.position - a.position) * static_cast<float>(k);
  // slerp past 1 carries the last turn on.
  Quat q = glm::normalize(glm::slerp(a.rotation, b.rotation, static_cast<float>(k)));
  t->SetPositionAndRotation(p, q);
}

}  // namespace zel
