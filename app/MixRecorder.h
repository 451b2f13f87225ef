#pragma once
// Records what the ride sounds like: each frame's loopback mix is appended to a 16-bit stereo WAV
// file, whose header is completed when the recorder closes (with the engine), so a sound can be
// checked by ear and by spectrum.
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/core/EngineSystem.h"

namespace zel {
class Engine;
}

namespace zelapp {

class MixRecorder : public zel::EngineSystem {
 public:
  explicit MixRecorder(zel::Engine& engine) : engine_(engine) {}
  ~MixRecorder() override;
  /// After the audio system has mixed the frame.
  int Order() const override { return 110; }
  void EndFrame(zel::Engine&) override;

  /// Opens `path` for writing; false (nothing recorded) when it cannot be created.
  bool Start(const std::string& path);
  /// Writes the header's sizes and closes the file; later frames are not recorded.
  void Close();
  /// Stereo frames written so far.
  uint32_t frames() const { return frames_; }

 private:
  void WriteHeader();
  void Finish();
  zel::Engine& engine_;
  std::ofstream out_;
  std::string path_;
  uint32_t frames_ = 0;
  int rate_ = 0;
  bool warned_ = false;
};

}  // namespace zelapp
