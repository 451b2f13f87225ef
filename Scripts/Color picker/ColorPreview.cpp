/*
 * Logs each colour the picker reports until this listener is destroyed; without a live picker it
 * subscribes to nothing.
 */
#include "Scripts/Color picker/ColorPreview.h"

#include <cstdio>

#include "platform/core/Log.h"
#include "platform/ui/ColorPicker.h"

namespace Zelvarra {

void ColorPreview::OnCreate() {
  instance = this;
  if (zel::ColorPicker* picker = colorPicker.get())
    picker->onColorChanged.Add(
        [](zel::Color c) {
          char line[96];
          std::snprintf(line, sizeof line, "Cor escolhida: RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a);
          zel::Log::Info(line);
        },
        this);
}

void ColorPreview::OnDestroy() {
  // The picker is held weakly and may be gone by now; removal goes by the owner passed to Add.
  if (zel::ColorPicker* picker = colorPicker.get()) picker->onColorChanged.RemoveOwner(this);
  if (instance == this) instance = nullptr;
}

}  // namespace Zelvarra
