#pragma once
/// Text in the world (name labels over riders): one line of the UI font, centred on the node,
/// turned to face the camera.
#include <string>

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"

namespace zel {

class TextLabel3D : public Component {
 public:
  std::string text;
  /// Line height in metres.
  float size = 0.25f;
  Color color{1, 1, 1, 1};
  /// Turned toward the camera each frame; otherwise it faces along the node's -z.
  bool faceCamera = true;
  ZEL_FIELDS(text, size, color, faceCamera)

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace zel
