#pragma once
/// The audio system: owns the sound device and moves the listener and every source to their
/// nodes at the end of each frame. Without a sound card, and always headless, it runs on
/// OpenAL's loopback device and mixes in step with the engine clock, discarding the mix (or
/// keeping it, for tests, when captureMix is set).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"

namespace zel {

class Engine;
class AudioSource;
class AudioListener;
namespace openal {
class AlContext;
}

class AudioSystem : public EngineSystem {
 public:
  /// Output rate of the loopback device, Hz.
  static constexpr int kLoopbackRate = 48000;

  explicit AudioSystem(Engine& engine);
  ~AudioSystem() override;
  int Order() const override { return 100; }
  void EndFrame(Engine& engine) override;

  /// Gain applied to everything heard, 0..1.
  void SetMasterVolume(float volume);
  /// Current master gain, 0..1.
  float MasterVolume() const { return master_; }

  /// True when a device (sound card or loopback) is open.
  bool available() const { return ctx_ != nullptr; }
  /// True on the loopback device (no sound card, headless, tests).
  bool IsLoopback() const;
  /// Output rate, Hz.
  int SampleRate() const;
  /// Loopback only: applies every source and the listener, then mixes `frames` stereo frames
  /// now and returns them interleaved (L R L R ..., -1..1). Empty on a sound card.
  std::vector<float> RenderMix(int frames);
  /// When true, the per-frame loopback mix is appended to `captured` instead of discarded.
  bool captureMix = false;
  /// The mix of the frames run while captureMix was on, interleaved stereo.
  std::vector<float> captured;

  /// At most this many voices are mixed at once, the loudest at the ears; the others are held
  /// as if out of earshot (a source drives two voices, a bike's engine sound two or three heard
  /// ones). 0: no limit.
  int maxVoices = 32;
  /// A voice this far under the loudest one at the ears (40 dB) is masked by it: held, not mixed.
  static constexpr float kMasked = 0.01f;
  /// The quietest loudness (AudioSource::Loudness) heard this frame: the loudest voice's masking
  /// level, or while more than maxVoices want to be heard the quietest of those heard, whichever
  /// is higher. A source played between frames is heard at once if it is at least as loud.
  float VoiceFloor() const { return floor_; }

  /// The listener the system follows (null: ears at the origin).
  AudioListener* listener() const { return listeners_.empty() ? nullptr : listeners_.back(); }

  // Engine-internal.
  /// Where the listener was at the last hand-over to the device.
  const Vec3& ears() const { return ears_; }
  const std::shared_ptr<openal::AlContext>& context() const { return ctx_; }
  void Add(AudioSource* s);
  void Remove(AudioSource* s);
  void Add(AudioListener* l);
  void Remove(AudioListener* l);

 private:
  void SyncAll();
  void Mix(int frames, std::vector<float>* into);
  void Advance(float seconds);
  Engine& engine_;
  std::shared_ptr<openal::AlContext> ctx_;
  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;
  std::vector<float> scratch_;
  struct Voice {
    float loudness;
    uint32_t index;  // source index * 2 + voice
  };
  std::vector<Voice> voices_;
  float floor_ = 0.0f;
  double owed_ = 0;  // sample frames of engine time not mixed yet
  float master_ = 1.0f;
  Vec3 ears_{0.0f};
};

}  // namespace zel
