#pragma once
// A bike's paint: three colours drawn from a 1 x 3 palette texture that replaces the main texture
// of chosen material slots through per-renderer property blocks (the shared materials stay as
// they are). The colours of each bike model are stored as ColorData text under
// bikeID + "_colordata"; another player's bike is painted from the text its owner sent.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Weak.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"

namespace Zelvarra {

class BikePaint : public zel::Behaviour {
 public:
  /// One renderer and the material slots of it that take the palette.
  struct Part {
    zel::Weak<zel::MeshRenderer> mesh;
    std::vector<int> index;
    ZEL_FIELDS(mesh, index)
  };

  /// The bike model's identifier; prefix of its stored key (bikes sharing it share their paint).
  std::string bikeID;
  std::vector<Part> parts;
  /// Whether the painter offers slot 0, 1, 2 for this bike (a slot not offered can still be
  /// painted by stored or received colours).
  bool p0 = true, p1 = true, p2 = true;
  /// Factory colours of slots 0..2.
  zel::Color default0{1, 1, 1, 1}, default1{1, 1, 1, 1}, default2{1, 1, 1, 1};
  ZEL_FIELDS(bikeID, parts, p0, p1, p2, default0, default1, default2)
  /// Current colours of slots 0..2.
  zel::Color c0{1, 1, 1, 1}, c1{1, 1, 1, 1}, c2{1, 1, 1, 1};
  /// The text last read from or written to the store: what the networked player sends. Empty
  /// while the bike has never been painted.
  std::string color_data_mp;

  /// The stored key of this bike's colours.
  std::string StoreKey() const;
  /// Slot k's current colour (0..2; white outside).
  zel::Color SlotColor(int k) const;
  /// Sets slot k (0..2; ignored outside).
  void SetSlotColor(int k, const zel::Color& c);
  /// Whether the painter offers slot k.
  bool Offers(int k) const;

  /// The stored colours, or the defaults when none (or garbled ones) are stored.
  void LoadColors();
  /// Writes the colours to the store and flushes it.
  void SaveColors();
  /// Writes the colours to the store without flushing (a drag in the painter; its owner flushes).
  void StoreColors();
  void ResetColors();
  /// Builds a new palette from c0..c2 and applies it to every part.
  void PaintBike();
  /// Paints from a received ColorData text; empty or garbled text paints the defaults. Nothing is
  /// stored.
  void LoadColorsFromServer(const std::string& dtcolor);
  /// The local rider's bike: LoadColors, then PaintBike.
  void LocalPlayerColor();
  /// A point-filtered RGBA texture without mipmaps: the bottom third of the rows bottomColor,
  /// the middle third middleColor, the top third topColor (1 x 3: one row each).
  static std::unique_ptr<zel::Texture> TextureGen(int width, int height, const zel::Color& bottomColor,
                                                  const zel::Color& middleColor, const zel::Color& topColor);
  /// The palette now applied (null before the first PaintBike).
  const zel::Texture* Palette() const { return palette_.get(); }

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  /// Takes a parsed text; false (defaults set, one line logged) for garbled text.
  bool TakeText(const std::string& text, const char* source);
  std::unique_ptr<zel::Texture> palette_;
};

}  // namespace Zelvarra
