/*
 * Ages and moves live particles, drops expired ones, then emits new ones at the node's position.
 * Fractions of a particle left from one step carry over to the next. Enabling restarts emission
 * and registers with RenderSystem; disabling clears the particles.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/RenderSystem.h"

namespace zel {

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  size_t kept = 0;
  for (auto& p : particles_) {
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    particles_[kept++] = p;
  }
  particles_.resize(kept);
  if (!emitting || emissionRate <= 0 || lifetime <= 0) return;
  // At 30 per second and dt 0.02 each step adds 0.6: the first emits none, the second one.
  carry_ += emissionRate * dt;
  Random& rnd = engine().random;
  Vec3 origin = node()->Position();
  Quat rot = node()->Rotation();
  while (carry_ >= 1.0f) {
    carry_ -= 1.0f;
    // The carry is still used up at the limit, so no burst follows when room appears.
    if (static_cast<int>(particles_.size()) >= maxParticles) continue;
    // A direction in the cone around +z: tilt by up to spreadAngle, then spin about z.
    float tilt = rnd.Range(0.0f, spreadAngle), spin = rnd.Range(0.0f, 360.0f);
    Vec3 dir = rot * (AngleAxis(spin, kForward) * (AngleAxis(tilt, kRight) * kForward));
    Particle p;
    p.position = origin;
    p.velocity = dir * startSpeed;
    p.lifetime = lifetime * rnd.Range(0.8f, 1.2f);
    particles_.push_back(p);
  }
}

void ParticleSystem::OnEnable() {
  emitting = true;
  carry_ = 0;
  engine().GetSystem<RenderSystem>().Add(this);
}

void ParticleSystem::OnDisable() {
  particles_.clear();
  if (auto* rs = engine().FindSystem<RenderSystem>()) rs->Remove(this);
}

}  // namespace zel
