#pragma once
// Diagnostic listener on the paint screen's colour picker: logs every colour picked.
#include "platform/core/Behaviour.h"
#include "platform/core/Node.h"
#include "platform/core/Weak.h"
#include "platform/ui/ColorPicker.h"

namespace Zelvarra {

class ColorPreview : public zel::Behaviour {
 public:
  zel::Weak<zel::ColorPicker> colorPicker;
  /// The garage object (not read).
  zel::Weak<zel::Node> garage;
  ZEL_FIELDS(colorPicker, garage)

  inline static ColorPreview* instance = nullptr;

  /// Does nothing.
  void AplicarCor() {}

  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace Zelvarra
