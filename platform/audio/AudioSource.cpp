#include "platform/audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/openal/AlContext.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace zel {

namespace {
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
// Gains below this reach the listener as nothing (OpenAL Soft's own silence threshold).
constexpr float kSilence = 1e-5f;
// A voice being heard counts this much louder when the loudest are chosen (about 2 dB).
constexpr float kKeep = 1.25f;
}  // namespace

float AudioSource::Loudness(int voice) const {
  if (ear_[voice] < kSilence) return 0.0f;
  return held_[voice] ? ear_[voice] : ear_[voice] * kKeep;
}

AudioSource::~AudioSource() { ReleaseVoices(); }

bool AudioSource::EnsureVoices() {
  if (voices_[0]) return true;
  if (!system_) {
    system_ = &engine().GetSystem<AudioSystem>();
    system_->Add(this);
  }
  const auto& ctx = system_->context();
  if (!ctx) return false;
  ctx->MakeCurrent();
  alGetError();
  alGenSources(2, voices_);
  if (alGetError() != AL_NO_ERROR) {
    voices_[0] = voices_[1] = 0;
    return false;
  }
  applied_ = Applied{};
  held_[0] = held_[1] = false;
  // The flat voice sits on the listener and never rolls off.
  alSourcei(voices_[1], AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(voices_[1], AL_POSITION, 0, 0, 0);
  alSourcef(voices_[1], AL_ROLLOFF_FACTOR, 0.0f);
  bound_ = nullptr;
  return true;
}

bool AudioSource::BindClip() {
  held_[0] = held_[1] = false;
  alSourceStopv(2, voices_);
  const ALuint buffer = clip ? clip->Buffer(system_->context()) : 0;
  for (ALuint v : voices_) alSourcei(v, AL_BUFFER, static_cast<ALint>(buffer));
  bound_ = clip;
  return buffer != 0;
}

void AudioSource::ReleaseVoices() {
  if (voices_[0] && system_ && system_->context()) {
    system_->context()->MakeCurrent();
    alSourceStopv(2, voices_);
    alDeleteSources(2, voices_);
  }
  voices_[0] = voices_[1] = 0;
  applied_ = Applied{};
  held_[0] = held_[1] = false;
  bound_ = nullptr;
  if (system_) system_->Remove(this);
  system_ = nullptr;
}

void AudioSource::Detach() {
  voices_[0] = voices_[1] = 0;
  applied_ = Applied{};
  held_[0] = held_[1] = false;
  bound_ = nullptr;
  system_ = nullptr;
}

int AudioSource::State() const {
  if (!voices_[0] || !system_ || !system_->context()) return AL_INITIAL;
  if (Silent()) return AL_PLAYING;
  system_->context()->MakeCurrent();
  ALint state = AL_INITIAL;
  alGetSourcei(voices_[held_[0] ? 1 : 0], AL_SOURCE_STATE, &state);
  return state;
}

float AudioSource::VoiceTime(int voice) const {
  ALfloat t = 0;
  alGetSourcef(voices_[voice], AL_SEC_OFFSET, &t);
  return t;
}

void AudioSource::Hold(int voice) {
  alSourcePause(voices_[voice]);
  held_[voice] = true;
  if (Silent()) clock_ = VoiceTime(voice);
}

void AudioSource::Unhold(int voice) {
  const ALuint v = voices_[voice];
  if (!Silent()) {
    // The other voice is the source's position; when it has run to the end, so has this one.
    ALint other = AL_INITIAL;
    alGetSourcei(voices_[1 - voice], AL_SOURCE_STATE, &other);
    if (other != AL_PLAYING) {
      alSourceStop(v);
      alSourceRewind(v);
      held_[voice] = false;
      return;
    }
  }
  const float t = Silent() ? clock_ : VoiceTime(1 - voice);
  held_[voice] = false;
  alSourcef(v, AL_SEC_OFFSET, t);
  alSourcePlay(v);
}

void AudioSource::UnholdAll() {
  for (int i = 0; i < 2; ++i)
    if (held_[i]) Unhold(i);
}

void AudioSource::Advance(float seconds) {
  if (!Silent() || !bound_) return;
  clock_ += seconds * clockPitch_;
  const float length = bound_->length();
  if (clock_ < length) return;
  if (loop && length > 0) {
    clock_ = std::fmod(clock_, length);
    return;
  }
  // Ran to the end unheard: stopped, as the voices would be.
  system_->context()->MakeCurrent();
  held_[0] = held_[1] = false;
  alSourceStopv(2, voices_);
  alSourceRewindv(2, voices_);
  pendingTime_ = 0;
}

void AudioSource::Measure(bool playingOnly) {
  ear_[0] = ear_[1] = 0.0f;
  if (!voices_[0] || !system_ || !system_->context() || !bound_) return;
  const float vol = std::clamp(Finite(volume, 0.0f), 0.0f, 1.0f);
  const float blend = std::clamp(Finite(spatialBlend, 0.0f), 0.0f, 1.0f);
  const float minD = std::max(1e-3f, Finite(minDistance, 1.0f));
  const float maxD = std::max(minD, Finite(maxDistance, minD));
  // What reaches the ears through each voice (inverse distance, clamped, as the device rolls off).
  const float master = system_->MasterVolume();
  const float d = std::clamp(glm::distance(node()->Position(), system_->ears()), minD, maxD);
  ear_[0] = vol * blend * (minD / d) * master;
  ear_[1] = vol * (1.0f - blend) * master;
  if (!playingOnly) return;
  // A held voice is playing as far as the source is concerned; any other voice competes for the
  // mixer only while the device plays it (not stopped, paused or run to its end).
  system_->context()->MakeCurrent();
  for (int i = 0; i < 2; ++i) {
    if (held_[i] || ear_[i] < kSilence) continue;
    ALint state = AL_INITIAL;
    alGetSourcei(voices_[i], AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) ear_[i] = 0.0f;
  }
}

void AudioSource::Sync() {
  Measure(false);
  // Started or changed between frames: heard if as loud as the quietest voice heard now.
  const float floor = system_ ? system_->VoiceFloor() : 0.0f;
  for (int i = 0; i < 2; ++i) admitted_[i] = Loudness(i) > 0.0f && Loudness(i) >= floor;
  Apply();
}

void AudioSource::Apply() {
  if (!voices_[0] || !system_ || !system_->context()) return;
  system_->context()->MakeCurrent();
  if (clip != bound_) {
    // A new clip stops the old one; the next Play starts it.
    BindClip();
    pendingTime_ = 0;
    Measure(false);
    admitted_[0] = admitted_[1] = false;  // stopped: heard once played again
  }
  const Vec3 pos = node()->Position();
  const float vol = std::clamp(Finite(volume, 0.0f), 0.0f, 1.0f);
  const float blend = std::clamp(Finite(spatialBlend, 0.0f), 0.0f, 1.0f);
  const float p = std::clamp(Finite(pitch, 1.0f), 0.01f, 8.0f);
  const float minD = std::max(1e-3f, Finite(minDistance, 1.0f));
  const float maxD = std::max(minD, Finite(maxDistance, minD));
  Applied& a = applied_;
  const float gain = vol * blend, flatGain = vol * (1.0f - blend);
  const bool heard[2] = {admitted_[0], admitted_[1]};
  // A voice held and still unheard is handed nothing: it gets all of it when it is heard again.
  const bool live[2] = {!held_[0] || heard[0], !held_[1] || heard[1]};
  clockPitch_ = p;
  if (live[0] && gain != a.gain) alSourcef(voices_[0], AL_GAIN, a.gain = gain);
  if (live[1] && flatGain != a.flatGain) alSourcef(voices_[1], AL_GAIN, a.flatGain = flatGain);
  if ((live[0] || live[1]) && p != a.pitch)
    for (ALuint v : voices_) alSourcef(v, AL_PITCH, a.pitch = p);
  if (static_cast<int>(loop) != a.loop)
    for (ALuint v : voices_) alSourcei(v, AL_LOOPING, (a.loop = loop) ? AL_TRUE : AL_FALSE);
  if (minD != a.minDistance) alSourcef(voices_[0], AL_REFERENCE_DISTANCE, a.minDistance = minD);
  if (maxD != a.maxDistance) alSourcef(voices_[0], AL_MAX_DISTANCE, a.maxDistance = maxD);
  const float x = pos.x, y = pos.y, z = -pos.z;  // OpenAL is right-handed
  if (live[0] && (!a.placed || x != a.x || y != a.y || z != a.z)) {
    alSource3f(voices_[0], AL_POSITION, x, y, z);
    a.x = x, a.y = y, a.z = z, a.placed = true;
  }
  for (int i = 0; i < 2; ++i) {
    if (held_[i] && heard[i]) {
      Unhold(i);
    } else if (!held_[i] && !heard[i]) {
      ALint state = AL_INITIAL;
      alGetSourcei(voices_[i], AL_SOURCE_STATE, &state);
      if (state == AL_PLAYING) Hold(i);
    }
  }
}

void AudioSource::Play() {
  if (!EnsureVoices()) return;
  system_->context()->MakeCurrent();
  if (clip != bound_) BindClip();
  if (!bound_) return;
  const int state = State();
  // Started again (or resumed) as one: a held voice is either restarted below or not playing.
  held_[0] = held_[1] = false;
  Sync();
  if (state == AL_PAUSED) {
    alSourcePlayv(2, voices_);
    return;
  }
  alSourceStopv(2, voices_);
  alSourceRewindv(2, voices_);
  const float start = state == AL_PLAYING ? 0.0f : std::clamp(pendingTime_, 0.0f, bound_->length());
  pendingTime_ = 0;
  if (start > 0) {
    // The last frame is the furthest a voice can be placed.
    const float last = static_cast<float>(bound_->frames() - 1) / static_cast<float>(bound_->sampleRate());
    for (ALuint v : voices_) alSourcef(v, AL_SEC_OFFSET, std::min(start, last));
  }
  alSourcePlayv(2, voices_);
}

void AudioSource::Stop() {
  pendingTime_ = 0;
  held_[0] = held_[1] = false;
  if (!voices_[0] || !system_ || !system_->context()) return;
  system_->context()->MakeCurrent();
  alSourceStopv(2, voices_);
  alSourceRewindv(2, voices_);
}

void AudioSource::Pause() {
  if (State() != AL_PLAYING) return;
  UnholdAll();
  alSourcePausev(2, voices_);
}

bool AudioSource::IsPlaying() const { return State() == AL_PLAYING; }
bool AudioSource::IsPaused() const { return State() == AL_PAUSED; }

float AudioSource::GetTime() const {
  const int state = State();
  if (state != AL_PLAYING && state != AL_PAUSED) return pendingTime_;
  return Silent() ? clock_ : VoiceTime(held_[0] ? 1 : 0);
}

void AudioSource::SetTime(float seconds) {
  if (!std::isfinite(seconds)) return;
  float t = std::max(0.0f, seconds);
  if (clip && clip->frames() > 0)
    t = std::min(t, static_cast<float>(clip->frames() - 1) / static_cast<float>(clip->sampleRate()));
  const int state = State();
  if ((state == AL_PLAYING || state == AL_PAUSED) && clip == bound_) {
    if (Silent()) {
      clock_ = t;
      return;
    }
    // A held voice takes the position from the other one when it is heard again.
    for (int i = 0; i < 2; ++i)
      if (!held_[i]) alSourcef(voices_[i], AL_SEC_OFFSET, t);
    return;
  }
  pendingTime_ = t;
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { ReleaseVoices(); }

}  // namespace zel
