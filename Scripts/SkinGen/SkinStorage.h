#pragma once
// The rider's shirts and helmets in the menu: the lists of links the player typed, their images
// downloaded once and cached in the data folder, browsing, the painted gloves, and the skin
// editor, where a camera composes the stock texture and the chosen overlays into one texture
// that the rider shows live and that is saved as "customSkin" when the editor closes.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Scripts/SkinGen/SkinData.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Routine.h"
#include "platform/core/Weak.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiInputField.h"

namespace Zelvarra {

class SkinStorage : public zel::Behaviour {
 public:
  using SkinData = Zelvarra::SkinData;

  /// Largest side of a downloaded image accepted, pixels.
  static constexpr int kMaxSkinSide = 2049;
  /// Limits of one download: a link is outside input.
  static constexpr float kDownloadTimeout = 20.0f;
  static constexpr int64_t kMaxDownloadBytes = 16 * 1024 * 1024;

  std::vector<SkinData> shirts, helmets;
  int currentShirt = -1, currentHelmet = -1;
  zel::Weak<zel::UiInputField> shirtInput, helmetInput;
  std::string shirtsPath, helmetPath;
  /// The shirt and helmet overlays' materials in the composition layout.
  zel::Material* shirtMat = nullptr;
  zel::Material* helmetMat = nullptr;
  /// The rider material every rider mesh shares.
  zel::Material* playerZelMat = nullptr;
  zel::Texture* defaultSkin = nullptr;
  std::unique_ptr<zel::Texture> generatedSkin;
  std::unique_ptr<zel::Texture> shirtTexture, helmetTexture;
  /// The warning shown when a browsed list is empty.
  zel::Weak<zel::UiGroup> avisoCG;
  zel::Weak<zel::Node> glovesUV, shirtUV, helmetUV;
  zel::Weak<zel::Node> menuCam, playerCam, skingenCam;
  std::unique_ptr<zel::RenderTexture> skinRT;
  std::string skinPath;
  /// The menu's own screens, hidden while the editor is open, and the editor's screen.
  std::vector<zel::Weak<zel::Node>> menuUI;
  zel::Weak<zel::Node> editUI;
  ZEL_FIELDS(shirtInput, helmetInput, shirtMat, helmetMat, playerZelMat, defaultSkin, avisoCG, glovesUV, shirtUV,
             helmetUV, menuCam, playerCam, skingenCam, menuUI, editUI)

  static void RegisterActions();

  void OnStart() override;
  void OnDisable() override;
  void OnDestroy() override;

  void EnterEditMode();
  void ExitEditMode();
  void ToggleGloves();
  void NextHelmet();
  void PreviousHelmet();
  void NextShirt();
  void PreviousShirt();
  void AddShirt();
  void AddHelmet();
  void SaveSkins();
  void LoadSkins();
  void LoadShirtFromCache();
  void LoadHelmetFromCache();
  void UpdateUVs();
  void PlayAviso();

  /// The editor is open.
  bool editing() const { return skinRT != nullptr; }
  /// Downloads started and not yet ended.
  int downloading() const { return downloads_; }

 private:
  struct Kind;
  void Add(const Kind& k);
  void LoadFromCache(const Kind& k);
  void Browse(const Kind& k, int step);
  zel::Routine Download(std::string link, std::string hash, bool isHelmet);
  zel::Routine Aviso();
  void ShowNode(const zel::Weak<zel::Node>& n, bool on);
  bool GlovesOn();
  const Kind& Shirt();
  const Kind& Helmet();

  int downloads_ = 0;
  bool avisoRunning_ = false;
  /// Cached files found missing, logged once each.
  std::set<std::string> missingLogged_;
};

}  // namespace Zelvarra
