#pragma once
// The engine voice of one bike: six looping sources that all play from the first frame, mixed
// every frame by volume, pitch and play position from the controller's engine speed, road speed,
// throttle and rev input. Nothing is started or stopped while riding.
#include "platform/core/Behaviour.h"
#include "platform/core/Curve.h"
#include "platform/core/Reflect.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

namespace Zelvarra {

class ZelController;

class ZelBikeSound : public zel::Behaviour {
 public:
  /// Idle loop, heard at standstill.
  zel::AudioClip* idle = nullptr;
  /// Steady loop with the throttle closed.
  zel::AudioClip* low = nullptr;
  /// Steady loop with the throttle open.
  zel::AudioClip* high = nullptr;
  /// Loop played while the rider revs the engine.
  zel::AudioClip* revving = nullptr;
  /// Transition heard right after the throttle closes.
  zel::AudioClip* off = nullptr;
  /// Transition heard right after the throttle opens.
  zel::AudioClip* rpmup = nullptr;
  /// Weight of the sound a transition brings in, over progress 0..1 (rises 0 to 1).
  zel::Curve fadeIN = zel::Curve::Linear(0, 0, 1, 1);
  /// Weight of the sound a transition takes out, over progress 0..1 (falls 1 to 0).
  zel::Curve fadeOUT = zel::Curve::Linear(0, 1, 1, 0);
  zel::AudioSource* as_low = nullptr;
  zel::AudioSource* as_high = nullptr;
  zel::AudioSource* as_idle = nullptr;
  zel::AudioSource* as_Off = nullptr;
  zel::AudioSource* as_rpmup = nullptr;
  zel::AudioSource* as_rev = nullptr;
  /// Copy of the controller's normalised engine speed, 0..1.
  float rpm = 0.0f;
  ZelController* moto = nullptr;
  float rpmupVolumeMultiplier = 1.0f;
  float offVolumeMultiplier = 1.0f;
  float lowVolumeMultiplier = 1.0f;
  float idleVolumeMultiplier = 1.0f;
  /// Gate of the throttle-open group (high and rev-up), 0..1.
  float highVol = 0.0f;
  /// Gate of the throttle-closed group (low and off), 0..1.
  float lowVol = 0.0f;
  /// Idle weight from road speed, 0..1.
  float idleVol = 0.0f;
  /// Seconds of the off clip left in the throttle-off transition.
  float offtolow = 0.0f;
  /// Seconds of the rev-up clip played through in the rev-up transition.
  float rpmupToHigh = 0.0f;
  /// Pitch of the low source at rpm 1 and at rpm 0.
  float low_pitch_up = 1.0f;
  float low_pitch_down = 1.0f;
  /// Clip seconds per second of the rev-up and of the throttle-off transitions.
  float rpmhightransitiontime = 2.5f;
  float offtolowtransitiontime = 1.0f;
  /// Cross-fade weight from the five running sounds to the revving loop, 0..1.
  float loopstorevving = 0.0f;

  ZEL_FIELDS(idle, low, high, revving, off, rpmup, fadeIN, fadeOUT, rpmupVolumeMultiplier, offVolumeMultiplier,
             lowVolumeMultiplier, idleVolumeMultiplier, low_pitch_up, low_pitch_down, rpmhightransitiontime,
             offtolowtransitiontime)

  void OnStart() override;
  void OnUpdate() override;

  /// One mixing step of dt seconds from the controller's current values (the frame update).
  void Mix(float dt);

 private:
  zel::AudioSource* AddSource(zel::AudioClip* clip);
};

}  // namespace Zelvarra
