#include "platform/audio/AudioSystem.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/openal/AlContext.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace zel {

namespace {
constexpr int kChunk = 1024;  // frames mixed per loopback call
}

AudioSystem::AudioSystem(Engine& engine) : engine_(engine) {
  ctx_ = openal::AlContext::Open(!engine.headless(), kLoopbackRate);
  if (ctx_) {
    ctx_->MakeCurrent();
    alListenerf(AL_GAIN, master_);
  }
}

AudioSystem::~AudioSystem() {
  // Sources normally go with their scenes first; any left must not touch the closed device.
  for (auto* s : sources_) s->Detach();
  sources_.clear();
  listeners_.clear();
}

bool AudioSystem::IsLoopback() const { return ctx_ && ctx_->loopback(); }
int AudioSystem::SampleRate() const { return ctx_ ? ctx_->sampleRate() : 0; }

void AudioSystem::SetMasterVolume(float volume) {
  master_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : master_;
  if (!ctx_) return;
  ctx_->MakeCurrent();
  alListenerf(AL_GAIN, master_);
}

void AudioSystem::Add(AudioSource* s) {
  if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}
void AudioSystem::Remove(AudioSource* s) { std::erase(sources_, s); }
void AudioSystem::Add(AudioListener* l) {
  std::erase(listeners_, l);
  listeners_.push_back(l);
}
void AudioSystem::Remove(AudioListener* l) { std::erase(listeners_, l); }

void AudioSystem::SyncAll() {
  if (!ctx_) return;
  ctx_->MakeCurrent();
  // OpenAL is right-handed; the engine is left-handed: mirror z on everything handed over.
  Vec3 pos(0.0f), fwd(0, 0, 1), up(0, 1, 0);
  if (AudioListener* l = listener()) {
    pos = l->node()->Position();
    fwd = l->node()->Forward();
    up = l->node()->Up();
  }
  alListener3f(AL_POSITION, pos.x, pos.y, -pos.z);
  const float orient[6] = {fwd.x, fwd.y, -fwd.z, up.x, up.y, -up.z};
  alListenerfv(AL_ORIENTATION, orient);
  alListenerf(AL_GAIN, master_);
  ears_ = pos;
  // The voice limit: the loudest maxVoices voices are heard, the rest held. A voice heard
  // already weighs a little more (AudioSource::Loudness), and among equals the one listed first
  // wins, so voices of nearly or exactly the same level do not trade places from frame to frame.
  voices_.clear();
  float loudest = 0.0f;
  for (size_t i = 0; i < sources_.size(); ++i) {
    AudioSource* s = sources_[i];
    s->Measure(true);
    for (int v = 0; v < 2; ++v) {
      const float l = s->Loudness(v);
      s->Admit(v, l > 0.0f);
      if (l > 0.0f) voices_.push_back({l, static_cast<uint32_t>(i * 2 + static_cast<size_t>(v))});
      loudest = std::max(loudest, s->EarGain(v));
    }
  }
  // Masking: a voice 40 dB or more under the loudest one is not heard beside it (a far bike
  // under the rider's own engine), so it is held like one out of earshot.
  floor_ = loudest * kMasked;
  if (floor_ > 0.0f) {
    size_t kept = 0;
    for (const Voice& v : voices_) {
      if (v.loudness >= floor_)
        voices_[kept++] = v;
      else
        sources_[v.index / 2]->Admit(static_cast<int>(v.index % 2), false);
    }
    voices_.resize(kept);
  }
  if (maxVoices > 0 && voices_.size() > static_cast<size_t>(maxVoices)) {
    const auto nth = voices_.begin() + maxVoices;
    std::nth_element(voices_.begin(), nth - 1, voices_.end(), [](const Voice& a, const Voice& b) {
      return a.loudness != b.loudness ? a.loudness > b.loudness : a.index < b.index;
    });
    floor_ = (nth - 1)->loudness;
    for (auto it = nth; it != voices_.end(); ++it) sources_[it->index / 2]->Admit(static_cast<int>(it->index % 2), false);
  }
  for (auto* s : sources_) s->Apply();
}

void AudioSystem::Mix(int frames, std::vector<float>* into) {
  if (!IsLoopback()) return;
  const float seconds = static_cast<float>(frames) / static_cast<float>(ctx_->sampleRate());
  while (frames > 0) {
    const int n = std::min(frames, kChunk);
    scratch_.resize(static_cast<size_t>(n) * 2);
    ctx_->Render(scratch_.data(), n);
    if (into) into->insert(into->end(), scratch_.begin(), scratch_.end());
    frames -= n;
  }
  Advance(seconds);
}

void AudioSystem::Advance(float seconds) {
  // A source may stop (its clip ran out unheard) but never leaves the list here.
  for (auto* s : sources_)
    if (s->Silent()) s->Advance(seconds);
}

void AudioSystem::EndFrame(Engine& engine) {
  SyncAll();
  if (!IsLoopback()) {
    Advance(engine.time.unscaledDeltaTime);  // the sound card mixes on its own thread
    return;
  }
  // Mix as much as the frame's real time, so clips advance with the engine clock.
  owed_ += static_cast<double>(engine.time.unscaledDeltaTime) * ctx_->sampleRate();
  const int frames = static_cast<int>(std::floor(owed_));
  if (frames <= 0) return;
  owed_ -= frames;
  Mix(frames, captureMix ? &captured : nullptr);
}

std::vector<float> AudioSystem::RenderMix(int frames) {
  std::vector<float> out;
  if (!IsLoopback() || frames <= 0) return out;
  SyncAll();
  out.reserve(static_cast<size_t>(frames) * 2);
  Mix(frames, &out);
  return out;
}

}  // namespace zel
