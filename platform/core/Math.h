#pragma once
/// Vectors, rotations and the small numeric helpers every behaviour uses.
///
/// Space convention (stated once, here): world up is +y; a node's right, up and forward axes are
/// its +x, +y, +z. The frame is left-handed: right x up = forward with the usual component
/// formula of the cross product. A positive rotation about a node's right axis pitches its nose
/// down, about world up turns right, about a forward axis rolls left. In a rotation product A * B,
/// B is applied in A's local frame. Lengths in metres, angles in degrees unless a name says Rad.
/// GLM's quaternion arithmetic gives exactly these signs with these axes; the renderer is the
/// only place that must know the frame is left-handed (it uses the LH projection).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>
#include <algorithm>
#include <cmath>
#include <limits>

namespace zel {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
/// RGBA colour, each channel 0..1 (r, g, b, a are x, y, z, w). A type of its own so that JSON
/// writes it with the members "r", "g", "b", "a".
struct Color : glm::vec4 {
  using glm::vec4::vec4;
  Color() : glm::vec4(0, 0, 0, 1) {}
  Color(const glm::vec4& v) : glm::vec4(v) {}
};

inline constexpr float kDeg2Rad = 0.017453292f;
inline constexpr float kRad2Deg = 57.295776f;
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kForward{0, 0, 1};

inline float Clamp(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }
inline float Clamp01(float x) { return Clamp(x, 0.0f, 1.0f); }
/// a + (b - a) * clamp01(t).
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }
/// a + (b - a) * t without clamping.
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
/// clamp01((v - a) / (b - a)); 0 when a == b.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
/// target when |target - x| <= d, else x moved by d toward target.
inline float MoveTowards(float x, float target, float d) {
  if (std::fabs(target - x) <= d) return target;
  return x + (target > x ? d : -d);
}
inline Vec3 MoveTowards(const Vec3& x, const Vec3& target, float d) {
  Vec3 diff = target - x;
  float len = glm::length(diff);
  if (len <= d || len == 0.0f) return target;
  return x + diff / len * d;
}
/// Frame-rate dependent easing: value + (target - value) * clamp01(rate * dt).
inline float Ease(float value, float target, float rate, float dt) { return value + (target - value) * Clamp01(rate * dt); }
inline Vec3 Ease(const Vec3& value, const Vec3& target, float rate, float dt) { return value + (target - value) * Clamp01(rate * dt); }

/// v - n (v.n)/(n.n); v unchanged when n.n is below the smallest positive float.
inline Vec3 Project(const Vec3& v, const Vec3& n) {
  float nn = glm::dot(n, n);
  if (nn < std::numeric_limits<float>::min()) return v;
  return v - n * (glm::dot(v, n) / nn);
}
/// v / |v| when |v| > 0.00001, else the zero vector.
inline Vec3 Normalise(const Vec3& v) {
  float len = glm::length(v);
  return len > 0.00001f ? v / len : Vec3(0.0f);
}
/// The angle in degrees between a and b (0..180), negated when axis . (a x b) < 0.
inline float SignedAngle(const Vec3& a, const Vec3& b, const Vec3& axis) {
  float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  float angle = 0.0f;
  if (denom >= 1e-15f) angle = std::acos(Clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
  return glm::dot(axis, glm::cross(a, b)) < 0.0f ? -angle : angle;
}
/// Unsigned angle in degrees between two vectors.
inline float Angle(const Vec3& a, const Vec3& b) { return std::fabs(SignedAngle(a, b, glm::cross(a, b))); }
/// Shortest signed difference from a to b in -180..180 degrees.
inline float DeltaAngle(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

/// Rotation of `deg` degrees about `axis` (need not be unit length).
inline Quat AngleAxis(float deg, const Vec3& axis) { return glm::angleAxis(deg * kDeg2Rad, glm::normalize(axis)); }
/// Rotation from Euler angles in degrees: roll about z first, then pitch about x, then yaw about y.
inline Quat Euler(float x, float y, float z) { return AngleAxis(y, kUp) * AngleAxis(x, kRight) * AngleAxis(z, kForward); }
inline Quat Euler(const Vec3& e) { return Euler(e.x, e.y, e.z); }
/// Euler angles in degrees (each 0..360) of a rotation, inverse of Euler().
Vec3 EulerAngles(const Quat& q);
/// Rotation whose forward axis is `forward` and whose up axis lies in the plane of forward and `up`.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
/// Rotation taking direction `from` to direction `to`.
Quat FromToRotation(const Vec3& from, const Vec3& to);
/// Spherical interpolation with t clamped to 0..1.
inline Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, Clamp01(t)); }
/// Angle in degrees between two rotations.
float QuatAngle(const Quat& a, const Quat& b);
/// Rotate `from` toward `to` by at most `maxDeg` degrees.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDeg);

/// heading(node axes): normalise(normalise(project(right, up)) x up), the horizontal forward.
inline Vec3 Heading(const Vec3& rightAxis) { return Normalise(glm::cross(Normalise(Project(rightAxis, kUp)), kUp)); }

/// Damped smoothing toward `target`; `velocity` is kept by the caller between calls.
/// smoothTime in seconds (at least 0.0001), maxSpeed in units per second.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed = std::numeric_limits<float>::infinity());
/// SmoothDamp on angles in degrees, taking the shortest way round.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt,
                      float maxSpeed = std::numeric_limits<float>::infinity());
/// SmoothDamp per component, with the overshoot rule applied to the whole vector.
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed = std::numeric_limits<float>::infinity());

/// Translation-rotation-scale matrix.
Mat4 TRS(const Vec3& pos, const Quat& rot, const Vec3& scale);

}  // namespace zel
