/*
 * Enters the interface components in the type registry, each under a string key by which templates
 * can name it.
 */
#include "platform/ui/UiTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ColorPicker.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiInputField.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiNavigation.h"
#include "platform/ui/UiScrollList.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiToggle.h"
#include "platform/ui/VirtualJoystick.h"

namespace zel {

// The keys are written out by hand, so renaming a class leaves its key as it was, while changing a
// string changes the name templates have to use. UiGraphic and UiSelectable, the bases of UiText
// and UiToggle, have no entry of their own here.
void RegisterUiTypes() {
  TypeRegistry::Register<Canvas>("Canvas");
  TypeRegistry::Register<UiRect>("UiRect");
  TypeRegistry::Register<UiGroup>("UiGroup");
  TypeRegistry::Register<UiImage>("UiImage");
  TypeRegistry::Register<UiText>("UiText");
  TypeRegistry::Register<UiButton>("UiButton");
  TypeRegistry::Register<UiToggle>("UiToggle");
  TypeRegistry::Register<UiToggleGroup>("UiToggleGroup");
  TypeRegistry::Register<UiSlider>("UiSlider");
  TypeRegistry::Register<UiInputField>("UiInputField");
  TypeRegistry::Register<UiScrollList>("UiScrollList");
  TypeRegistry::Register<UiNavigation>("UiNavigation");
  TypeRegistry::Register<VirtualJoystick>("VirtualJoystick");
  TypeRegistry::Register<ColorPicker>("ColorPicker");
  TypeRegistry::Register<UiHueGradient>("UiHueGradient");
  TypeRegistry::Register<UiSatValGradient>("UiSatValGradient");
}

}  // namespace zel
