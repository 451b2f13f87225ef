#pragma once
/// Lighting of a scene (from the scene file's "settings") and the quality settings of the game.
#include <nlohmann/json.hpp>

#include "platform/core/Math.h"
#include "platform/core/Result.h"

namespace zel {

struct SunSettings {
  /// Direction the light travels (toward the ground), world space.
  Vec3 direction = glm::normalize(Vec3(-0.4f, -1.0f, 0.6f));
  Color color{1.0f, 0.96f, 0.88f, 1.0f};
  /// Multiplies color.
  float intensity = 1.0f;
};

struct AmbientSettings {
  /// Hemisphere ambient: colour from above and from below.
  Color sky{0.45f, 0.5f, 0.6f, 1.0f};
  Color ground{0.25f, 0.22f, 0.2f, 1.0f};
};

struct FogSettings {
  bool enabled = false;
  Color color{0.7f, 0.75f, 0.8f, 1.0f};
  /// Linear fog between start and end, metres.
  float start = 50.0f;
  float end = 400.0f;
};

struct SkySettings {
  /// Vertical gradient: zenith, horizon, below the horizon.
  Color top{0.28f, 0.48f, 0.8f, 1.0f};
  Color horizon{0.75f, 0.85f, 0.95f, 1.0f};
  Color bottom{0.4f, 0.4f, 0.42f, 1.0f};
};

struct SceneLighting {
  SunSettings sun;
  AmbientSettings ambient;
  FogSettings fog;
  SkySettings sky;
  /// Reads {"sun": {...}, "ambient": {...}, "fog": {...}, "sky": {...}} (docs/render.md); keys left
  /// out keep their defaults, unknown keys fail.
  static Result<SceneLighting> FromJson(const nlohmann::json& settings);
};

enum class ShadowResolution { Low = 512, Medium = 1024, High = 2048, VeryHigh = 4096 };

struct QualitySettings {
  /// The sun casts shadows.
  bool shadows = true;
  /// Shadows are drawn up to this distance from the camera, metres (0: none).
  float shadowDistance = 40.0f;
  ShadowResolution shadowResolution = ShadowResolution::Medium;
  /// Global level-of-detail distance factor (renderers' lodDistance times this).
  float lodBias = 1.0f;
  /// Particle systems are simulated and drawn.
  bool particles = true;
};

}  // namespace zel
