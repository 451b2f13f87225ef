#pragma once
/// The interface's colours, read once from "ui/palette.json" (the widget templates under
/// assets/ui/widgets use the same values), for screens that build elements in code.
#include <string>
#include <vector>

#include "platform/core/AssetStore.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/core/Result.h"

namespace zel {

class Engine;

class UiPalette : public Asset {
 public:
  Color background{0.071f, 0.086f, 0.122f, 1};
  Color panel{0.114f, 0.141f, 0.2f, 0.94f};
  Color panelRaised{0.165f, 0.2f, 0.278f, 1};
  Color primary{1, 0.478f, 0.102f, 1};
  Color primaryPressed{0.831f, 0.373f, 0.039f, 1};
  Color accent{0.18f, 0.769f, 0.714f, 1};
  Color danger{0.898f, 0.282f, 0.302f, 1};
  Color text{0.957f, 0.965f, 0.984f, 1};
  Color textMuted{0.604f, 0.647f, 0.722f, 1};
  Color track{0.227f, 0.267f, 0.353f, 1};
  Color touchControl{1, 1, 1, 0.85f};
  /// Corner radius of panels and buttons, canvas units.
  float cornerRadius = 28.0f;
  /// Smallest side of anything a thumb must hit, canvas units (at 1920 x 1080).
  float minTouchSize = 112.0f;
  ZEL_FIELDS(background, panel, panelRaised, primary, primaryPressed, accent, danger, text, textMuted, track,
             touchControl, cornerRadius, minTouchSize)

  /// The palette of "ui/palette.json" (the built-in values if that file is missing or bad).
  static const UiPalette& Get(Engine& engine);
};

}  // namespace zel
