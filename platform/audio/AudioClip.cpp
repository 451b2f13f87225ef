/*
 * Turns WAV or Ogg Vorbis bytes into interleaved 16-bit samples and uploads them to an OpenAL
 * buffer on demand. Both decoders produce floats and hand them to FromSamples, so clamping and
 * rounding to 16 bits happen in one place. Buffer caches one device buffer together with the
 * context it belongs to; asking with another context replaces it, which needs the samples to be
 * still in memory.
 */
#include "platform/audio/AudioClip.h"

#include <AL/al.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/audio/openal/AlContext.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

// stb_vorbis's declarations only; its code is in libstb.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace zel {

namespace {

// Reads n little-endian bytes, n at most 4, whatever the host's byte order: 44 AC 00 00 gives
// 0xAC44 = 44100.
uint32_t Le(const unsigned char* p, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The scale is symmetric: 1 gives 32767 and -1 gives -32767, so -32768 does not occur.
int16_t ToPcm16(float f) { return static_cast<int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f)); }

Result<std::unique_ptr<AudioClip>> DecodeWav(const std::string& bytes, const std::string& name) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
    return Error{name + ": not a WAV file"};
  int format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  const unsigned char* data = nullptr;
  size_t dataSize = 0;
  size_t pos = 12;
  // The loop only collects fields, and validation waits until after it, so the format and data
  // chunks may come in either order. If a chunk is repeated, the last one counts.
  while (pos + 8 <= size) {
    const unsigned char* id = b + pos;
    const size_t len = Le(b + pos + 4, 4);
    const size_t body = pos + 8;
    if (len > size - body) {
      // A truncated last chunk: keep what is there for the data, reject anything else.
      if (std::memcmp(id, "data", 4) != 0) return Error{name + ": truncated WAV chunk"};
    }
    const size_t avail = std::min(len, size - body);
    if (std::memcmp(id, "fmt ", 4) == 0) {
      if (avail < 16) return Error{name + ": WAV format chunk too short"};
      format = static_cast<int>(Le(b + body, 2));
      channels = static_cast<int>(Le(b + body + 2, 2));
      rate = Le(b + body + 4, 4);
      bits = static_cast<int>(Le(b + body + 14, 2));
      // The extensible header keeps the real encoding in the first two bytes of its sub-format
      // field, at offset 24, so the 1 or 3 tested below comes from there.
      if (format == 0xFFFE && avail >= 26) format = static_cast<int>(Le(b + body + 24, 2));  // extensible
    } else if (std::memcmp(id, "data", 4) == 0) {
      data = b + body;
      dataSize = avail;
    }
    // Chunks are padded to an even length that the size field leaves out: a 5-byte body advances
    // by 6.
    pos = body + avail + (avail & 1);
  }
  if (!format) return Error{name + ": WAV without a format chunk"};
  if (!data) return Error{name + ": WAV without data"};
  if (channels < 1 || channels > 2) return Error{name + ": only mono and stereo clips are supported"};
  if (rate < 1000 || rate > 384000) return Error{name + ": unsupported sample rate"};
  const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool flt = format == 3 && bits == 32;
  if (!pcm && !flt) return Error{name + ": unsupported WAV encoding"};
  const size_t bytesPer = static_cast<size_t>(bits / 8);
  // Drops an incomplete last frame: 10 bytes of 16-bit stereo are 5 samples, of which 4 are kept.
  const size_t count = dataSize / bytesPer / static_cast<size_t>(channels) * static_cast<size_t>(channels);
  if (count == 0) return Error{name + ": WAV without samples"};
  std::vector<float> f(count);
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* p = data + i * bytesPer;
    if (flt) {
      f[i] = std::bit_cast<float>(Le(p, 4));
    } else if (bits == 8) {
      // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -1 and 255 about 0.992.
      f[i] = (static_cast<int>(p[0]) - 128) / 128.0f;
    } else {
      const uint32_t raw = Le(p, static_cast<int>(bytesPer));
      const int shift = 32 - bits;
      // Moves the sign bit to the top and back down to extend it: 24-bit 0xFFFFFF becomes
      // 0xFFFFFF00, then -1.
      const int32_t s = static_cast<int32_t>(raw << shift) >> shift;
      f[i] = static_cast<float>(s / std::ldexp(1.0, bits - 1));
    }
    // Float files can hold NaN, which the clamp in ToPcm16 lets through and lround cannot convert
    // meaningfully.
    if (!std::isfinite(f[i])) f[i] = 0;
  }
  return AudioClip::FromSamples(f, static_cast<int>(rate), channels);
}

Result<std::unique_ptr<AudioClip>> DecodeOgg(const std::string& bytes, const std::string& name) {
  int channels = 0, rate = 0;
  short* out = nullptr;
  // The result counts frames per channel. The decoder allocates the output with malloc, so each
  // return below has to free it first.
  const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              static_cast<int>(bytes.size()), &channels, &rate, &out);
  if (frames <= 0 || !out) {
    std::free(out);
    return Error{name + ": cannot decode Ogg Vorbis"};
  }
  if (channels < 1 || channels > 2 || rate < 1000) {
    std::free(out);
    return Error{name + ": only mono and stereo clips are supported"};
  }
  std::vector<float> f(static_cast<size_t>(frames) * static_cast<size_t>(channels));
  // Dividing by 32768 and scaling back by 32767 can lower a loud sample by one: 32767 ends as
  // 32766.
  for (size_t i = 0; i < f.size(); ++i) f[i] = out[i] / 32768.0f;
  std::free(out);
  return AudioClip::FromSamples(f, rate, channels);
}

}  // namespace

AudioClip::~AudioClip() { ReleaseBuffer(); }

Result<std::unique_ptr<AudioClip>> AudioClip::Decode(const std::string& bytes, const std::string& name) {
  // Only Ogg is recognised here; everything else, empty input included, goes to the WAV decoder
  // and gets its error.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return DecodeOgg(bytes, name);
  return DecodeWav(bytes, name);
}

std::unique_ptr<AudioClip> AudioClip::FromSamples(const std::vector<float>& interleaved, int sampleRate, int channels) {
  auto c = std::make_unique<AudioClip>();
  // There is no error result, so a bad rate or channel count is clamped: 0 channels become mono, 6
  // are read as stereo.
  c->sampleRate_ = std::max(1, sampleRate);
  c->channels_ = std::clamp(channels, 1, 2);
  const size_t n = interleaved.size() / static_cast<size_t>(c->channels_) * static_cast<size_t>(c->channels_);
  c->samples_.resize(n);
  for (size_t i = 0; i < n; ++i) c->samples_[i] = ToPcm16(interleaved[i]);
  c->frames_ = n / static_cast<size_t>(c->channels_);
  return c;
}

// Returns 0 when there is nothing to play or the upload fails. A failed upload keeps the samples,
// so a later call can try again.
unsigned AudioClip::Buffer(const std::shared_ptr<openal::AlContext>& ctx) const {
  if (!ctx || frames_ == 0) return 0;
  if (buffer_ && ctx_ == ctx) return buffer_;
  if (released_) {
    // The samples went with the first device's upload: this one would get silence.
    Log::Error("AudioClip: amostras libertadas após o primeiro envio; marque-o readable para outro dispositivo");
    return 0;
  }
  ReleaseBuffer();
  ctx->MakeCurrent();
  ALuint b = 0;
  // Clears an error left by earlier calls, which the check below would otherwise take for its own.
  alGetError();
  alGenBuffers(1, &b);
  if (alGetError() != AL_NO_ERROR) return 0;
  alBufferData(b, channels_ == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples_.data(),
               static_cast<ALsizei>(samples_.size() * sizeof(int16_t)), sampleRate_);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &b);
    return 0;
  }
  buffer_ = b;
  ctx_ = ctx;
  if (!readable) {
    // Swapping with an empty vector gives the memory back, which clear() need not do. frames_
    // stays, so length() still works.
    std::vector<int16_t>().swap(samples_);
    released_ = true;
  }
  return buffer_;
}

// The buffer belongs to its own context, so that one is made current before the delete. Holding
// ctx_ until then keeps the context object alive.
void AudioClip::ReleaseBuffer() const {
  if (buffer_ && ctx_) {
    ctx_->MakeCurrent();
    alDeleteBuffers(1, &buffer_);
  }
  buffer_ = 0;
  ctx_.reset();
}

Result<std::unique_ptr<AudioClip>> LoadAudioClip(Engine& engine, const std::string& path) {
  const std::string full = engine.assets().Resolve(path);
  if (full.empty()) return Error{"clip not found: " + path};
  std::ifstream in(full, std::ios::binary);
  if (!in) return Error{"cannot read clip " + path};
  std::stringstream ss;
  ss << in.rdbuf();
  return AudioClip::Decode(ss.str(), path);
}

}  // namespace zel
