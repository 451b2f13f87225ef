/*
 * Fills the two tables that loading depends on: component types by the name templates use, and
 * asset loaders by C++ type. RegisterGameTypes needs no engine; it calls the platform modules' and
 * the game's own group functions, adds single types between them, and binds the UI action that
 * feeds DEV's code entry. RegisterGameLoaders works on one engine's asset store, so a further
 * engine needs its own call.
 */
#include "Scripts/GameTypes.h"

#include "Scripts/DesafioTwin/DesafioTwin.h"
#include "Scripts/DesafioTwin/TriggerDesafio.h"
#include "Scripts/FPSMeter.h"
#include "Scripts/GetImagesWithoutSprite.h"
#include "Scripts/GameData/GameData.h"
#include "Scripts/Garage/Base/GarageData.h"
#include "Scripts/Garage/GarageTypes.h"
#include "Scripts/PaintNSpray/PaintTypes.h"
#include "Scripts/InputHUB/InputData.h"
#include "Scripts/Mapas/TerrainSurface.h"
#include "Scripts/Respawn/RespawnData.h"
#include "Scripts/SaveGame/SettingsTypes.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/Bike/ZelFX.h"
#include "Scripts/Zelvarra/Bike/ZelBikeSound.h"
#include "Scripts/Zelvarra/Bike/ATPanel.h"
#include "Scripts/Zelvarra/Bike/AnalogSpeedo.h"
#include "Scripts/Zelvarra/Bike/AnalogTacho.h"
#include "Scripts/Zelvarra/Bike/DigitalSpeedo.h"
#include "Scripts/Zelvarra/UI/GearLabel.h"
#include "Scripts/UI/FlowTypes.h"
#include "Scripts/UI/KeyHint.h"
#include "Scripts/UI/PitchGauge.h"
#include "Scripts/UI/ZelHUD.h"
#include "Scripts/Cameras/CameraManager.h"
#include "Scripts/InputHUB/InputBindings.h"
#include "Scripts/InputHUB/InputHUB.h"
#include "Scripts/TouchLook.h"
#include "Scripts/UI/RideButtons.h"
#include "Scripts/UI/TouchUI.h"
#include "Scripts/UI/TrickBtn.h"
#include "Scripts/UI/ZelButton.h"
#include "Scripts/UI/ZelDualButton.h"
#include "Scripts/Zelvarra/Camera/ZelCam.h"
#include "platform/audio/AudioTypes.h"
#include "platform/ui/UiTypes.h"
#include "Scripts/Zelvarra/Player/PlayerTypes.h"
#include "platform/anim/AnimatorController.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"
#include "Scripts/Zelvarra/UI/FallManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/FieldReader.h"
#include "platform/core/TypeRegistry.h"

#include "platform/audio/AudioTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderSystem.h"
#include "platform/input/Input.h"
#include "platform/device/Device.h"
#include "Scripts/Multiplayer/DiscoveryTypes.h"
#include "Scripts/Multiplayer/New/RideSceneTypes.h"
#include "Scripts/DEV.h"
#include "Scripts/SkinGen/SkinTypes.h"
#include "Scripts/ZelADs/PrivacyButton.h"
#include "Scripts/ZelADs/ZelADs.h"
#include "Scripts/ZelADs/ZelADsConsent.h"
#include "platform/ads/AdServices.h"
#include "platform/ui/UiActions.h"
#include <charconv>

namespace Zelvarra {

void RegisterGameTypes() {
  zel::RegisterCoreTypes();
  zel::RegisterPhysicsTypes();
  zel::RegisterRenderTypes();
  zel::RegisterAudioTypes();
  zel::RegisterInputTypes();
  zel::RegisterDeviceTypes();
  RegisterRideSceneTypes();
  using zel::TypeRegistry;
  // The string is the name a template uses for the type, so it must keep matching the templates
  // even when the C++ class is renamed. A new component class needs an entry here or in one of the
  // group functions before a template can name it.
  TypeRegistry::Register<ZelController>("ZelController");
  TypeRegistry::Register<FPSMeter>("FPSMeter");
  TypeRegistry::Register<GetImagesWithoutSprite>("GetImagesWithoutSprite");
  TypeRegistry::Register<ZelFX>("ZelFX");
  zel::RegisterUiTypes();
  TypeRegistry::Register<ZelBikeSound>("ZelBikeSound");
  TypeRegistry::Register<ATPanel>("ATPanel");
  TypeRegistry::Register<AnalogSpeedo>("AnalogSpeedo");
  TypeRegistry::Register<AnalogTacho>("AnalogTacho");
  TypeRegistry::Register<DigitalSpeedo>("DigitalSpeedo");
  TypeRegistry::Register<GearLabel>("GearLabel");
  TypeRegistry::Register<ZelHUD>("ZelHUD");
  TypeRegistry::Register<PitchGauge>("PitchGauge");
  TypeRegistry::Register<KeyHint>("KeyHint");
  RegisterPlayerTypes();
  RegisterSkinTypes();
  TypeRegistry::Register<FallManager>("FallManager");
  TypeRegistry::Register<DesafioTwin>("DesafioTwin");
  TypeRegistry::Register<TriggerDesafio>("TriggerDesafio");
  TypeRegistry::Register<RespawnData>("RespawnData");
  TypeRegistry::Register<TerrainSurface>("TerrainSurface");
  TypeRegistry::Register<ZelButton>("ZelButton");
  TypeRegistry::Register<ZelDualButton>("ZelDualButton");
  TypeRegistry::Register<TouchUI>("TouchUI");
  TypeRegistry::Register<TrickBtn>("TrickBtn");
  TypeRegistry::Register<RideButtons>("RideButtons");
  TypeRegistry::Register<InputHUB>("InputHUB");
  TypeRegistry::Register<ZelCam>("ZelCam");
  TypeRegistry::Register<CameraManager>("CameraManager");
  TypeRegistry::Register<TouchLook>("TouchLook");
  RegisterSettingsTypes();
  RegisterPaintTypes();
  RegisterFlowTypes();
  RegisterGarageTypes();
  RegisterDiscoveryTypes();
  zel::RegisterAdsTypes();
  TypeRegistry::Register<ZelADs>("ZelADs");
  TypeRegistry::Register<ZelADsConsent>("ZelADsConsent");
  TypeRegistry::Register<PrivacyButton>("PrivacyButton");
  TypeRegistry::Register<DEV>("DEV");
  // The action's argument arrives as text, so the lambda turns it into the int that KeyAdd takes.
  // A malformed value is logged and dropped here; passed on as 0 it could count as a wrong press
  // and switch the listener off.
  zel::UiActions::Register<DEV>("DEV", "KeyAdd", [](DEV& d, const zel::UiCallArgs& a) {
    int v = 0;
    auto [end, ec] = std::from_chars(a.arg.data(), a.arg.data() + a.arg.size(), v);
    // The whole text must be a number: "12" passes, "12x" stops at the x and fails the end check,
    // and an empty or too large value sets ec. from_chars skips no leading blanks and takes no
    // plus sign, so " 3" and "+3" fail too.
    if (ec != std::errc() || end != a.arg.data() + a.arg.size()) {
      zel::Log::Error("DEV.KeyAdd: valor inválido \"" + a.arg + "\"");
      return;
    }
    d.KeyAdd(v);
  });
}

void RegisterGameLoaders(zel::Engine& engine) {
  zel::RegisterRenderLoaders(engine);
  auto& assets = engine.assets();
  zel::RegisterAnimLoaders(assets);
  // GameData has its own loader because its default control scheme depends on the device, which a
  // plain field read cannot know. It asks the engine for the Device system while loading, so that
  // system must be there by the first GameData load.
  assets.RegisterLoader<GameData>(&GameData::Load);
  // This record and the next need no step beyond reading their fields, so the generic reader is
  // registered directly.
  assets.RegisterLoader<InputData>(&zel::FieldReader::LoadDataAsset<InputData>);
  assets.RegisterLoader<GarageData>(&zel::FieldReader::LoadDataAsset<GarageData>);
  assets.RegisterLoader<InputBindings>(&InputBindings::Load);
}

}  // namespace Zelvarra
