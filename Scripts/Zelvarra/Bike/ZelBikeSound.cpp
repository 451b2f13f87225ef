/*
 * Blends a bike's engine sound out of looping sources by changing volume, pitch and play position
 * each frame. OnStart finds the controller, creates the sources and sets them playing, and
 * OnUpdate hands the frame time to Mix. Mix reads the controller, moves the gates and transition
 * clocks kept between frames, and turns them into volumes; while the rider revs it returns early,
 * so those clocks stand still until the revving ends.
 */
#include "Scripts/Zelvarra/Bike/ZelBikeSound.h"

#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"

namespace Zelvarra {

namespace {

float Length(const zel::AudioClip* c) { return c ? c->length() : 0.0f; }

// Progress through a transition; a missing or empty clip counts as not started, so a broken
// template stays silent in that group instead of dividing by zero.
float Progress(float t, float length) { return length > 0.0f ? zel::Clamp01(t / length) : 0.0f; }

}  // namespace

zel::AudioSource* ZelBikeSound::AddSource(zel::AudioClip* clip) {
  auto* s = node()->AddComponent<zel::AudioSource>();
  s->playOnAwake = false;
  s->loop = true;
  s->spatialBlend = 1.0f;
  s->minDistance = 5.0f;
  s->clip = clip;
  return s;
}

void ZelBikeSound::OnStart() {
  moto = node()->GetComponent<ZelController>();
  if (!moto) zel::Log::Error("ZelBikeSound sem ZelController em " + node()->Path());
  if (!idle || !low || !high || !revving || !off || !rpmup)
    zel::Log::Warning("ZelBikeSound com sons faltando em " + node()->Path());

  as_rev = AddSource(revving);
  as_rpmup = AddSource(rpmup);
  as_low = AddSource(low);
  as_high = AddSource(high);
  as_idle = AddSource(idle);
  as_Off = AddSource(off);

  as_rpmup->volume = 0.0f;
  as_high->volume = 0.0f;
  as_low->volume = 0.0f;
  as_Off->volume = 0.0f;
  as_rev->volume = 0.0f;

  as_rpmup->Play();
  as_low->Play();
  as_high->Play();
  as_idle->Play();
  as_Off->Play();
  as_rev->Play();
}

void ZelBikeSound::OnUpdate() { Mix(time().deltaTime); }

void ZelBikeSound::Mix(float dt) {
  // OnStart creates as_rev together with the other sources, so this one test also covers a call to
  // Mix before they exist.
  if (!moto || !as_rev) return;
  using zel::Clamp01;

  // Rev mode: the revving loop takes over, everything else holds its state.
  if (moto->in_revving > 0.5f) {
    loopstorevving = Clamp01(loopstorevving + 4.0f * dt);
    as_rev->volume = loopstorevving;
    const float rest = 1.0f - loopstorevving;
    as_rpmup->volume = rest;
    as_low->volume = rest;
    as_high->volume = rest;
    as_idle->volume = rest;
    as_Off->volume = rest;
    return;
  }
  loopstorevving = Clamp01(loopstorevving - 4.0f * dt);
  as_rev->volume = loopstorevving;
  // Held at the start outside rev mode, so the next rev begins with the clip's first moment.
  as_rev->SetTime(0.0f);

  rpm = moto->rpmN;
  // Full at standstill and gone from 5 km/h up; 2 km/h gives 0.6.
  idleVol = zel::InverseLerp(5.0f, 0.0f, moto->bikeSpeed);

  const float offLen = Length(off);
  const float upLen = Length(rpmup);
  if (moto->in_acceleration > 0.05f) {
    highVol = Clamp01(highVol + 16.0f * dt);
    lowVol = Clamp01(lowVol - 16.0f * dt);
    // Refilled while the throttle is open, so closing it starts the transition at progress 1. With
    // a 2 s clip and a rate of 1, half a second later progress is 0.75: with linear fades off
    // weighs 0.75 and low 0.25.
    offtolow = offLen;
    rpmupToHigh = zel::Clamp(rpmupToHigh + dt * rpmhightransitiontime, 0.0f, upLen);
    as_Off->SetTime(0.0f);
  } else {
    as_rpmup->SetTime(0.0f);
    highVol = Clamp01(highVol - 16.0f * dt);
    lowVol = Clamp01(lowVol + 16.0f * dt);
    offtolow = zel::Clamp(offtolow - dt * offtolowtransitiontime, 0.0f, offLen);
    rpmupToHigh = 0.0f;
  }

  const float u = Progress(rpmupToHigh, upLen);
  // Halfway through this range, at rpm 0.775, k is 0.5, which gives gain 0.6 and pitch 0.9.
  const float k = zel::InverseLerp(0.6f, 0.95f, rpm);
  const float g = zel::Lerp(0.2f, 1.0f, k);
  const float p = zel::Lerp(0.8f, 1.0f, k);

  as_high->volume = highVol * g * fadeIN.Evaluate(u);
  as_high->pitch = p;
  as_rpmup->volume = g * highVol * fadeOUT.Evaluate(u) * rpmupVolumeMultiplier;
  as_rpmup->pitch = p;

  const float w = Progress(offtolow, offLen);
  as_low->volume = lowVolumeMultiplier * lowVol * fadeOUT.Evaluate(w) * (1.0f - idleVol);
  as_low->pitch = zel::Lerp(low_pitch_down, low_pitch_up, rpm);
  as_idle->volume = idleVolumeMultiplier * idleVol;
  as_Off->volume = offVolumeMultiplier * lowVol * fadeIN.Evaluate(w) * (1.0f - idleVol);
  as_Off->pitch = zel::Lerp(1.0f, 1.2f, rpm);
}

}  // namespace Zelvarra
