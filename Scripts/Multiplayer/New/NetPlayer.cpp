#include "Scripts/Multiplayer/New/NetPlayer.h"

#include <algorithm>

#include "Scripts/Cameras/CameraManager.h"
#include "Scripts/GameData/GameData.h"
#include "Scripts/Garage/GarageSpawn.h"
#include "Scripts/InputHUB/InputHUB.h"
#include "Scripts/Multiplayer/New/LocalServer.h"
#include "Scripts/PaintNSpray/BikePaint.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "Scripts/SkinGen/CustomSkinFile.h"
#include "Scripts/SkinGen/SkinRead.h"
#include "Scripts/UI/Geral.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/Camera/ZelCam.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"
#include "Scripts/Zelvarra/Player/ZelRagdoll.h"
#include "Scripts/Zelvarra/UI/FallManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/NetworkTransform.h"
#include "platform/net/Transport.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TextLabel3D.h"
#include "platform/render/Texture.h"

namespace Zelvarra {

namespace {

// Decodes one UTF-8 sequence at s[i]; its code point and length, or length 0 when invalid.
std::pair<uint32_t, size_t> NextCodePoint(const std::string& s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t c = b(i);
  if (c < 0x80) return {c, 1};
  size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (n == 0 || i + n > s.size()) return {0, 0};
  uint32_t cp = c & (0xFF >> (n + 1));
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not text.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return {0, 0};
  return {cp, n};
}

bool IsControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

uint32_t BigEndian32(const std::vector<uint8_t>& d, size_t at) {
  return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) | d[at + 3];
}

}  // namespace

NetPlayer::NetPlayer() = default;
NetPlayer::~NetPlayer() = default;

std::string NetPlayer::ShownName(const zel::NetString& name) {
  if (!name) return "";
  const std::string& s = *name;
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i < s.size() && chars < kNameChars;) {
    auto [cp, n] = NextCodePoint(s, i);
    if (n == 0) {
      ++i;  // a stray byte is dropped, not shown as garbage
      continue;
    }
    if (!IsControl(cp)) {
      out.append(s, i, n);
      ++chars;
    }
    i += n;
  }
  return out;
}

std::string NetPlayer::SkinProblem(const zel::NetBytes& data) {
  if (!data || data->empty()) return "vazia";
  const auto& d = *data;
  if (d.size() > zel::TransportLimits{}.maxMessage) return std::to_string(d.size()) + " bytes";
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The signature, then the first chunk: IHDR, 13 bytes, width and height first.
  if (d.size() < 33 || !std::equal(kSignature, kSignature + 8, d.begin()) || BigEndian32(d, 8) != 13 ||
      d[12] != 'I' || d[13] != 'H' || d[14] != 'D' || d[15] != 'R')
    return "não é PNG";
  const uint32_t w = BigEndian32(d, 16), h = BigEndian32(d, 20);
  if (w == 0 || h == 0 || w > kMaxSkinSide || h > kMaxSkinSide)
    return std::to_string(w) + " x " + std::to_string(h) + " pixels";
  return "";
}

float NetPlayer::LabelScale(float distance) {
  const float t = std::clamp((distance - kNearDistance) / (kFarDistance - kNearDistance), 0.0f, 1.0f);
  return kNearScale + t * (kFarScale - kNearScale);
}

LocalServer* NetPlayer::Server() const {
  zel::NetworkManager* m = manager();
  return m ? m->node()->GetComponent<LocalServer>() : nullptr;
}

// ---- Commands (run on the host) and calls (run on the other clients).

void NetPlayer::DoSendSteer(float steer, float rev, float throttle, float speed) {
  iptdata.Set(std::vector<float>{steer, rev, throttle, speed});
}

void NetPlayer::DoSetAnim(int targetState) { anim_state.Set(targetState); }

void NetPlayer::DoSetPlayerData(zel::NetString newname, int bikeIndex) {
  // Everyone is shown what the host keeps: a name the name editor could have made.
  player_name.Set(newname ? zel::NetString(ShownName(newname)) : zel::NetString());
  bike_index.Set(bikeIndex);
}

void NetPlayer::DoCrashBike(bool crashed) { bike_crashed.Set(crashed); }

void NetPlayer::DoSetColorData(zel::NetString cdata) {
  bike_colors.Set(cdata);
  RpcChangeBikeColor(cdata);
}

void NetPlayer::DoSendSkin(zel::NetBytes texData) {
  // Kept and sent on to every later joiner: refused here, it reaches nobody.
  if (std::string why = SkinProblem(texData); !why.empty()) {
    zel::Log::Warning("Pele recusada do jogador " + std::to_string(netId()) + ": " + why);
    return;
  }
  serverSkinData.Set(texData);
  RpcApplySkin(texData);
}

// The owner keeps its own paint and its full-resolution skin.
void NetPlayer::DoRpcChangeBikeColor(zel::NetString texData) {
  if (!isLocalPlayer()) ApplyColors(texData);
}

void NetPlayer::DoRpcApplySkin(zel::NetBytes texData) {
  if (!isLocalPlayer()) ApplyTexture(texData);
}

// ---- The local player.

void NetPlayer::OnStartLocalPlayer() {
  auto& store = engine().GetSystem<zel::Settings>().store();
  LocalServer* server = Server();
  std::string name = store.GetString(SettingKeys::kPlayerName, "");
  int bikeIndex = store.GetInt(SettingKeys::kBikeIndex, 0);
  if (server && server->nameOverride) name = *server->nameOverride;
  if (server && server->bikeOverride >= 0) {
    bikeIndex = server->bikeOverride;
  } else {
    // A stored choice from an older bike list rides the first bike rather than none.
    const GarageData* list = GarageSpawn::instance ? GarageSpawn::instance->garage : nullptr;
    if (list && (bikeIndex < 0 || static_cast<size_t>(bikeIndex) >= list->bikes.size())) {
      zel::Log::Warning("bikeindex salvo fora da lista: " + std::to_string(bikeIndex) + "; usando 0");
      bikeIndex = 0;
    }
  }
  CmdSetPlayerData(zel::NetString(name), bikeIndex);
  if (playername) playername->node()->SetActive(false);
}

void NetPlayer::OnUpdate() {
  if (isLocalPlayer()) {
    ZelPlayer* rider = zelplayer.get();
    ZelController* m = moto.get();
    if (rider) CmdSetAnim(static_cast<int>(rider->state));
    if (m) {
      m->localplayer = true;
      CmdSendSteer(m->in_steering, m->in_revving, m->in_acceleration, m->bikeSpeed);
      CmdCrashBike(m->crashed);
    }
    if (!setupplayer)
      if (LocalServer* server = Server()) {
        server->netplayer = this;
        setupplayer = true;
      }
    return;
  }
  if (ZelController* m = moto.get()) m->localplayer = false;
  UpdateLabel();
}

void NetPlayer::UpdateLabel() {
  zel::Node* cam = camt.get();
  zel::Node* label = namet.get();
  if (!cam || !label) return;
  const float d = glm::length(cam->Position() - label->Position());
  const float s = LabelScale(d);
  label->SetLocalScale({s, s, s});
  if (zel::Node* head = bt.get()) label->SetPosition(head->Position() + zel::Vec3(0, 0.5f, 0));
  const zel::Vec3 to = cam->Position() - label->Position();
  if (glm::length(to) < 1e-4f) return;
  label->SetRotation(zel::LookRotation(glm::normalize(to), zel::Vec3(0, 1, 0)));
  label->Rotate({0, 180, 0});
}

// ---- Change handlers.

void NetPlayer::OnSteerChanged(const zel::NetFloats&, const zel::NetFloats& value) {
  ZelController* m = moto.get();
  if (!m || m->localplayer || !value || value->size() < 4) return;
  const auto& v = *value;
  m->in_steering = v[0];
  m->in_revving = v[1];
  m->in_acceleration = v[2];
  m->bikeSpeed = v[3];
}

void NetPlayer::OnNameChanged(const zel::NetString&, const zel::NetString& newname) {
  if (playername) playername->text = ShownName(newname);
}

void NetPlayer::OnAnimChanged(int, int newstate) {
  if (isLocalPlayer()) return;
  if (ZelPlayer* rider = zelplayer.get()) rider->SetNewState(newstate);
}

void NetPlayer::OnCrashedChanged(bool, bool crashed) {
  if (isLocalPlayer()) return;
  if (ZelPlayer* rider = zelplayer.get()) rider->SwitchRemoteAnimRagdoll(crashed);
}

void NetPlayer::OnBikeColorChanged(const zel::NetString&, const zel::NetString& color_dt) {
  if (isLocalPlayer()) return;
  ApplyColors(color_dt);
}

void NetPlayer::OnSkinReceived(const zel::NetBytes&, const zel::NetBytes& newData) {
  if (!newData || newData->empty() || isLocalPlayer()) return;
  ApplyTexture(newData);
}

void NetPlayer::ApplyColors(const zel::NetString& text) {
  // Absent, empty or unreadable text: the bike's defaults. The same text comes twice to those
  // already riding (the call and the kept variable): painted, and a bad one reported, once.
  BikePaint* p = paint.get();
  const std::string colours = text.value_or("");
  if (!p || shownColors_ == colours) return;
  shownColors_ = colours;
  p->LoadColorsFromServer(colours);
}

void NetPlayer::OnBikeChanged(int, int newbike) {
  if (bike) return;  // a player's bike is created once
  if (!GarageSpawn::instance) {
    failure = "GarageSpawn não encontrado na cena";
    zel::Log::Error(failure);
    return;
  }
  const bool local = isLocalPlayer();
  auto& render = engine().GetSystem<zel::RenderSystem>();
  // The bike comes in the middle of a frame: that frame would draw it before its first start.
  if (local) render.HoldFrames(this);
  zel::Node* made = GarageSpawn::instance->InstantiateBike(newbike);
  if (!made) {
    failure = "Moto " + std::to_string(newbike) + " não criada";
    if (local) render.ReleaseFrames(this);
    return;
  }
  bike = made;
  moto = made->GetComponent<ZelController>();
  paint = made->GetComponent<BikePaint>();
  if (local)
    SetUpLocalBike();
  else
    SetUpRemoteBike();
  if (ZelPlayer* rider = zelplayer.get()) bt = rider->headIK ? rider->headIK->constrained.get() : nullptr;
  if (auto* sync = node()->GetComponent<zel::NetworkTransform>()) sync->SetTarget(bike);
  if (local) StartRoutine(ShowAfterFirstFrame());
}

void NetPlayer::PutOnStart() {
  // The map's start, the respawn point nearest to (0, 1, 0), as a restart does; the copies
  // follow the pose from wherever they were made.
  LocalServer* server = Server();
  GameData* gd = server ? server->gameData : nullptr;
  if (gd && gd->respawns() && !gd->respawns()->empty()) {
    RespawnInfo start = gd->GetClosestRespawn({0, 1, 0});
    bike->SetPositionAndRotation(start.point, start.dir);
  } else {
    zel::Log::Warning("Mapa sem pontos de respawn: moto na origem");
    bike->SetPositionAndRotation(zel::Vec3(0), zel::Quat(1, 0, 0, 0));
  }
}

void NetPlayer::FindRider() {
  zel::Node* b = bike.get();
  player = b ? b->FindDeep("PlayerZel") : nullptr;
  zelplayer = player ? player->GetComponent<ZelPlayer>() : nullptr;
  if (!zelplayer) {
    zel::Log::Info("Boneco não encontrado");
    return;
  }
  zel::Node* lod = player->FindDeep("PlayerZelLOD1");
  targetRenderer = lod ? lod->GetComponent<zel::MeshRenderer>() : nullptr;
  targetRenderer2 = zelplayer->ragdollMesh;
}

void NetPlayer::SetUpLocalBike() {
  PutOnStart();
  ZelController* m = moto.get();
  m->localplayer = true;
  if (InputHUB::Instance) InputHUB::Instance->player_bike = m;
  if (FallManager::Instance) FallManager::Instance->SetBike(m);
  if (CameraManager::instance && CameraManager::instance->zelcam) CameraManager::instance->zelcam->InitCam(m);
  // Paint: the stored colours, then to the others (absent: never painted).
  zel::NetString colours;
  if (BikePaint* p = paint.get()) {
    p->LocalPlayerColor();
    if (!p->color_data_mp.empty()) colours = p->color_data_mp;
  }
  CmdSetColorData(colours);
  bike->SetParent(node());
  FindRider();
  if (ZelPlayer* rider = zelplayer.get()) {
    rider->localplayer = true;
    rider->StartPlayer();
  }
  SendSkin();
}

void NetPlayer::SetUpRemoteBike() {
  bike->SetParent(node());
  if (playername) {
    zel::Node* label = playername->node();
    label->SetParent(bike);
    namet = label;
    locscale = label->LocalScale();
  }
  if (CameraManager::instance && CameraManager::instance->zelcam) camt = CameraManager::instance->zelcam->node();
  bike->SetPosition({0, 0.2f, 0});
  FindRider();
  if (ZelPlayer* rider = zelplayer.get()) rider->StartPlayer();
  // The rider material is shared, and this device's own skin is on it: the copy wears the
  // stock texture until (unless) its owner's skin arrives.
  if (SkinRead::instance && SkinRead::instance->defaultSkin) {
    OwnMaterials();
    ShowSkin(SkinRead::instance->defaultSkin);
  }
  // A bike never painted sends no text, so no change would come to paint its defaults.
  ApplyColors(bike_colors.get());
  // A late joiner's first state holds the rider's state and crash before the bike: shown now.
  if (bike_crashed.get()) OnCrashedChanged(false, true);
  if (anim_state.get() != 0) OnAnimChanged(0, anim_state.get());
  OnSteerChanged({}, iptdata.get());
}

zel::Routine NetPlayer::ShowAfterFirstFrame() {
  co_await zel::NextFrame();
  co_await zel::EndOfFrame();
  engine().GetSystem<zel::RenderSystem>().ReleaseFrames(this);
}

// ---- Skins.

std::unique_ptr<zel::Texture> NetPlayer::MakeReadable(const zel::Texture* src) {
  if (!src || src->width() <= 0 || src->height() <= 0) return nullptr;
  // A skin just read from its file still has its pixels (it was never drawn), so the copy is
  // sampled here rather than drawn through a render target and read back: the same picture,
  // headless too.
  auto out = std::make_unique<zel::Texture>(kSentSkinSide, kSentSkinSide, zel::TextureFormat::RGBA8, false);
  std::vector<zel::Color> px(static_cast<size_t>(kSentSkinSide) * kSentSkinSide);
  for (int y = 0; y < kSentSkinSide; ++y)
    for (int x = 0; x < kSentSkinSide; ++x) {
      // Nearest source pixel of this one's centre: scaled to fit, any size.
      const int sx = std::min(src->width() - 1, (2 * x + 1) * src->width() / (2 * kSentSkinSide));
      const int sy = std::min(src->height() - 1, (2 * y + 1) * src->height() / (2 * kSentSkinSide));
      px[static_cast<size_t>(y) * kSentSkinSide + x] = src->GetPixel(sx, sy);
    }
  out->SetPixels(px);
  out->Apply();
  return out;
}

void NetPlayer::SendSkin() {
  // The skin the owner wears (read again here: the reader may not have started yet). No skin
  // chosen: nothing is sent and every copy shows the stock texture. A missing or damaged file
  // was logged by the reader.
  const std::string folder = engine().GetSystem<zel::Device>().PersistentDataPath();
  auto worn = CustomSkinFile::LoadWorn(engine().GetSystem<zel::Settings>().store(), folder);
  if (!worn || !worn.value()) return;
  auto copy = MakeReadable(worn.value().get());
  if (!copy) return;
  std::vector<uint8_t> png = copy->EncodeToPNG();
  if (png.empty()) return;
  CmdSendSkin(zel::NetBytes(std::move(png)));
}

void NetPlayer::OwnMaterials() {
  if (materialInstanced) return;
  // Other riders share the material asset: this one gets its own copies.
  for (zel::MeshRenderer* r : {targetRenderer.get(), targetRenderer2.get()}) {
    if (!r) continue;
    for (zel::Material*& slot : r->materials) {
      if (!slot) continue;
      ownMaterials_.push_back(slot->Clone());
      slot = ownMaterials_.back().get();
    }
  }
  materialInstanced = true;
}

void NetPlayer::ShowSkin(const zel::Texture* tex) {
  for (zel::MeshRenderer* r : {targetRenderer.get(), targetRenderer2.get()})
    if (r)
      for (zel::Material* slot : r->materials)
        if (slot) slot->mainTexture = tex;
}

void NetPlayer::ApplyTexture(const zel::NetBytes& data) {
  if (!data || data->empty()) return;
  if (std::string why = SkinProblem(data); !why.empty()) {
    zel::Log::Warning("Pele recusada do jogador " + std::to_string(netId()) + ": " + why);
    return;
  }
  auto decoded = zel::Texture::Decode(*data);
  if (!decoded) {
    zel::Log::Warning("Pele recusada do jogador " + std::to_string(netId()) + ": " + decoded.error());
    return;
  }
  OwnMaterials();
  std::unique_ptr<zel::Texture> tex = std::move(decoded.value());
  ShowSkin(tex.get());
  skin_ = std::move(tex);  // the old skin is no longer drawn
}

// ---- Stopping.

void NetPlayer::DestroyBike() {
  if (ZelPlayer* rider = zelplayer.get())
    if (rider->_ragdoll && rider->_ragdoll->node() && !rider->_ragdoll->node()->IsDestroying())
      engine().Destroy(rider->_ragdoll->node());
  if (zel::Node* b = bike.get(); b && !b->IsDestroying()) engine().Destroy(b);
  bike = nullptr;
  moto = nullptr;
  zelplayer = nullptr;
  player = nullptr;
}

void NetPlayer::OnStopClient() {
  const bool local = isLocalPlayer();
  ZelController* m = moto.get();
  DestroyBike();
  if (!local) return;
  if (CameraManager::instance && CameraManager::instance->zelcam &&
      (!CameraManager::instance->zelcam->bike || CameraManager::instance->zelcam->bike.get() == m))
    CameraManager::instance->zelcam->initialized = false;
  LocalServer* server = Server();
  if ((server && server->Leaving()) || node()->IsDestroying() || (manager() && manager()->node()->IsDestroying()))
    return;  // the ride is going already
  if (!FallManager::Instance) return;
  if (server) {
    server->ReturnToMenu();
  } else if (auto* geral = FallManager::Instance->node()->GetComponent<Geral>()) {
    geral->IrParaCena("MENU");
  }
}

void NetPlayer::OnDestroy() {
  engine().GetSystem<zel::RenderSystem>().ReleaseFrames(this);
  // The bike is a child of this object and goes with it; its ragdoll is not.
  DestroyBike();
}

}  // namespace Zelvarra
