/*
 * Implements the larger numeric helpers: damped smoothing of scalars, angles and vectors, and
 * building, measuring and splitting rotations. The smoothing functions keep no state, so the
 * caller must pass the same velocity back on each step. RotateTowards relies on QuatAngle
 * returning exactly zero for nearly equal rotations.
 */
#include "platform/core/Math.h"

namespace zel {

float SmoothDamp(float c, float g, float& v, float T, float dt, float M) {
  T = std::max(0.0001f, T);
  float omega = 2.0f / T;
  float x = omega * dt;
  // Polynomial approximation of exp(-x), the decay of a critically damped spring over dt.
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float maxChange = M * T;
  // Shortening the gap to at most M * T limits the speed; g2 is the correspondingly nearer target.
  float delta = Clamp(c - g, -maxChange, maxChange);
  float g2 = c - delta;
  float k = (v + omega * delta) * dt;
  v = (v - omega * k) * e;
  float r = g2 + (delta + k) * e;
  // Never overshoot the original target.
  if ((g - c > 0.0f) == (r > g)) {
    // With c = 0, g = 10 and r = 10.2 both tests are true, so the result snaps to g and the
    // velocity is dropped.
    r = g;
    v = 0.0f;
  }
  return r;
}

float SmoothDampAngle(float c, float g, float& v, float T, float dt, float M) {
  // From c = 350 to g = 10 the difference is 20, so the target becomes 370; the result can
  // therefore leave 0..360.
  g = c + DeltaAngle(c, g);
  return SmoothDamp(c, g, v, T, dt, M);
}

Vec3 SmoothDamp(const Vec3& c, const Vec3& g, Vec3& v, float T, float dt, float M) {
  T = std::max(0.0001f, T);
  float omega = 2.0f / T;
  float x = omega * dt;
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vec3 delta = c - g;
  float maxChange = M * T;
  float len = glm::length(delta);
  if (len > maxChange) delta = delta / len * maxChange;
  Vec3 g2 = c - delta;
  Vec3 k = (v + omega * delta) * dt;
  v = (v - omega * k) * e;
  Vec3 r = g2 + (delta + k) * e;
  // A positive dot product means r lies beyond g in the direction of travel.
  if (glm::dot(g - c, r - g) > 0.0f) {
    r = g;
    v = Vec3(0.0f);
  }
  return r;
}

static float Wrap360(float a) {
  // fmod keeps the sign of its input, so -90 stays -90 and then becomes 270.
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  return a;
}

Vec3 EulerAngles(const Quat& qIn) {
  Quat q = glm::normalize(qIn);
  // R = Ry * Rx * Rz; read pitch from the forward axis, yaw and roll around it.
  Vec3 f = q * kForward;
  Vec3 u = q * kUp;
  Vec3 r = q * kRight;
  float pitch = std::asin(Clamp(-f.y, -1.0f, 1.0f));
  float yaw, roll;
  if (std::fabs(f.y) < 0.9999f) {
    yaw = std::atan2(f.x, f.z);
    roll = std::atan2(r.y, u.y);
  } else {  // looking straight up or down: put everything into yaw
    yaw = std::atan2(-r.z, r.x);
    roll = 0.0f;
  }
  return {Wrap360(pitch * kRad2Deg), Wrap360(yaw * kRad2Deg), Wrap360(roll * kRad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = Normalise(forward);
  if (glm::length(f) == 0.0f) return Quat(1, 0, 0, 0);
  Vec3 r = glm::cross(up, f);
  // An up vector parallel to f gives a zero cross product, so another axis is substituted, one not
  // nearly parallel to f.
  if (glm::dot(r, r) < 1e-12f) r = glm::cross(std::fabs(f.y) < 0.99f ? kUp : kRight, f);
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
  Vec3 a = Normalise(from), b = Normalise(to);
  if (glm::length(a) == 0.0f || glm::length(b) == 0.0f) return Quat(1, 0, 0, 0);
  return glm::rotation(a, b);
}

float QuatAngle(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, hence the absolute value.
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  return d > 0.999999f ? 0.0f : 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDeg) {
  float angle = QuatAngle(from, to);
  if (angle == 0.0f) return to;
  // With 90 degrees to go and maxDeg 30, the fraction is 1/3.
  return glm::slerp(from, to, std::min(1.0f, maxDeg / angle));
}

Mat4 TRS(const Vec3& pos, const Quat& rot, const Vec3& scale) {
  Mat4 m = glm::mat4_cast(rot);
  // Scaling the columns applies scale before rotation, along the node's own axes.
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vec4(pos, 1.0f);
  return m;
}

}  // namespace zel
