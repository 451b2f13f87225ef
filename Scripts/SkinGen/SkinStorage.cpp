/*
 * Keeps the player's lists of shirts and helmets, downloads and caches their images, and composes
 * the chosen ones into the rider texture. Shirt and helmet share one code path, told apart by a
 * Kind record. OnStart restores the choices and lists, then loads the overlay images; browsing and
 * adding change the index, texture and overlay together; ExitEditMode renders the layout and saves
 * it as the custom skin. Download spans many frames, so it looks at the lists and index afresh
 * when its answer arrives.
 */
#include "Scripts/SkinGen/SkinStorage.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "Scripts/Helpers/Utils.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "Scripts/SkinGen/CustomSkinFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/http/Http.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiActions.h"

namespace Zelvarra {

// What differs between the shirt and the helmet side of the storage.
struct SkinStorage::Kind {
  // Pointers to members, read as this->*(k.list), so the records hold no object and can be static.
  std::vector<SkinData> SkinStorage::*list;
  int SkinStorage::*current;
  zel::Weak<zel::UiInputField> SkinStorage::*input;
  std::string SkinStorage::*folder;
  zel::Material* SkinStorage::*mat;
  std::unique_ptr<zel::Texture> SkinStorage::*texture;
  zel::Weak<zel::Node> SkinStorage::*uv;
  const char* dataKey;
  const char* currentKey;
  // Handed to Download, which uses it to look the record up again.
  bool helmet;
};

namespace {

bool Blank(const std::string& s) {
  // True for an empty string too. The unsigned type matters: isspace is undefined for the negative
  // values accented bytes can have as plain char.
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// The cache's file names come from stored lists an edited settings file could change: only the
// hash of the entry's own link names a file.
void CheckHashes(std::vector<SkinData>& list, const char* key) {
  for (auto& e : list) {
    const std::string h = SkinData::HashOf(e.link);
    if (e.hash != h) {
      zel::Log::Warning(std::string("Hash de skin corrigido em ") + key + ": " + e.link);
      // Corrected in memory only; the next SaveSkins writes it back.
      e.hash = h;
    }
  }
}

}  // namespace

const SkinStorage::Kind& SkinStorage::Shirt() {
  // Filled by position in the order of Kind's fields. The two keys have the same type, so swapping
  // them would still compile.
  static const Kind k{&SkinStorage::shirts,       &SkinStorage::currentShirt, &SkinStorage::shirtInput,
                      &SkinStorage::shirtsPath,   &SkinStorage::shirtMat,     &SkinStorage::shirtTexture,
                      &SkinStorage::shirtUV,      SettingKeys::kShirtsData,   SettingKeys::kCurrentShirt,
                      false};
  return k;
}

const SkinStorage::Kind& SkinStorage::Helmet() {
  static const Kind k{&SkinStorage::helmets,      &SkinStorage::currentHelmet, &SkinStorage::helmetInput,
                      &SkinStorage::helmetPath,   &SkinStorage::helmetMat,     &SkinStorage::helmetTexture,
                      &SkinStorage::helmetUV,     SettingKeys::kHelmetsData,   SettingKeys::kCurrentHelmet,
                      true};
  return k;
}

// The lambdas ignore the call's arguments: the Add methods read the link from their input fields.
void SkinStorage::RegisterActions() {
  using zel::UiActions;
  using zel::UiCallArgs;
  using S = SkinStorage;
  UiActions::Register<S>("SkinStorage", "EnterEditMode", [](S& s, const UiCallArgs&) { s.EnterEditMode(); });
  UiActions::Register<S>("SkinStorage", "ExitEditMode", [](S& s, const UiCallArgs&) { s.ExitEditMode(); });
  UiActions::Register<S>("SkinStorage", "ToggleGloves", [](S& s, const UiCallArgs&) { s.ToggleGloves(); });
  UiActions::Register<S>("SkinStorage", "NextHelmet", [](S& s, const UiCallArgs&) { s.NextHelmet(); });
  UiActions::Register<S>("SkinStorage", "PreviousHelmet", [](S& s, const UiCallArgs&) { s.PreviousHelmet(); });
  UiActions::Register<S>("SkinStorage", "NextShirt", [](S& s, const UiCallArgs&) { s.NextShirt(); });
  UiActions::Register<S>("SkinStorage", "PreviousShirt", [](S& s, const UiCallArgs&) { s.PreviousShirt(); });
  UiActions::Register<S>("SkinStorage", "AddShirt", [](S& s, const UiCallArgs&) { s.AddShirt(); });
  UiActions::Register<S>("SkinStorage", "AddHelmet", [](S& s, const UiCallArgs&) { s.AddHelmet(); });
}

void SkinStorage::OnStart() {
  const std::string folder = engine().GetSystem<zel::Device>().PersistentDataPath();
  if (folder.empty()) zel::Log::Error("Pasta de dados indisponível: skins não serão guardadas");
  if (!folder.empty()) {
    shirtsPath = folder + "Shirts";
    helmetPath = folder + "Helmets";
    skinPath = CustomSkinFile::PathIn(folder);
  }
  auto& store = engine().GetSystem<zel::Settings>().store();
  currentShirt = store.GetInt(SettingKeys::kCurrentShirt, -1);
  currentHelmet = store.GetInt(SettingKeys::kCurrentHelmet, -1);
  const int g = store.GetInt(SettingKeys::kGloves, 0);
  ShowNode(glovesUV, g == 1);
  if (playerZelMat) playerZelMat->mainTexture = defaultSkin;
  if (currentShirt != -1 || currentHelmet != -1 || g != 0) {
    // A missing or damaged file leaves the stock texture; the next edit writes a new one.
    auto skin = skinPath.empty() ? zel::Result<std::unique_ptr<zel::Texture>>(zel::Error{"sem pasta de dados"})
                                 : CustomSkinFile::Load(skinPath);
    if (!skin) {
      zel::Log::Warning("customSkin ilegível, usando a skin padrão: " + skin.error());
    } else {
      generatedSkin = std::move(skin.value());
      if (playerZelMat) playerZelMat->mainTexture = generatedSkin.get();
    }
  }
  // A first setting from the index alone; UpdateUVs at the end hides an overlay whose image did
  // not load.
  ShowNode(shirtUV, currentShirt != -1);
  ShowNode(helmetUV, currentHelmet != -1);
  for (const std::string* p : {&shirtsPath, &helmetPath})
    if (!p->empty())
      if (auto r = zel::CreateFolder(*p); !r) zel::Log::Error("Não foi possível criar " + *p + ": " + r.error());
  // The lists must be filled before the cache is read: against an empty list a stored index of 2
  // is out of bounds and would be reset to -1.
  LoadSkins();
  LoadHelmetFromCache();
  LoadShirtFromCache();
  UpdateUVs();
}

void SkinStorage::OnDisable() {
  // The shared material goes back to the stock texture, since the one it shows may be owned by
  // this object.
  if (playerZelMat) playerZelMat->mainTexture = defaultSkin;
  if (auto* cam = skingenCam.get())
    if (auto* c = cam->GetComponent<zel::Camera>()) c->targetTexture = nullptr;
}

void SkinStorage::OnDestroy() {
  // The overlay materials are shared assets that outlive this menu: they must not keep our textures.
  if (shirtMat && shirtMat->mainTexture == shirtTexture.get()) shirtMat->mainTexture = nullptr;
  // Compared first, so a texture put there by someone else stays.
  if (helmetMat && helmetMat->mainTexture == helmetTexture.get()) helmetMat->mainTexture = nullptr;
  if (playerZelMat && playerZelMat->mainTexture != defaultSkin) playerZelMat->mainTexture = defaultSkin;
}

void SkinStorage::ShowNode(const zel::Weak<zel::Node>& n, bool on) {
  if (auto* node = n.get()) node->SetActive(on);
}

// The gloves have no member of their own: the stored value is their state.
bool SkinStorage::GlovesOn() { return engine().GetSystem<zel::Settings>().store().GetInt(SettingKeys::kGloves, 0) == 1; }

void SkinStorage::LoadSkins() {
  auto& store = engine().GetSystem<zel::Settings>().store();
  for (const Kind* k : {&Shirt(), &Helmet()}) {
    // Without a stored list the member keeps what it already holds.
    if (!store.HasKey(k->dataKey)) continue;
    auto items = Utils::FromJson<SkinData>(store.GetString(k->dataKey, ""));
    CheckHashes(items, k->dataKey);
    auto& list = this->*(k->list);
    // Appended, not replaced: a second call on the same object would double the entries.
    list.insert(list.end(), items.begin(), items.end());
  }
}

void SkinStorage::LoadShirtFromCache() { LoadFromCache(Shirt()); }
void SkinStorage::LoadHelmetFromCache() { LoadFromCache(Helmet()); }

// Swaps one kind's overlay image for the cached file of its current entry. An index of -1 returns
// with the old texture still held, and UpdateUVs then hides the overlay by its index test.
void SkinStorage::LoadFromCache(const Kind& k) {
  int& current = this->*(k.current);
  auto& texture = this->*(k.texture);
  zel::Material* mat = this->*(k.mat);
  if (current == -1) return;
  const auto& list = this->*(k.list);
  // With 3 entries, 3 or -2 ends here and becomes "none", in memory only until the next save.
  if (current < 0 || current >= static_cast<int>(list.size())) {
    zel::Log::Error("Index fora dos limites do arquivo.");
    current = -1;
    return;
  }
  const std::string& hash = list[static_cast<size_t>(current)].hash;
  // The old image goes before the new one is read, so a failed load shows no overlay, not the
  // previous skin.
  texture.reset();
  if (mat) mat->mainTexture = nullptr;
  const std::string& folder = this->*(k.folder);
  auto bytes = folder.empty() ? zel::Result<std::string>(zel::Error{"sem pasta de dados"})
                              : zel::ReadWholeFile(folder + "/" + hash, static_cast<size_t>(kMaxDownloadBytes));
  // A read error is carried over into `image`, so the one test below covers both steps.
  auto image = bytes ? zel::Texture::Decode(std::vector<uint8_t>(bytes.value().begin(), bytes.value().end()))
                     : zel::Result<std::unique_ptr<zel::Texture>>(zel::Error{bytes.error()});
  // The set accepts a hash once, so browsing back and forth does not repeat the warning. The index
  // stays on the entry.
  if (!image) {
    // An entry whose download failed has no file: it shows no overlay.
    if (missingLogged_.insert(hash).second) zel::Log::Warning("Skin fora do cache: " + hash + " (" + image.error() + ")");
    return;
  }
  texture = std::move(image.value());
  if (mat) mat->mainTexture = texture.get();
}

// Works out what is visible from the index and the texture, so callers run it once both are
// settled.
void SkinStorage::UpdateUVs() {
  // An overlay shows only with an image on it: a chosen entry without a cached file shows none.
  ShowNode(shirtUV, currentShirt != -1 && shirtTexture);
  ShowNode(helmetUV, currentHelmet != -1 && helmetTexture);
  ShowNode(glovesUV, GlovesOn());
}

// Steps the choice by one and brings image and overlay into line with it. The index is changed in
// memory only; SaveSkins stores it.
void SkinStorage::Browse(const Kind& k, int step) {
  const auto& list = this->*(k.list);
  int& current = this->*(k.current);
  if (list.empty()) {
    PlayAviso();
    return;
  }
  const int next = current + step;
  // -1 is a valid stop, meaning none worn. With 3 entries the choice runs from -1 to 2, and a step
  // past either end does nothing: it does not wrap round.
  if (next < -1 || next >= static_cast<int>(list.size())) return;
  current = next;
  LoadFromCache(k);
  UpdateUVs();
}

void SkinStorage::NextShirt() { Browse(Shirt(), +1); }
void SkinStorage::PreviousShirt() { Browse(Shirt(), -1); }
void SkinStorage::NextHelmet() { Browse(Helmet(), +1); }
void SkinStorage::PreviousHelmet() { Browse(Helmet(), -1); }

// Stored at once, because the store is the only place the state is kept and SaveSkins does not
// write it.
void SkinStorage::ToggleGloves() {
  auto& store = engine().GetSystem<zel::Settings>().store();
  const int g = store.GetInt(SettingKeys::kGloves, 0);
  // Whatever is not 0 counts as on and goes to 0.
  store.SetInt(SettingKeys::kGloves, g == 0 ? 1 : 0);
  store.Flush();
  // `g` is the value before the change, so 0 means the gloves have just been put on.
  ShowNode(glovesUV, g == 0);
}

void SkinStorage::AddShirt() { Add(Shirt()); }
void SkinStorage::AddHelmet() { Add(Helmet()); }

// Makes the link a chosen entry straight away and lets the image follow. If the download fails the
// entry stays in the list without an overlay.
void SkinStorage::Add(const Kind& k) {
  auto* field = (this->*(k.input)).get();
  if (!field) return;
  // Copied, because the next line empties the field.
  const std::string link = field->text;
  field->SetTextWithoutNotify("");
  if (Blank(link)) {
    zel::Log::Warning("Link de skin vazio");
    return;
  }
  const std::string hash = SkinData::HashOf(link);
  auto& list = this->*(k.list);
  // A link already in the list changes nothing: neither the choice nor the file is touched, though
  // the field has been cleared.
  if (std::any_of(list.begin(), list.end(), [&](const SkinData& s) { return s.link == link; })) return;
  list.push_back({link, hash});
  int& current = this->*(k.current);
  // The entry just added is the last: the third one gets index 2.
  current = static_cast<int>(list.size()) - 1;
  // Until its image arrives the new entry has none to show.
  (this->*(k.texture)).reset();
  if (zel::Material* mat = this->*(k.mat)) mat->mainTexture = nullptr;
  UpdateUVs();
  StartRoutine(Download(link, hash, k.helmet));
  // Saved without waiting for the image, so the entry is kept even if the player leaves before it
  // arrives.
  SaveSkins();
  auto& store = engine().GetSystem<zel::Settings>().store();
  store.SetInt(k.currentKey, current);
  store.Flush();
}

// The strings are taken by value because the routine lives on after Add returns, when references
// to its locals would dangle. It fetches an image, checks it, writes it to the cache and shows it
// if its entry is still chosen.
zel::Routine SkinStorage::Download(std::string link, std::string hash, bool isHelmet) {
  const Kind& k = isHelmet ? Helmet() : Shirt();
  ++downloads_;
  zel::HttpRequest request;
  request.url = link;
  request.timeoutSeconds = kDownloadTimeout;
  request.maxBodyBytes = kMaxDownloadBytes;
  // The answer lands in a record the routine shares with the callback, so neither outlives it.
  auto answer = std::make_shared<std::optional<zel::HttpResult>>();
  zel::Http& http = engine().GetSystem<zel::Http>();
  // Leaving the menu ends the routine: the transfer it started ends with it.
  struct CancelOnExit {
    zel::Http& http;
    zel::HttpRequestId id;
    // Runs at each way out, whether the routine is dropped while waiting or reaches a co_return
    // after the answer has come.
    ~CancelOnExit() { http.Cancel(id); }
  } pending{http, http.Send(request, [answer](const zel::HttpResult& r) { *answer = r; })};
  while (!*answer) co_await zel::NextFrame();
  --downloads_;
  const zel::HttpResult& r = **answer;
  if (!r.ok()) {
    zel::Log::Warning(r.error);
    co_return;
  }
  // The size is read from the header first, so an oversized image never gets its pixels allocated.
  auto size = zel::Texture::PeekSize(r.body);
  if (!size) {
    zel::Log::Warning("Skin Invalida");
    co_return;
  }
  // Either side over the limit refuses the image; nothing is written, so the entry stays without a
  // file.
  if (size.value().x > kMaxSkinSide || size.value().y > kMaxSkinSide) {
    zel::Log::Warning("Considere reduzir a resolucao da skin para 512x512");
    co_return;
  }
  // A readable header does not prove that the pixels are whole, so decoding is checked as well.
  auto image = zel::Texture::Decode(r.body);
  if (!image) {
    zel::Log::Warning("Skin Invalida");
    co_return;
  }
  // Encoded again, so the cache holds PNG files whatever format the link served.
  const std::vector<uint8_t> png = image.value()->EncodeToPNG();
  const std::string& folder = this->*(k.folder);
  // A failed write is logged and the routine goes on: the image can still be shown from memory.
  if (folder.empty() || png.empty()) {
    zel::Log::Error("Skin não guardada: " + hash);
  } else if (auto w = zel::WriteFileAtomic(folder + "/" + hash,
                                          std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
             !w) {
    zel::Log::Error("Skin não guardada: " + w.error());
  }
  // The player may have browsed on meanwhile: the image shows only while its entry is the chosen one.
  const auto& list = this->*(k.list);
  const int current = this->*(k.current);
  // Compared by hash, not by the index held when the transfer began. The bounds come first, as the
  // choice may now be -1.
  if (current < 0 || current >= static_cast<int>(list.size()) || list[static_cast<size_t>(current)].hash != hash)
    co_return;
  auto& texture = this->*(k.texture);
  texture = std::move(image.value());
  if (zel::Material* mat = this->*(k.mat)) mat->mainTexture = texture.get();
  UpdateUVs();
}

void SkinStorage::PlayAviso() {
  auto* cg = avisoCG.get();
  // Starts only while the notice is invisible and no run is going, so repeated presses do not
  // stack several fades on one alpha.
  if (!cg || cg->alpha >= 0.01f || avisoRunning_) return;
  StartRoutine(Aviso());
}

// Shows the notice at full strength for about a second, then fades it evenly over two: half a
// second into the fade alpha is 0.75. The weak handle is fetched again after each wait, as the
// group may be gone by then.
zel::Routine SkinStorage::Aviso() {
  avisoRunning_ = true;
  if (auto* cg = avisoCG.get()) cg->alpha = 1.0f;
  for (float held = 0.0f; held < 1.0f;) {
    co_await zel::NextFrame();
    held += time().deltaTime;
  }
  for (float t = 0.0f; t < 2.0f;) {
    co_await zel::NextFrame();
    t += time().deltaTime;
    if (auto* cg = avisoCG.get()) cg->alpha = std::max(0.0f, 1.0f - t / 2.0f);
  }
  // Ends at exactly 0, below the threshold PlayAviso tests, so the notice can be shown again.
  if (auto* cg = avisoCG.get()) cg->alpha = 0.0f;
  avisoRunning_ = false;
}

// Lets the composing camera draw into a texture the rider wears, and swaps the menu for the edit
// screen.
void SkinStorage::EnterEditMode() {
  if (editing()) return;
  // The same size as the texture ExitEditMode reads it into, so pixels are copied one to one.
  skinRT = std::make_unique<zel::RenderTexture>(CustomSkinFile::kSize, CustomSkinFile::kSize, 24);
  skinRT->wrapMode = zel::WrapMode::Repeat;
  // The rider wears the render target itself, so a changed overlay appears on the body as soon as
  // the camera draws it.
  if (playerZelMat) playerZelMat->mainTexture = skinRT.get();
  if (auto* cam = skingenCam.get())
    if (auto* c = cam->GetComponent<zel::Camera>()) c->targetTexture = skinRT.get();
  ShowNode(menuCam, false);
  ShowNode(playerCam, true);
  ShowNode(skingenCam, true);
  for (auto& n : menuUI) ShowNode(n, false);
  ShowNode(editUI, true);
}

// Renders the layout a last time, keeps it as a plain texture, writes it to disk and returns to
// the menu. When rendering is not possible the earlier skin and its file are left as they are.
void SkinStorage::ExitEditMode() {
  if (!editing()) return;
  // Looked up with the form that may give null, which the test below relies on.
  auto* rs = engine().FindSystem<zel::RenderSystem>();
  zel::Camera* composer = skingenCam.get() ? skingenCam.get()->GetComponent<zel::Camera>() : nullptr;
  if (!rs || !rs->HasGpu() || !composer) {
    // Nothing was drawn: a black texture saved would replace the player's last good one.
    zel::Log::Warning("Sem renderização: customSkin não foi gerada");
  } else {
    // The layout may have changed after the last frame drawn (an image that just arrived).
    composer->Render();
    // The former generatedSkin can be freed here because the rider material has pointed at skinRT
    // since EnterEditMode.
    generatedSkin = std::make_unique<zel::Texture>(CustomSkinFile::kSize, CustomSkinFile::kSize, zel::TextureFormat::RGB8);
    // ReadPixels takes the active target, so skinRT is made active for the read and released after
    // it.
    rs->SetActiveTarget(skinRT.get());
    rs->ReadPixels(*generatedSkin, 0, 0, CustomSkinFile::kSize, CustomSkinFile::kSize);
    rs->SetActiveTarget(nullptr);
    generatedSkin->Apply();
    const std::vector<uint8_t> png = generatedSkin->EncodeToPNG();
    // On a failed write the new skin is still worn from memory, while the file keeps its earlier
    // content.
    if (skinPath.empty() || png.empty()) {
      zel::Log::Error("customSkin não gravada");
    } else if (auto w = zel::WriteFileAtomic(skinPath, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
               !w) {
      zel::Log::Error("customSkin não gravada: " + w.error());
    }
  }
  // Material and camera must both let go of skinRT before it is freed below. If no skin was ever
  // made, the stock texture is worn.
  if (playerZelMat) playerZelMat->mainTexture = generatedSkin ? generatedSkin.get() : defaultSkin;
  if (composer) composer->targetTexture = nullptr;
  skinRT.reset();
  ShowNode(menuCam, true);
  ShowNode(playerCam, false);
  ShowNode(skingenCam, false);
  ShowNode(editUI, false);
  for (auto& n : menuUI) ShowNode(n, true);
  // Choices made by browsing reach the store here.
  SaveSkins();
}

// Writes both lists with both indexes and flushes once, so an index is stored along with the list
// it points into.
void SkinStorage::SaveSkins() {
  auto& store = engine().GetSystem<zel::Settings>().store();
  store.SetString(SettingKeys::kShirtsData, Utils::ToJson(shirts));
  store.SetInt(SettingKeys::kCurrentShirt, currentShirt);
  store.SetString(SettingKeys::kHelmetsData, Utils::ToJson(helmets));
  store.SetInt(SettingKeys::kCurrentHelmet, currentHelmet);
  store.Flush();
}

}  // namespace Zelvarra
