#pragma once
/// A simple particle emitter: camera-facing quads emitted in a cone around the node's +z,
/// falling with gravity, fading and growing from start to end values. It emits while live, so
/// activating and deactivating its node switches the effect on and off; deactivation clears it.
/// Simulated each frame (headless too); drawn additively or alpha-blended.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"

namespace zel {

class Texture;

struct Particle {
  Vec3 position{0.0f};
  Vec3 velocity{0.0f};
  /// Seconds lived and total lifetime.
  float age = 0.0f;
  float lifetime = 1.0f;
};

class ParticleSystem : public Component {
 public:
  /// Particles per second.
  float emissionRate = 30.0f;
  /// Seconds.
  float lifetime = 0.8f;
  /// m/s along the emission direction.
  float startSpeed = 2.0f;
  /// Cone half angle, degrees.
  float spreadAngle = 25.0f;
  /// Quad size, metres, at birth and at death.
  float startSize = 0.08f;
  float endSize = 0.25f;
  Color startColor{1, 1, 1, 0.8f};
  Color endColor{1, 1, 1, 0.0f};
  /// Acceleration, m/s² (world space).
  Vec3 gravity{0, -2.0f, 0};
  int maxParticles = 200;
  bool additive = false;
  ZEL_FIELDS(emissionRate, lifetime, startSpeed, spreadAngle, startSize, endSize, startColor, endColor, gravity,
             maxParticles, additive)

  /// Emitting (cleared when disabled).
  bool emitting = true;
  const std::vector<Particle>& particles() const { return particles_; }
  /// Advances the simulation by dt seconds (the renderer calls it every frame).
  void Simulate(float dt);
  void Clear() { particles_.clear(); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<Particle> particles_;
  float carry_ = 0.0f;
};

}  // namespace zel
