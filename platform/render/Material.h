#pragma once
/// Materials: a built-in shader by name, a colour, a main texture and named float, int, colour and
/// texture properties ("_RPM", "_InGear", "_MainTex"). A shader reads the properties whose
/// names match its uniforms. Material assets are shared: per-renderer changes go into a
/// MaterialPropertyBlock (MeshRenderer::SetPropertyBlock), which leaves the asset untouched.
/// Material files: assets/materials/*.json (docs/render.md).
#include <map>
#include <memory>
#include <string>

#include "platform/core/AssetStore.h"
#include "platform/core/Math.h"
#include "platform/core/Result.h"

namespace zel {

class Texture;

/// Named overrides; also the base of Material's own property storage.
class MaterialPropertyBlock {
 public:
  void SetFloat(const std::string& name, float v) { floats[name] = v; }
  void SetInt(const std::string& name, int v) { ints[name] = v; }
  void SetColor(const std::string& name, const Color& c) { colors[name] = c; }
  /// "_MainTex" is the main texture.
  void SetTexture(const std::string& name, const Texture* t) { textures[name] = t; }
  bool HasFloat(const std::string& name) const { return floats.count(name) > 0; }
  bool HasInt(const std::string& name) const { return ints.count(name) > 0; }
  bool HasColor(const std::string& name) const { return colors.count(name) > 0; }
  bool HasTexture(const std::string& name) const { return textures.count(name) > 0; }
  /// 0 / black / null when absent.
  float GetFloat(const std::string& name) const;
  int GetInt(const std::string& name) const;
  Color GetColor(const std::string& name) const;
  const Texture* GetTexture(const std::string& name) const;
  bool IsEmpty() const { return floats.empty() && ints.empty() && colors.empty() && textures.empty(); }
  void Clear();

  std::map<std::string, float> floats;
  std::map<std::string, int> ints;
  std::map<std::string, Color> colors;
  std::map<std::string, const Texture*> textures;
};

enum class BlendMode { Opaque, Alpha, Additive };

class Material : public Asset, public MaterialPropertyBlock {
 public:
  Material() = default;
  explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}
  /// Built-in shader: "standard" (lit), "unlit", "gauge" (lit, with "_RPM" and "_InGear").
  std::string shader = "standard";
  /// Also readable as the colour property "_Color".
  Color color{1, 1, 1, 1};
  /// Also readable as the texture property "_MainTex"; null: white.
  const Texture* mainTexture = nullptr;
  BlendMode blend = BlendMode::Opaque;
  /// Draw both faces.
  bool doubleSided = false;
  /// Sort key among materials of the same blend mode.
  int renderQueue = 0;

  /// A copy with its own identity (the copy is not cached as an asset).
  std::unique_ptr<Material> Clone() const;
  /// The effective property, the block's value first, then the material's, then the fallback.
  float ResolveFloat(const std::string& name, const MaterialPropertyBlock* block, float fallback = 0.0f) const;
  int ResolveInt(const std::string& name, const MaterialPropertyBlock* block, int fallback = 0) const;
  Color ResolveColor(const std::string& name, const MaterialPropertyBlock* block) const;
  const Texture* ResolveTexture(const std::string& name, const MaterialPropertyBlock* block) const;

  /// The asset loader for material JSON files.
  static Result<std::unique_ptr<Material>> LoadAsset(Engine& engine, const std::string& path);
};

}  // namespace zel
