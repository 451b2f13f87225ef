#pragma once
/// A sound clip: 16-bit PCM samples in memory, loaded from WAV (PCM 8/16/24/32-bit or float)
/// or Ogg Vorbis. The audio system uploads it to the sound device on first play; the device keeps
/// its own copy, so the samples here are freed then unless the clip is `readable`.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/AssetStore.h"
#include "platform/core/Result.h"

namespace zel {

namespace openal {
class AlContext;
}

class AudioClip : public Asset {
 public:
  AudioClip() = default;
  ~AudioClip() override;

  /// Parses a WAV or Ogg Vorbis file held in memory; `name` only labels errors.
  static Result<std::unique_ptr<AudioClip>> Decode(const std::string& bytes, const std::string& name);
  /// A clip from interleaved samples (-1..1) made at run time (tests, generated sounds).
  static std::unique_ptr<AudioClip> FromSamples(const std::vector<float>& interleaved, int sampleRate, int channels);

  /// Sample frames per second, Hz.
  int sampleRate() const { return sampleRate_; }
  /// 1 (mono, can be positional) or 2 (stereo, always heard flat).
  int channels() const { return channels_; }
  /// Sample frames (one sample per channel each).
  size_t frames() const { return frames_; }
  /// Length in seconds.
  float length() const { return sampleRate_ > 0 ? static_cast<float>(frames()) / static_cast<float>(sampleRate_) : 0.0f; }
  /// Interleaved 16-bit samples (empty once released).
  const std::vector<int16_t>& samples() const { return samples_; }
  /// Keep the samples after upload (something reads them, or plays the clip on a second device).
  bool readable = false;
  /// True once the upload freed the samples of an unreadable clip.
  bool samplesReleased() const { return released_; }

  /// The clip's buffer on `ctx`, uploading it on first use (engine-internal).
  unsigned Buffer(const std::shared_ptr<openal::AlContext>& ctx) const;

 private:
  void ReleaseBuffer() const;
  // Mutable: freed by the upload, which plays const clips.
  mutable std::vector<int16_t> samples_;
  mutable bool released_ = false;
  size_t frames_ = 0;
  int sampleRate_ = 0;
  int channels_ = 0;
  mutable std::shared_ptr<openal::AlContext> ctx_;
  mutable unsigned buffer_ = 0;
};

/// The asset loader for clips (installed by RegisterAudioTypes for every engine).
Result<std::unique_ptr<AudioClip>> LoadAudioClip(Engine& engine, const std::string& path);

}  // namespace zel
