#include "Scripts/PaintNSpray/BikePaint.h"

#include "Scripts/PaintNSpray/BikePainter.h"
#include "Scripts/PaintNSpray/ColorData.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Settings.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"

namespace Zelvarra {

std::string BikePaint::StoreKey() const { return bikeID + SettingKeys::kColorDataSuffix; }

zel::Color BikePaint::SlotColor(int k) const {
  switch (k) {
    case 0: return c0;
    case 1: return c1;
    case 2: return c2;
    default: return zel::Color(1, 1, 1, 1);
  }
}

void BikePaint::SetSlotColor(int k, const zel::Color& c) {
  if (k == 0) c0 = c;
  else if (k == 1) c1 = c;
  else if (k == 2) c2 = c;
}

bool BikePaint::Offers(int k) const { return k == 0 ? p0 : k == 1 ? p1 : k == 2 ? p2 : false; }

void BikePaint::OnCreate() { ResetColors(); }

void BikePaint::OnStart() {
  // In the garage the showroom bike shows its stored paint and becomes the painter's bike; in the
  // ride the networked player (or the lone ride's spawner) paints it.
  if (!BikePainter::instance) return;
  LoadColors();
  PaintBike();
  BikePainter::instance->RegisterBike(this);
}

void BikePaint::OnDestroy() {
  // The renderers' blocks point at the palette this component owns.
  for (auto& part : parts) {
    zel::MeshRenderer* r = part.mesh.get();
    if (!r || !palette_) continue;
    for (int slot : part.index) {
      if (slot < 0 || !r->HasPropertyBlock(slot)) continue;
      zel::MaterialPropertyBlock block = r->GetPropertyBlock(slot);
      if (block.GetTexture("_MainTex") != palette_.get()) continue;
      block.textures.erase("_MainTex");
      r->SetPropertyBlock(block, slot);
    }
  }
}

void BikePaint::ResetColors() {
  c0 = default0;
  c1 = default1;
  c2 = default2;
}

bool BikePaint::TakeText(const std::string& text, const char* source) {
  auto data = ColorData::FromJson(text);
  if (!data) {
    ResetColors();
    zel::Log::Warning(std::string("Cores inválidas ") + source + " para " + bikeID + ": usando as cores de fábrica");
    return false;
  }
  c0 = data->c0;
  c1 = data->c1;
  c2 = data->c2;
  return true;
}

void BikePaint::LoadColors() {
  const std::string text = engine().GetSystem<zel::Settings>().store().GetString(StoreKey(), "");
  if (text.empty()) {
    ResetColors();
    return;
  }
  // Garbled text is neither kept nor sent on: other players would only paint the defaults too.
  if (TakeText(text, "salvas")) color_data_mp = text;
}

void BikePaint::StoreColors() {
  ColorData data;
  data.c0 = c0;
  data.c1 = c1;
  data.c2 = c2;
  color_data_mp = data.ToJson();
  engine().GetSystem<zel::Settings>().store().SetString(StoreKey(), color_data_mp);
}

void BikePaint::SaveColors() {
  StoreColors();
  engine().GetSystem<zel::Settings>().store().Flush();
}

void BikePaint::LoadColorsFromServer(const std::string& dtcolor) {
  if (dtcolor.empty())
    ResetColors();
  else
    TakeText(dtcolor, "recebidas");
  PaintBike();
}

void BikePaint::LocalPlayerColor() {
  LoadColors();
  PaintBike();
}

std::unique_ptr<zel::Texture> BikePaint::TextureGen(int width, int height, const zel::Color& bottomColor,
                                                    const zel::Color& middleColor, const zel::Color& topColor) {
  auto tex = std::make_unique<zel::Texture>(width, height, zel::TextureFormat::RGBA8, false);
  tex->filterMode = zel::FilterMode::Point;
  tex->wrapMode = zel::WrapMode::Clamp;
  for (int y = 0; y < height; ++y) {
    // Thirds of the rows, bottom first; with three rows one each.
    const int third = y * 3 / height;
    const zel::Color& c = third == 0 ? bottomColor : third == 1 ? middleColor : topColor;
    for (int x = 0; x < width; ++x) tex->SetPixel(x, y, c);
  }
  tex->Apply();
  return tex;
}

void BikePaint::PaintBike() {
  auto palette = TextureGen(1, 3, c0, c1, c2);
  for (auto& part : parts) {
    zel::MeshRenderer* r = part.mesh.get();
    if (!r) continue;
    for (int slot : part.index) {
      if (slot < 0) continue;
      // The slot's own block if it has one, else the renderer's: either way nothing else set on
      // the renderer is lost.
      zel::MaterialPropertyBlock block = r->HasPropertyBlock(slot) ? r->GetPropertyBlock(slot) : r->GetPropertyBlock(-1);
      block.SetTexture("_MainTex", palette.get());
      r->SetPropertyBlock(block, slot);
    }
  }
  // The old palette goes only now that no block points at it.
  palette_ = std::move(palette);
}

}  // namespace Zelvarra
