#include "Scripts/SkinGen/SkinRead.h"

#include "Scripts/SaveGame/SettingKeys.h"
#include "Scripts/SkinGen/CustomSkinFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"

namespace Zelvarra {

void SkinRead::OnStart() {
  const std::string folder = engine().GetSystem<zel::Device>().PersistentDataPath();
  skinPath = folder.empty() ? "" : CustomSkinFile::PathIn(folder);
  auto& store = engine().GetSystem<zel::Settings>().store();
  currentShirt = store.GetInt(SettingKeys::kCurrentShirt, -1);
  currentHelmet = store.GetInt(SettingKeys::kCurrentHelmet, -1);
  const int gloves = store.GetInt(SettingKeys::kGloves, 0);
  if (playerZelMat) playerZelMat->mainTexture = defaultSkin;
  if (currentShirt == -1 && currentHelmet == -1 && gloves == 0) return;
  if (skinPath.empty()) {
    zel::Log::Warning("customSkin ilegível, usando a skin padrão: sem pasta de dados");
    return;
  }
  auto skin = CustomSkinFile::Load(skinPath);
  if (!skin) {
    zel::Log::Warning("customSkin ilegível, usando a skin padrão: " + skin.error());
    return;
  }
  generatedSkin = std::move(skin.value());
  if (playerZelMat) playerZelMat->mainTexture = generatedSkin.get();
}

void SkinRead::OnDisable() {
  if (playerZelMat) playerZelMat->mainTexture = defaultSkin;
}

}  // namespace Zelvarra
