/*
 * Stores named shader properties, works out which value applies when a material and a per-renderer
 * block both name one, and builds materials from JSON. Lookups go from the block to the material's
 * own maps, then to a plain field or a fallback. LoadAsset reads the file field by field and stops
 * at the first bad one, so a material is returned complete or not at all. Textures are held as
 * plain pointers that neither class frees.
 */
#include "platform/render/Material.h"

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/render/Texture.h"

namespace zel {

// An absent name reads as 0, the same as a stored 0; HasFloat tells the two apart.
float MaterialPropertyBlock::GetFloat(const std::string& name) const {
  auto it = floats.find(name);
  return it != floats.end() ? it->second : 0.0f;
}
int MaterialPropertyBlock::GetInt(const std::string& name) const {
  auto it = ints.find(name);
  return it != ints.end() ? it->second : 0;
}
Color MaterialPropertyBlock::GetColor(const std::string& name) const {
  auto it = colors.find(name);
  return it != colors.end() ? it->second : Color(0, 0, 0, 1);
}
const Texture* MaterialPropertyBlock::GetTexture(const std::string& name) const {
  auto it = textures.find(name);
  return it != textures.end() ? it->second : nullptr;
}
void MaterialPropertyBlock::Clear() {
  floats.clear();
  ints.clear();
  colors.clear();
  textures.clear();
}

// Assigning through the base reference copies the four property maps and leaves the Asset part of
// the new object fresh. The other fields are copied by hand, so a field added to Material has to
// be added here as well. Textures are shared with the original, not copied.
std::unique_ptr<Material> Material::Clone() const {
  auto m = std::make_unique<Material>();
  static_cast<MaterialPropertyBlock&>(*m) = *this;
  m->shader = shader;
  m->color = color;
  m->mainTexture = mainTexture;
  m->blend = blend;
  m->doubleSided = doubleSided;
  m->renderQueue = renderQueue;
  return m;
}

// What counts is that the name is present, not its value: with _RPM 3000 in the material and 0 in
// the block, the result is 0.
float Material::ResolveFloat(const std::string& name, const MaterialPropertyBlock* block, float fallback) const {
  if (block && block->HasFloat(name)) return block->GetFloat(name);
  if (HasFloat(name)) return GetFloat(name);
  return fallback;
}
int Material::ResolveInt(const std::string& name, const MaterialPropertyBlock* block, int fallback) const {
  if (block && block->HasInt(name)) return block->GetInt(name);
  if (HasInt(name)) return GetInt(name);
  return fallback;
}
Color Material::ResolveColor(const std::string& name, const MaterialPropertyBlock* block) const {
  if (block && block->HasColor(name)) return block->GetColor(name);
  if (HasColor(name)) return GetColor(name);
  // Reached when neither side has a _Color entry, so a colour property of that name on the
  // material hides the color field.
  if (name == "_Color") return color;
  return Color(0, 0, 0, 1);
}
const Texture* Material::ResolveTexture(const std::string& name, const MaterialPropertyBlock* block) const {
  // A null stored in the block still counts as present and hides the material's texture.
  if (block && block->HasTexture(name)) return block->GetTexture(name);
  if (HasTexture(name)) return GetTexture(name);
  if (name == "_MainTex") return mainTexture;
  return nullptr;
}

namespace {

// Hex pairs are divided by 255, so "#ff8000" gives (1, 0.502, 0) with alpha 1. Array components
// are taken as they are, so values above 1 pass through.
Result<Color> ParseColor(const nlohmann::json& j) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      auto hex = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
      // Must come before hex is called: std::stoi throws when it finds no digits.
      if (s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return Error{"bad colour '" + s + "'"};
      return Color(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f);
    }
    return Error{"bad colour '" + s + "'"};
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    for (auto& v : j)
      if (!v.is_number()) return Error{"colour components must be numbers"};
    return Color(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f);
  }
  return Error{"a colour is \"#rrggbb\" or [r, g, b(, a)]"};
}

}  // namespace

Result<std::unique_ptr<Material>> Material::LoadAsset(Engine& engine, const std::string& path) {
  auto text = engine.assets().ReadText(path);
  if (!text) return Error{text.error()};
  // With exceptions turned off, a syntax error comes back as a discarded value.
  auto j = nlohmann::json::parse(text.value(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return Error{path + ": not a JSON object"};
  auto m = std::make_unique<Material>();
  auto fail = [&](const std::string& field, const std::string& msg) -> Result<std::unique_ptr<Material>> {
    return Error{path + ": field '" + field + "': " + msg};
  };
  // Returns an empty string on success, and writes out only then.
  auto loadTexture = [&](const nlohmann::json& v, const std::string& field, const Texture*& out) -> std::string {
    if (!v.is_string()) return "expected a texture path";
    auto t = engine.assets().Load<Texture>(v.get<std::string>());
    if (!t) return t.error();
    out = t.value();
    return "";
  };
  // Kept until the loop ends: the keys are visited in sorted order, so filter comes before
  // mainTexture and the texture is not loaded yet.
  std::string filter, wrap;
  for (auto& [k, v] : j.items()) {
    if (k == "shader") {
      if (!v.is_string()) return fail(k, "expected a string");
      m->shader = v.get<std::string>();
      if (m->shader != "standard" && m->shader != "unlit" && m->shader != "gauge")
        return fail(k, "unknown shader '" + m->shader + "'");
    } else if (k == "color") {
      auto c = ParseColor(v);
      if (!c) return fail(k, c.error());
      m->color = c.value();
    } else if (k == "mainTexture") {
      if (auto e = loadTexture(v, k, m->mainTexture); !e.empty()) return fail(k, e);
    } else if (k == "filter" || k == "wrap") {
      if (!v.is_string()) return fail(k, "expected a string");
      (k == "filter" ? filter : wrap) = v.get<std::string>();
    } else if (k == "blend") {
      // A value that is not a string becomes empty and ends in the error below.
      std::string b = v.is_string() ? v.get<std::string>() : "";
      if (b == "opaque") m->blend = BlendMode::Opaque;
      else if (b == "alpha") m->blend = BlendMode::Alpha;
      else if (b == "additive") m->blend = BlendMode::Additive;
      else return fail(k, "expected \"opaque\", \"alpha\" or \"additive\"");
    } else if (k == "doubleSided") {
      if (!v.is_boolean()) return fail(k, "expected true or false");
      m->doubleSided = v.get<bool>();
    } else if (k == "renderQueue") {
      if (!v.is_number_integer()) return fail(k, "expected an integer");
      m->renderQueue = v.get<int>();
    } else if (k == "floats" || k == "ints" || k == "colors" || k == "textures") {
      if (!v.is_object()) return fail(k, "expected an object of named values");
      for (auto& [name, pv] : v.items()) {
        if (k == "floats") {
          if (!pv.is_number()) return fail(k + "." + name, "expected a number");
          m->SetFloat(name, pv.get<float>());
        } else if (k == "ints") {
          if (!pv.is_number_integer()) return fail(k + "." + name, "expected an integer");
          m->SetInt(name, pv.get<int>());
        } else if (k == "colors") {
          auto c = ParseColor(pv);
          if (!c) return fail(k + "." + name, c.error());
          m->SetColor(name, c.value());
        } else {
          const Texture* t = nullptr;
          if (auto e = loadTexture(pv, k, t); !e.empty()) return fail(k + "." + name, e);
          m->SetTexture(name, t);
        }
      }
    } else {
      return Error{path + ": unknown field '" + k + "'"};
    }
  }
  // Filter and wrap are sampler state of the texture itself; a material may set them for its main texture.
  if (!filter.empty() || !wrap.empty()) {
    if (!m->mainTexture) return fail("filter", "needs a mainTexture");
    // This changes the texture object itself, so other materials holding the same one see the new
    // setting.
    auto* t = const_cast<Texture*>(m->mainTexture);
    if (filter == "point") t->filterMode = FilterMode::Point;
    else if (filter == "bilinear") t->filterMode = FilterMode::Bilinear;
    else if (!filter.empty()) return fail("filter", "expected \"point\" or \"bilinear\"");
    if (wrap == "repeat") t->wrapMode = WrapMode::Repeat;
    else if (wrap == "clamp") t->wrapMode = WrapMode::Clamp;
    else if (!wrap.empty()) return fail("wrap", "expected \"repeat\" or \"clamp\"");
  }
  return m;
}

}  // namespace zel
