#pragma once
// Puts the composed rider texture ("customSkin") on the rider material in the ride, when the
// player chose a shirt, a helmet or the gloves; otherwise, or when the file is missing or
// damaged, the rider wears the stock texture.
#include <memory>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace Zelvarra {

class SkinRead : public zel::Behaviour {
 public:
  int currentShirt = -1, currentHelmet = -1;
  zel::Material* playerZelMat = nullptr;
  zel::Texture* defaultSkin = nullptr;
  std::unique_ptr<zel::Texture> generatedSkin;
  std::string skinPath;
  ZEL_FIELDS(playerZelMat, defaultSkin)

  /// The ride scene's reader, set when its object is created: other riders' copies wear its
  /// stock texture until their own skin arrives.
  inline static SkinRead* instance = nullptr;

  void OnCreate() override;
  void OnDestroy() override;
  void OnStart() override;
  void OnDisable() override;
};

}  // namespace Zelvarra
