/*
 * Streams the captured loopback mix into a WAV file as 16-bit samples. Start writes a provisional
 * header, EndFrame converts and appends samples while counting stereo frames, and Finish rewrites
 * the header from that count before closing. The audio system's captureMix flag and captured
 * buffer are shared state: EndFrame switches the capture on and drains the buffer, and Close
 * switches it off.
 */
#include "app/MixRecorder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace zelapp {

namespace {

void Put16(std::ofstream& o, uint16_t v) {
  const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
  o.write(b, 2);
}
// Least significant byte first, as WAV requires, whatever the host's byte order.
void Put32(std::ofstream& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

// The largest count of stereo 16-bit frames whose sizes still fit the header's 32-bit fields.
constexpr uint32_t kMaxFrames = (std::numeric_limits<uint32_t>::max() - 36u) / 4u;

}  // namespace

// Other systems may already be gone when the engine takes this one down: only the file is closed.
MixRecorder::~MixRecorder() { Finish(); }

bool MixRecorder::Start(const std::string& path) {
  Close();
  out_.open(path, std::ios::binary | std::ios::trunc);
  if (!out_) return false;
  path_ = path;
  frames_ = 0;
  rate_ = zel::AudioSystem::kLoopbackRate;
  // Provisional: frames_ is 0 and rate_ may still change below. Finish writes both again.
  WriteHeader();
  if (auto& audio = engine_.GetSystem<zel::AudioSystem>(); audio.IsLoopback()) rate_ = audio.SampleRate();
  return static_cast<bool>(out_);
}

void MixRecorder::WriteHeader() {
  // Four bytes per stereo frame: 100 frames give 400 data bytes and a RIFF size of 436.
  const uint32_t data = frames_ * 4u;
  out_.seekp(0);
  out_.write("RIFF", 4);
  Put32(out_, 36u + data);
  out_.write("WAVEfmt ", 8);
  Put32(out_, 16);
  Put16(out_, 1);  // PCM
  Put16(out_, 2);
  Put32(out_, static_cast<uint32_t>(rate_));
  Put32(out_, static_cast<uint32_t>(rate_) * 4u);
  Put16(out_, 4);
  Put16(out_, 16);
  out_.write("data", 4);
  Put32(out_, data);
  out_.seekp(0, std::ios::end);
}

void MixRecorder::EndFrame(zel::Engine&) {
  if (!out_.is_open()) return;
  auto* audio = engine_.FindSystem<zel::AudioSystem>();
  if (!audio) return;
  if (!audio->IsLoopback()) {
    if (!warned_) zel::Log::Error("Gravação de áudio só funciona com o dispositivo loopback (use --headless)");
    warned_ = true;
    return;
  }
  // Turned on here so the first frame mixed after Start is the first one kept.
  if (!audio->captureMix) {
    audio->captureMix = true;
    audio->captured.clear();
    return;
  }
  const auto& mix = audio->captured;
  // Counted in samples, two per frame, so frames_ cannot pass kMaxFrames. The mask below drops an
  // unpaired last sample: 1025 become 1024.
  const size_t room = static_cast<size_t>(kMaxFrames - frames_) * 2u;
  const size_t n = std::min(mix.size() & ~size_t{1}, room);
  for (size_t i = 0; i < n; ++i) {
    // NaN and infinity become silence; 0.5 scales to 16383.5 and is stored as 16384.
    const float s = std::isfinite(mix[i]) ? std::clamp(mix[i], -1.0f, 1.0f) : 0.0f;
    Put16(out_, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767.0f))));
  }
  frames_ += static_cast<uint32_t>(n / 2);
  audio->captured.clear();
}

void MixRecorder::Finish() {
  if (!out_.is_open()) return;
  WriteHeader();
  out_.close();
  // Tested after close, so a failed final flush is caught too.
  if (!out_) zel::Log::Error("Não foi possível gravar " + path_);
  else zel::Log::Info("Áudio gravado: " + path_);
}

void MixRecorder::Close() {
  Finish();
  if (auto* audio = engine_.FindSystem<zel::AudioSystem>()) {
    audio->captureMix = false;
    audio->captured.clear();
  }
}

}  // namespace zelapp
