#pragma once
/// The ears of the scene (normally on the camera). The audio system follows the most recently
/// enabled live listener; without one the ears sit at the origin looking along +z.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"

namespace zel {

class AudioListener : public Component {
 public:
  ZEL_FIELDS()
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace zel
