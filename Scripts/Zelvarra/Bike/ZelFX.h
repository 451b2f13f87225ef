#pragma once
// The bike's tail-scrape effect: a scraping sound that fades in over 20 frames and a particle
// object at the tail, switched by the controller while the tail drags on the ground.
#include "platform/core/Behaviour.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Node.h"

namespace Zelvarra {

class ZelFX : public zel::Behaviour {
 public:
  /// The scraping sound.
  zel::AudioClip* scraping = nullptr;
  /// The source that plays it (on this node when the template names none).
  zel::AudioSource* sound = nullptr;
  /// Volume the fade routine moves toward, 0..1.
  float targetvol = 0.0f;
  /// The tail-drag particles, active only while the effect runs.
  zel::Node* rabeta_particles = nullptr;
  ZEL_FIELDS(scraping, sound, targetvol, rabeta_particles)

  void OnCreate() override;

  /// True starts the tail-scrape effect if it is not running, false stops it.
  void FXRabeta(bool playfx);
  /// The scrape sound is playing (the effect is on).
  bool IsScraping() const;

 private:
  zel::Routine FadeVolume();
  zel::RoutineId fade_ = 0;
};

}  // namespace Zelvarra
