#pragma once
// The layout of the rider's single 1024 x 1024 texture: which rectangle of texture space each
// kind of gear samples. Texture coordinates run 0..1 from the bottom-left corner. The skin
// composer paints shirts over `kShirt` (torso and sleeves), helmets over `kHelmet` and the
// painted gloves over `kGloves`; the stock texture fills every area. Header only: the texture
// generator at build time shares it.
namespace Zelvarra::RiderLayout {

struct Rect {
  float u0, v0, u1, v1;
};

inline constexpr int kTextureSize = 1024;

/// Torso of the shirt, once around the body: the front in the middle (u 0.25), the seam at the back.
inline constexpr Rect kShirtTorso{0.0f, 0.5f, 0.5f, 1.0f};
/// Both sleeves, shoulder at the top (v 1) and cuff at the bottom.
inline constexpr Rect kShirtSleeves{0.5f, 0.5f, 0.75f, 1.0f};
/// The whole shirt area the composer paints: torso and sleeves.
inline constexpr Rect kShirt{0.0f, 0.5f, 0.75f, 1.0f};
/// Helmet shell and chin bar.
inline constexpr Rect kHelmet{0.75f, 0.5f, 1.0f, 1.0f};
/// Gloves and cuffs.
inline constexpr Rect kGloves{0.75f, 0.25f, 1.0f, 0.5f};
/// Trousers: seat, thighs and shins.
inline constexpr Rect kTrousers{0.0f, 0.0f, 0.5f, 0.5f};
/// Boots.
inline constexpr Rect kBoots{0.5f, 0.0f, 0.75f, 0.5f};
/// Bare skin (the neck under the helmet).
inline constexpr Rect kSkin{0.75f, 0.1875f, 1.0f, 0.25f};
/// Helmet visor.
inline constexpr Rect kVisor{0.75f, 0.0f, 1.0f, 0.125f};
/// Armour plates (knee sliders, elbow guards, back protector); kept clear of the gloves, which
/// the skin composer paints over.
inline constexpr Rect kArmour{0.75f, 0.125f, 1.0f, 0.1875f};

}  // namespace Zelvarra::RiderLayout
