/*
 * Dresses the rider material in the composed skin when the ride starts and puts the stock texture
 * back on disable. This object owns the loaded texture and the material only points at it. The
 * static instance is set in OnCreate, before OnStart has loaded anything.
 */
#include "Scripts/SkinGen/SkinRead.h"

#include "Scripts/SaveGame/SettingKeys.h"
#include "Scripts/SkinGen/CustomSkinFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"

namespace Zelvarra {

void SkinRead::OnCreate() { instance = this; }

void SkinRead::OnDestroy() {
  // A newer reader may have taken the slot, and its pointer must stay.
  if (instance == this) instance = nullptr;
}

void SkinRead::OnStart() {
  const std::string folder = engine().GetSystem<zel::Device>().PersistentDataPath();
  skinPath = folder.empty() ? "" : CustomSkinFile::PathIn(folder);
  auto& store = engine().GetSystem<zel::Settings>().store();
  currentShirt = store.GetInt(SettingKeys::kCurrentShirt, -1);
  currentHelmet = store.GetInt(SettingKeys::kCurrentHelmet, -1);
  // Set before loading, so both early returns below leave the stock texture on.
  if (playerZelMat) playerZelMat->mainTexture = defaultSkin;
  auto skin = CustomSkinFile::LoadWorn(store, folder);
  if (!skin) {
    zel::Log::Warning("customSkin ilegível, usando a skin padrão: " + skin.error());
    return;
  }
  if (!skin.value()) return;
  generatedSkin = std::move(skin.value());
  if (playerZelMat) playerZelMat->mainTexture = generatedSkin.get();
}

void SkinRead::OnDisable() {
  // The material must let go of generatedSkin before this object frees it.
  if (playerZelMat) playerZelMat->mainTexture = defaultSkin;
}

}  // namespace Zelvarra
