#include "Scripts/Multiplayer/New/LocalServer.h"

#include <arpa/inet.h>

#include "Scripts/Multiplayer/New/NetPlayer.h"
#include "Scripts/Multiplayer/ServerAddress.h"
#include "Scripts/Multiplayer/ServerBroadcast.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "Scripts/UI/Geral.h"
#include "Scripts/UI/ScreenNotice.h"
#include "Scripts/ZelADs/ZelADs.h"
#include "Scripts/Zelvarra/UI/FallManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/net/NetworkManager.h"
#include "platform/render/RenderSystem.h"

namespace Zelvarra {

namespace {

bool IsDottedAddress(const std::string& s) {
  in_addr a{};
  return inet_pton(AF_INET, s.c_str(), &a) == 1;
}

}  // namespace

LocalServer* LocalServer::OfRide(zel::Engine& engine) {
  zel::Scene* game = engine.scenes().GetScene("GAME");
  if (!game) return nullptr;
  const auto roots = game->RootNodes();
  return roots.empty() ? nullptr : roots.front()->GetComponent<LocalServer>();
}

NetPlayer* LocalServer::LocalPlayer(zel::Engine& engine) {
  LocalServer* s = OfRide(engine);
  return s ? s->netplayer.get() : nullptr;
}

void LocalServer::OnCreate() {
  // Without the loading screen nothing covers the map until the local bike has had its first
  // frame: an empty map, then a rider in its bind pose.
  if (!engine().scenes().GetScene("LOADING")) {
    engine().GetSystem<zel::RenderSystem>().HoldFrames(this);
    holding_ = true;
  }
}

void LocalServer::OnStart() { StartRoutine(StartWithoutLoadingScreen()); }

zel::Routine LocalServer::StartWithoutLoadingScreen() {
  // The map scene is loaded beside this one; its respawn points reach the game record when it
  // starts, which is within the first frame. Under the loading screen the map comes later and
  // the loading routine starts the game then.
  co_await zel::NextFrame();
  if (engine().scenes().GetScene("LOADING") || started_) co_return;
  StartMP();
}

void LocalServer::StartMP() {
  if (started_) return;
  if (!ZelADs::Instance) {
    zel::Log::Warning("ZelADs não encontrado: jogo em rede não iniciado");
    ReleasePicture();
    return;
  }
  if (!networkManager) {
    zel::Log::Error("LocalServer sem networkManager");
    ReleasePicture();
    return;
  }
  started_ = true;
  networkManager->onClientDisconnect.Add(
      [this] {
        if (!leaving_) ReturnToMenu();
      },
      this);
  if (port > 0) networkManager->networkPort = port;

  Start how = start;
  std::string address = joinAddress;
  if (how == Start::Stored) {
    if (ZelADs::Instance->internetoff) {
      zel::Log::Info("Iniciando como Host OFFLINE");
      how = Start::Private;
    } else {
      const std::string stored = engine().GetSystem<zel::Settings>().store().GetString(SettingKeys::kServerIp, "");
      auto parsed = ServerAddress::Parse(stored);
      if (stored == "host") {
        how = Start::Host;
      } else if (stored.empty()) {
        // A lone ride: nothing chosen in the lobby.
        zel::Log::Info("Iniciando como Host privado");
        how = Start::Private;
      } else if (parsed) {
        how = Start::Join;
        address = parsed->host;
        if (parsed->port > 0) networkManager->networkPort = parsed->port;
      } else {
        zel::Log::Warning("serverip \"" + stored + "\" não é um endereço (" + parsed.error() +
                          "): iniciando como Host privado");
        how = Start::Private;
      }
    }
  }
  switch (how) {
    case Start::Private:
    case Start::Stored:
      // A private game is found by no one: any free port, so that two rides never collide.
      networkManager->networkPort = 0;
      if (!networkManager->StartHost()) zel::Log::Error("Host não iniciado");
      break;
    case Start::Host:
      zel::Log::Info("Iniciando como Host");
      if (!networkManager->StartHost()) {
        zel::Log::Error("Host não iniciado na porta " + std::to_string(networkManager->networkPort));
        break;
      }
      if (serverBroadcast) {
        // The lobbies list the name the others see over the bike.
        if (nameOverride) serverBroadcast->nameOverride = NetPlayer::ShownName(*nameOverride);
        serverBroadcast->StartAdvertising();
      }
      break;
    case Start::Join:
      zel::Log::Info("Iniciando como Client de " + address);
      clientOnly_ = true;
      if (IsDottedAddress(address)) {
        Connect(address);
      } else {
        // A host name: its address comes from a lookup that must not hold up the frame.
        resolving_ = true;
        resolveUntil_ = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<float>(resolveTimeout));
        resolveName_ = address;
        resolver.Start(address);
      }
      break;
  }
  if (!networkManager->isClient() && !resolving_) ReleasePicture();
}

void LocalServer::Connect(const std::string& address) {
  networkManager->networkAddress = address;
  if (!networkManager->StartClient()) ReturnToMenu();
}

void LocalServer::PollResolver() {
  if (resolver.Pending()) {
    if (std::chrono::steady_clock::now() < resolveUntil_) return;
    resolver.Cancel();
    resolving_ = false;
    zel::Log::Error("Endereço de " + resolveName_ + " não encontrado em " + std::to_string(resolveTimeout).substr(0, 4) + " s");
    ReturnToMenu(kHostNotFoundEn, kHostNotFoundPt);
    return;
  }
  resolving_ = false;
  auto answer = resolver.Answer();
  resolver.Cancel();
  if (!answer) {
    zel::Log::Error("Endereço de " + resolveName_ + " não encontrado: " + answer.error());
    ReturnToMenu(kHostNotFoundEn, kHostNotFoundPt);
    return;
  }
  zel::Log::Info(resolveName_ + " é " + answer.value());
  Connect(answer.value());
}

void LocalServer::OnUpdate() {
  if (resolving_) PollResolver();
  // The local bike holds the picture itself through its first frame.
  NetPlayer* p = netplayer.get();
  if (holding_ && started_ && !resolving_ && (!networkManager || !networkManager->isClient() || (p && (p->bike || !p->failure.empty()))))
    ReleasePicture();
}

void LocalServer::ReleasePicture() {
  if (!holding_) return;
  holding_ = false;
  engine().GetSystem<zel::RenderSystem>().ReleaseFrames(this);
}

void LocalServer::Stop() {
  if (!netplayer || !networkManager) return;
  leaving_ = true;
  if (networkManager->isServer())
    networkManager->StopHost();
  else
    networkManager->StopClient();
}

void LocalServer::ReturnToMenu(const char* noticeEn, const char* noticePt) {
  // While the ride scene goes (this object with it) the menu is on its way already.
  if (returned_ || leaving_ || node()->IsDestroying()) return;
  returned_ = true;
  ReleasePicture();
  if (clientOnly_) {
    const bool pt = engine().GetSystem<zel::Device>().SystemLanguageIsPortuguese();
    zel::Log::Info(std::string(noticePt) + ": voltando ao menu");
    ScreenNotice::Show(engine(), pt ? noticePt : noticeEn);
  }
  Geral* geral = FallManager::Instance ? FallManager::Instance->node()->GetComponent<Geral>() : nullptr;
  if (geral)
    geral->IrParaCena("MENU");
  else if (engine().scenes().BuildIndexOf("MENU") >= 0)
    engine().scenes().LoadScene("MENU");
}

void LocalServer::OnDestroy() {
  resolver.Cancel();
  resolving_ = false;
  ReleasePicture();
  Stop();
  leaving_ = true;
  if (networkManager) networkManager->onClientDisconnect.RemoveOwner(this);
}

}  // namespace Zelvarra
