/*
 * Hooks the audio types into the core's registries; the clip loader is a fallback, used only by
 * stores without their own for AudioClip.
 */
#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/TypeRegistry.h"

namespace zel {

void RegisterAudioTypes() {
  TypeRegistry::Register<AudioSource>("AudioSource");
  TypeRegistry::Register<AudioListener>("AudioListener");
  AssetStore::RegisterDefaultLoader<AudioClip>(&LoadAudioClip);
}

}  // namespace zel
