/*
 * Registers the listener with the AudioSystem while enabled; disabling skips the removal if no
 * system is found.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"

namespace zel {

void AudioListener::OnEnable() { engine().GetSystem<AudioSystem>().Add(this); }

void AudioListener::OnDisable() {
  if (auto* s = engine().FindSystem<AudioSystem>()) s->Remove(this);
}

}  // namespace zel
