/*
 * Loads the shared colours through the engine's asset store on first use, and looks them up there
 * on later calls.
 */
#include "platform/ui/UiPalette.h"

#include "platform/core/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/core/Log.h"

namespace zel {

const UiPalette& UiPalette::Get(Engine& engine) {
  static constexpr const char* kPath = "ui/palette.json";
  auto& store = engine.assets();
  if (auto* p = store.Find<UiPalette>(kPath)) return *p;
  if (!store.HasLoader(typeid(UiPalette))) store.RegisterLoader<UiPalette>(&FieldReader::LoadDataAsset<UiPalette>);
  auto r = store.Load<UiPalette>(kPath);
  if (r) return *r.value();
  Log::Warning("Paleta da interface não carregada: " + r.error());
  // The store takes ownership of the defaults, so the returned reference outlives this call.
  return *store.Add<UiPalette>(kPath, std::make_unique<UiPalette>());
}

}  // namespace zel
