#pragma once
/// The root of a user-interface tree drawn over the 3D view. Its layout is done at a reference
/// resolution and scaled to the screen, so a layout authored once fits every screen.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace zel {

class UiSystem;

class Canvas : public Behaviour {
 public:
  /// Layout resolution, canvas units (the screen's size in canvas units follows its aspect).
  Vec2 referenceResolution{1920.0f, 1080.0f};
  /// 0: the width decides the scale, 1: the height; between blends them (geometrically).
  float matchWidthOrHeight = 0.5f;
  /// Higher canvases are drawn over lower ones and take pointers first.
  int sortOrder = 0;
  ZEL_FIELDS(referenceResolution, matchWidthOrHeight, sortOrder)

  /// Pixels per canvas unit for the current screen.
  float ScaleFactor() const;
  /// The screen's size in canvas units.
  Vec2 Size() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  UiSystem* ui_ = nullptr;
};

}  // namespace zel
