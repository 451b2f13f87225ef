#pragma once
namespace zel {

/// Registers AudioSource and AudioListener for templates and installs the clip loader
/// (WAV, Ogg Vorbis) for every engine's asset store.
void RegisterAudioTypes();

}  // namespace zel
