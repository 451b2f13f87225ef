#pragma once
// The behaviour on each player object, one per connected player on every device. The owner's
// copy (the local player) creates the chosen bike, hands it to the input hub, the fall screen and
// the chase camera, and sends the bike's inputs, the rider's state and the crash flag to the host
// every frame. Every other copy creates the same bike with the same paint and skin, feeds the
// replicated inputs into its controller, plays the rider's states and ragdoll and shows the name
// above the rider's head. The bike's pose travels with the object's transform synchronisation.
//
// Everything a remote player sends is outside input: the host cuts names to the name editor's
// length and refuses skins that are not small PNG images; every copy checks again before
// showing (another build may host).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/core/Weak.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/render/TextLabel3D.h"
#include "platform/net/WireValue.h"

namespace zel {
class Material;
class MeshRenderer;
class Node;
class Texture;
}  // namespace zel

namespace Zelvarra {

class LocalServer;
class BikePaint;
class ZelController;
class ZelPlayer;

class NetPlayer : public zel::NetworkBehaviour {
 public:
  /// Characters the name editor allows; longer names from the network are cut.
  static constexpr size_t kNameChars = 12;
  /// Largest skin image accepted from the network, pixels per side.
  static constexpr int kMaxSkinSide = 1024;
  /// Side of the skin copy that travels, pixels.
  static constexpr int kSentSkinSide = 256;
  /// The label's scale is kNearScale up to kNearDistance metres from the camera and kFarScale
  /// from kFarDistance, linear between.
  static constexpr float kNearDistance = 5.0f, kFarDistance = 30.0f, kNearScale = 0.5f, kFarScale = 2.0f;

  zel::Weak<zel::Node> bike;
  zel::Weak<zel::Node> player;
  zel::Weak<ZelPlayer> zelplayer;
  zel::Weak<BikePaint> paint;
  zel::Weak<ZelController> moto;
  bool setupplayer = false;
  zel::Weak<zel::Node> bt;
  zel::Weak<zel::Node> namet;
  zel::Weak<zel::Node> camt;
  zel::Vec3 locscale{1, 1, 1};
  zel::SyncVar<zel::NetFloats> iptdata{this, zel::NetFloats(std::vector<float>(4, 0.0f)), &NetPlayer::OnSteerChanged};
  zel::SyncVar<zel::NetString> player_name{this, zel::NetString(), &NetPlayer::OnNameChanged};
  zel::SyncVar<int> anim_state{this, 0, &NetPlayer::OnAnimChanged};
  zel::SyncVar<bool> bike_crashed{this, false, &NetPlayer::OnCrashedChanged};
  zel::TextLabel3D* playername = nullptr;
  zel::SyncVar<int> bike_index{this, -1, &NetPlayer::OnBikeChanged};
  zel::SyncVar<zel::NetString> bike_colors{this, zel::NetString(), &NetPlayer::OnBikeColorChanged};
  zel::Weak<zel::MeshRenderer> targetRenderer;
  zel::Weak<zel::MeshRenderer> targetRenderer2;
  bool materialInstanced = false;
  zel::SyncVar<zel::NetBytes> serverSkinData{this, zel::NetBytes(), &NetPlayer::OnSkinReceived};
  ZEL_FIELDS(playername)

  /// Why this copy has no bike although its index arrived ("" otherwise): the ride has nothing
  /// to go on with when it is the local player's.
  std::string failure;

  zel::Command<float, float, float, float> CmdSendSteer{this, "CmdSendSteer", &NetPlayer::DoSendSteer};
  zel::Command<int> CmdSetAnim{this, "CmdSetAnim", &NetPlayer::DoSetAnim};
  zel::Command<zel::NetString, int> CmdSetPlayerData{this, "CmdSetPlayerData", &NetPlayer::DoSetPlayerData};
  zel::Command<bool> CmdCrashBike{this, "CmdCrashBike", &NetPlayer::DoCrashBike};
  zel::Command<zel::NetString> CmdSetColorData{this, "CmdSetColorData", &NetPlayer::DoSetColorData};
  zel::Command<zel::NetBytes> CmdSendSkin{this, "CmdSendSkin", &NetPlayer::DoSendSkin};
  zel::ClientRpc<zel::NetString> RpcChangeBikeColor{this, "RpcChangeBikeColor", &NetPlayer::DoRpcChangeBikeColor};
  zel::ClientRpc<zel::NetBytes> RpcApplySkin{this, "RpcApplySkin", &NetPlayer::DoRpcApplySkin};

  NetPlayer();
  ~NetPlayer() override;

  void OnStartLocalPlayer() override;
  void OnStopClient() override;
  void OnUpdate() override;
  void OnDestroy() override;

  void OnSteerChanged(const zel::NetFloats& old, const zel::NetFloats& value);
  void OnNameChanged(const zel::NetString& old, const zel::NetString& newname);
  void OnAnimChanged(int old, int newstate);
  void OnCrashedChanged(bool old, bool crashed);
  void OnBikeChanged(int old, int newbike);
  void OnBikeColorChanged(const zel::NetString& old, const zel::NetString& color_dt);
  void OnSkinReceived(const zel::NetBytes& oldData, const zel::NetBytes& newData);

  /// Sends a 256 x 256 PNG copy of the skin the player wears to the host (nothing without one).
  void SendSkin();
  /// A 256 x 256 RGBA copy of `src`, scaled to fit (null for no source).
  std::unique_ptr<zel::Texture> MakeReadable(const zel::Texture* src);
  /// Shows the PNG `data` on this copy's rider and ragdoll (their own material copies).
  void ApplyTexture(const zel::NetBytes& data);

  /// Why `data` cannot be a skin ("" when it can): absent, larger than a message may be, not a
  /// PNG, or an image larger than kMaxSkinSide on a side.
  static std::string SkinProblem(const zel::NetBytes& data);
  /// The name as shown: valid UTF-8 without control characters, at most kNameChars characters.
  static std::string ShownName(const zel::NetString& name);
  /// The name label's scale at `distance` metres from the camera.
  static float LabelScale(float distance);
  /// The skin texture shown on this copy's rider (null: the template's own).
  const zel::Texture* SkinTexture() const { return skin_.get(); }

 private:
  void DoSendSteer(float steer, float rev, float throttle, float speed);
  void DoSetAnim(int targetState);
  void DoSetPlayerData(zel::NetString newname, int bikeIndex);
  void DoCrashBike(bool crashed);
  void DoSetColorData(zel::NetString cdata);
  void DoSendSkin(zel::NetBytes texData);
  void DoRpcChangeBikeColor(zel::NetString texData);
  void DoRpcApplySkin(zel::NetBytes texData);

  /// The LocalServer beside the networking manager (null when none).
  LocalServer* Server() const;
  /// The bike's paint from colour text (absent or empty: the defaults).
  void ApplyColors(const zel::NetString& colors);
  void SetUpLocalBike();
  /// Puts the local bike on the map's start.
  void PutOnStart();
  /// Gives the rider's and the ragdoll's renderers their own material copies (once).
  void OwnMaterials();
  /// Makes `tex` the main texture of both renderers' materials.
  void ShowSkin(const zel::Texture* tex);
  void SetUpRemoteBike();
  void FindRider();
  void UpdateLabel();
  zel::Routine ShowAfterFirstFrame();
  /// Destroys the bike and the rider's ragdoll.
  void DestroyBike();

  std::vector<std::unique_ptr<zel::Material>> ownMaterials_;
  std::unique_ptr<zel::Texture> skin_;
  /// The colour text last painted on a copy (none yet: the bike's start-up paint).
  std::optional<std::string> shownColors_;
};

}  // namespace Zelvarra
