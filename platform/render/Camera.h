#pragma once
/// A perspective (or orthographic) camera on its node (looking along the node's +z, up +y). Screen points are
/// pixels with the origin at the bottom-left corner and y up, the same as pointers (the 2D draw
/// list alone is top-left). All the maths works headless (with the screen size RenderSystem reports).
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"

namespace zel {

class RenderTexture;

struct Ray {
  Vec3 origin{0.0f};
  /// Unit length.
  Vec3 direction{0, 0, 1};
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
 public:
  /// Vertical field of view, degrees (1..179).
  float fieldOfView = 60.0f;
  /// Near and far clip distances, metres.
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  /// Cleared to the sky (scene settings) when true, else to backgroundColor.
  bool clearSky = true;
  Color backgroundColor{0.2f, 0.25f, 0.3f, 1.0f};
  /// Cameras draw in increasing depth; the last one on the screen is the main camera.
  float depth = 0.0f;
  /// Layers drawn (bit per layer).
  int cullingMask = -1;
  /// Parallel projection: sizes on screen do not shrink with distance (texture composition).
  bool orthographic = false;
  /// Half the height of the orthographic view, metres (> 0).
  float orthographicSize = 5.0f;
  ZEL_FIELDS(fieldOfView, nearClipPlane, farClipPlane, clearSky, backgroundColor, depth, cullingMask, orthographic,
             orthographicSize)

  /// Null: the screen.
  RenderTexture* targetTexture = nullptr;

  /// Size of the image drawn, pixels: the target's or the screen's.
  int PixelWidth() const;
  int PixelHeight() const;
  float Aspect() const;
  /// World to camera space (left-handed: +z in front).
  Mat4 ViewMatrix() const;
  /// Camera to clip space (left-handed, depth -1..1).
  Mat4 ProjectionMatrix() const;
  /// The ray from the camera through a screen point (pixels, bottom-left origin).
  Ray ScreenPointToRay(Vec2 screen) const;
  /// (x, y) screen pixels, z = distance in front of the camera along its forward axis (metres;
  /// negative behind).
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  /// Inverse of WorldToScreenPoint.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  /// Draws the scene from this camera into its target now (nothing headless).
  void Render();

  void OnEnable() override;
  void OnDisable() override;

 private:
  float OrthoHalfHeight() const;
};

}  // namespace zel
