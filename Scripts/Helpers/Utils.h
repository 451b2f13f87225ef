#pragma once
// The game's small toolbox: array JSON, number formatting and rounding, cached waits and a few
// operations on scene nodes.
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Helpers/Wrapper.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"

namespace zel {
class Engine;
class Node;
class Texture;
class UiRect;
}

namespace Zelvarra {

class Utils {
 public:
  template <class T>
  static std::string ToJson(const std::vector<T>& array, bool prettyPrint = false) {
    Wrapper<T> w{array};
    return zel::ToJson(w, prettyPrint);
  }
  /// The array inside {"Items": [...]}; empty (and `ok` false) when the text is not that.
  template <class T>
  static std::vector<T> FromJson(const std::string& json, bool* ok = nullptr) {
    Wrapper<T> w;
    auto r = zel::FromJsonInto(json, w);
    if (ok) *ok = static_cast<bool>(r);
    if (!r) {
      zel::Log::Error("JSON invalido: " + r.error());
      return {};
    }
    return w.Items;
  }
  /// Whole reais as "R$ 1.234,00" (pt-BR currency; a non-breaking space after the symbol).
  static std::string ToBRL(int value);
  /// Two decimals, halves to even, in single precision.
  static float RoundF2(float value);
  static zel::Vec3 RoundV3(const zel::Vec3& v);
  /// One shared wait object per exact duration.
  static const zel::Wait& GetWait(float time);
  /// Destroys every child of `t` (at the end of the frame).
  static void DeleteAllChildren(zel::Node* t);
  /// Child i becomes name + "_" + i with at least three digits.
  static void RenameAllChildren(zel::Node* t, const std::string& name);
  /// The element's pivot, as a screen point, through the main camera onto the plane z = 0 in
  /// which the screen's rectangles lie; (x, y) of that world point. Without a main camera the
  /// screen point itself; (0, 0) when the ray misses the plane.
  static zel::Vec2 GetWorldPositionOfCanvasElement(const zel::UiRect& element);
  /// A new width x height RGBA texture with mipmaps: `tex` drawn scaled into a temporary 24-bit
  /// depth target and read back (scaled bilinearly on the CPU without a GPU). Null for a size
  /// of 0 or less.
  static std::unique_ptr<zel::Texture> Resize(zel::Engine& engine, const zel::Texture& tex, int width, int height);
};

}  // namespace Zelvarra
