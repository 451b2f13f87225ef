#pragma once
/// A sound on a node: plays a clip, flat (2D) or positional (3D), following its node. The fields
/// are plain and may be written at any time; the audio system applies them every frame (and
/// Play applies them at once). OpenAL has no partial 2D/3D blend, so a source drives two voices
/// on the same clip in step, a positional one at volume·spatialBlend and a flat one at
/// volume·(1 − spatialBlend).
/// A voice too quiet to hear (volume 0, a flat voice of a positional source, far away) is held
/// paused so the mixer skips it; with both held the source keeps its play position on a clock of
/// its own. What the source reports (playing, paused, play position) does not change. When more
/// voices would be heard than the audio system mixes (maxVoices), the quietest are held too.
#include "platform/audio/AudioClip.h"
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"

namespace zel {

class AudioSystem;

class AudioSource : public Component {
 public:
  ~AudioSource() override;

  /// The clip to play; changing it while playing stops the source (Play starts the new one).
  AudioClip* clip = nullptr;
  /// Start again from the beginning at the end of the clip.
  bool loop = false;
  /// Gain, 0..1.
  float volume = 1.0f;
  /// Playback speed and pitch factor, 0.01..8 (2 = an octave up and twice as fast).
  float pitch = 1.0f;
  /// 0 = flat (no position, no roll-off), 1 = fully positional, 0..1.
  float spatialBlend = 0.0f;
  /// World units within which the positional voice is at full volume; beyond it the gain falls
  /// as minDistance / distance (inverse distance, clamped), > 0.
  float minDistance = 1.0f;
  /// World units beyond which the gain stops falling, ≥ minDistance.
  float maxDistance = 500.0f;
  /// Start playing when the source becomes live (if it has a clip).
  bool playOnAwake = true;
  ZEL_FIELDS(clip, loop, volume, pitch, spatialBlend, minDistance, maxDistance, playOnAwake)

  /// Starts playback from the play position set while stopped (0 by default); resumes when
  /// paused; restarts from 0 when already playing.
  void Play();
  /// Stops playback and rewinds the play position to 0.
  void Stop();
  /// Holds playback at the current position (Play resumes).
  void Pause();
  /// True while the clip plays (false when paused, stopped or finished).
  bool IsPlaying() const;
  /// True while paused.
  bool IsPaused() const;
  /// Play position in seconds of the clip, 0..clip length.
  float GetTime() const;
  /// Moves the play position (seconds, clamped to the clip); while stopped, it is where the next
  /// Play starts.
  void SetTime(float seconds);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// Applies the fields and the node's position to the voices (Measure, then Apply).
  void Sync();
  /// Works out each voice's gain at the ears from the fields and the node's position; with
  /// `playingOnly`, a voice the device is not playing counts as silent (the audio system calls
  /// it on every source before it chooses which voices are heard).
  void Measure(bool playingOnly);
  /// Applies the fields and the node's position to the voices, with the gains of the last
  /// Measure, holding the voices not admitted.
  void Apply();
  /// Lets voice 0 or 1 be heard (or not) at the next Apply (the audio system's choice).
  void Admit(int voice, bool heard) { admitted_[voice] = heard; }
  /// What voice 0 (positional) or 1 (flat) weighs when the loudest voices are chosen: its gain
  /// at the ears, favoured while it is heard; 0 for a silent voice.
  float Loudness(int voice) const;
  /// The voice's gain at the ears from the last measure (no preference for a voice being heard).
  float EarGain(int voice) const { return ear_[voice]; }
  /// Forgets the voices without touching the device (the audio system is going away).
  void Detach();
  /// Moves the clock of a source whose voices are both held by `seconds` of mixed time (the
  /// audio system calls it after each mix).
  void Advance(float seconds);
  /// True while both voices are held and the source plays on its own clock.
  bool Silent() const { return held_[0] && held_[1]; }

 private:
  bool EnsureVoices();
  bool BindClip();
  void ReleaseVoices();
  int State() const;
  void Hold(int voice);
  void Unhold(int voice);
  void UnholdAll();
  float VoiceTime(int voice) const;
  AudioSystem* system_ = nullptr;
  unsigned voices_[2] = {0, 0};  // positional, flat
  const AudioClip* bound_ = nullptr;
  float pendingTime_ = 0.0f;
  bool held_[2] = {false, false};
  float clock_ = 0.0f;  // play position while both voices are held
  float clockPitch_ = 1.0f;
  float ear_[2] = {0.0f, 0.0f};  // each voice's gain at the ears, from the last Measure
  bool admitted_[2] = {false, false};
  // What the voices were last given: each OpenAL call takes the context's lock, so a frame
  // hands over only what changed.
  struct Applied {
    float gain = -1, flatGain = -1, pitch = -1, minDistance = -1, maxDistance = -1;
    int loop = -1;
    float x = 0, y = 0, z = 0;
    bool placed = false;
  } applied_;
};

}  // namespace zel
