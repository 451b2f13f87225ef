#include "Scripts/Zelvarra/Bike/ZelFX.h"

#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Math.h"
#include "platform/core/Node.h"

namespace Zelvarra {

void ZelFX::OnCreate() {
  if (!sound) {
    // A scrape source of our own: looping and positional, silent until the effect starts.
    sound = node()->AddComponent<zel::AudioSource>();
    sound->playOnAwake = false;
    sound->loop = true;
    sound->spatialBlend = 1.0f;
    sound->minDistance = 5.0f;
    sound->volume = 0.0f;
  }
  if (rabeta_particles) rabeta_particles->SetActive(false);
}

bool ZelFX::IsScraping() const { return sound && sound->clip == scraping && sound->IsPlaying(); }

void ZelFX::FXRabeta(bool playfx) {
  if (playfx) {
    if (!sound || (sound->IsPlaying() && sound->clip == scraping)) return;
    sound->clip = scraping;
    sound->volume = 0.0f;
    targetvol = 1.0f;
    sound->Play();
    // One fade at a time: a fade left over from an earlier start would double the rate.
    if (fade_) StopRoutine(fade_);
    fade_ = StartRoutine(FadeVolume());
    if (rabeta_particles) rabeta_particles->SetActive(true);
    return;
  }
  if (sound) sound->Stop();
  if (rabeta_particles) rabeta_particles->SetActive(false);
}

zel::Routine ZelFX::FadeVolume() {
  // One step per frame, so the fade takes 20 frames whatever the frame rate.
  while (sound && std::fabs(sound->volume - targetvol) > 0.001f) {
    sound->volume = zel::MoveTowards(sound->volume, targetvol, 0.05f);
    co_await zel::NextFrame();
  }
}

}  // namespace Zelvarra
