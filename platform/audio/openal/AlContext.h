#pragma once
/// One OpenAL device with its context: the sound card when there is one, else the loopback
/// device (ALC_SOFT_loopback), which mixes only when asked to. Shared by the audio system and
/// the clips whose buffers live on it, so it closes after the last of them.
#include <memory>

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace zel::openal {

class AlContext {
 public:
  /// Opens the sound card (when `useDevice`) or, failing that, a loopback device mixing stereo
  /// float at `loopbackRate` Hz. Null when neither works.
  static std::shared_ptr<AlContext> Open(bool useDevice, int loopbackRate);
  ~AlContext();
  AlContext(const AlContext&) = delete;
  AlContext& operator=(const AlContext&) = delete;

  /// Makes this context current (several engines may live in one process).
  void MakeCurrent() const;
  /// True on the loopback device.
  bool loopback() const { return loopback_; }
  /// Output rate in Hz.
  int sampleRate() const { return rate_; }
  /// Loopback only: mixes `frames` stereo frames into `out` (2·frames floats, interleaved L R).
  void Render(float* out, int frames) const;

 private:
  AlContext() = default;
  ALCdevice_struct* device_ = nullptr;
  ALCcontext_struct* context_ = nullptr;
  bool loopback_ = false;
  int rate_ = 0;
};

}  // namespace zel::openal
