#include "platform/audio/openal/AlContext.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <string>

#include "platform/core/Log.h"

namespace zel::openal {

namespace {
// Enough voices for every bike of a full lobby: each source may use two (positional and flat).
constexpr ALCint kVoices = 512;
// No effect slots are used: every voice the library allocates up front would carry the state of
// each auxiliary send for nothing.
}  // namespace

std::shared_ptr<AlContext> AlContext::Open(bool useDevice, int loopbackRate) {
  std::shared_ptr<AlContext> c(new AlContext());
  if (useDevice) {
    c->device_ = alcOpenDevice(nullptr);
    if (c->device_) {
      const ALCint attrs[] = {ALC_MONO_SOURCES, kVoices, ALC_MAX_AUXILIARY_SENDS, 0, 0};
      c->context_ = alcCreateContext(c->device_, attrs);
      if (!c->context_) {
        alcCloseDevice(c->device_);
        c->device_ = nullptr;
      } else {
        ALCint rate = 0;
        alcGetIntegerv(c->device_, ALC_FREQUENCY, 1, &rate);
        c->rate_ = rate;
      }
    }
    if (!c->device_) Log::Warning("Nenhum dispositivo de som encontrado; o áudio segue em modo silencioso");
  }
  if (!c->device_) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
      Log::Error("Áudio indisponível: extensão ALC_SOFT_loopback ausente");
      return nullptr;
    }
    c->device_ = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!c->device_) {
      Log::Error("Áudio indisponível: falha ao abrir o dispositivo de loopback");
      return nullptr;
    }
    if (!alcIsRenderFormatSupportedSOFT(c->device_, loopbackRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
      Log::Error("Áudio indisponível: formato de mixagem não suportado");
      alcCloseDevice(c->device_);
      c->device_ = nullptr;
      return nullptr;
    }
    // No HRTF and no limiter: the mix must be the plain sum tests can measure.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY, loopbackRate, ALC_MONO_SOURCES, kVoices, ALC_HRTF_SOFT, ALC_FALSE,
                            ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, ALC_MAX_AUXILIARY_SENDS, 0, 0};
    c->context_ = alcCreateContext(c->device_, attrs);
    if (!c->context_) {
      Log::Error("Áudio indisponível: falha ao criar o contexto de loopback");
      alcCloseDevice(c->device_);
      c->device_ = nullptr;
      return nullptr;
    }
    c->loopback_ = true;
    c->rate_ = loopbackRate;
  }
  c->MakeCurrent();
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  // Pitch is the game's to set; the listener and sources carry no velocity.
  alDopplerFactor(0.0f);
  return c;
}

AlContext::~AlContext() {
  if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
  if (context_) alcDestroyContext(context_);
  if (device_) alcCloseDevice(device_);
}

void AlContext::MakeCurrent() const {
  if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

void AlContext::Render(float* out, int frames) const {
  if (!loopback_ || frames <= 0) return;
  MakeCurrent();
  alcRenderSamplesSOFT(device_, out, frames);
}

}  // namespace zel::openal
