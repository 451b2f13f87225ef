// The networked player across devices in one process, on the in-memory transport and on ENet
// over 127.0.0.1: bikes, names, skins, crashes, the checks on what other players send, and a remote
// rider's hands on its moving bike's bars.
#include <gmock/gmock.h>

#include <cmath>

#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"
#include "platform/anim/TwoBoneIKConstraint.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "tests/Scripts/Multiplayer/NetPlayerRig.h"

using namespace zeltest;

namespace {

using Zelvarra::NetPlayer;

// A PNG of w x h pixels, one colour.
std::vector<uint8_t> Png(int w, int h, zel::Color c = {0.2f, 0.6f, 0.9f, 1.0f}) {
  zel::Texture t(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) t.SetPixel(x, y, c);
  return t.EncodeToPNG();
}

const zel::Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kYellow{1, 1, 0, 1};

// A composed rider skin as the editor saves it, 1024 x 1024 RGB: rows 0-511 `first`, the rest `second`.
std::unique_ptr<zel::Texture> Skin(zel::Color first, zel::Color second) {
  auto t = std::make_unique<zel::Texture>(1024, 1024, zel::TextureFormat::RGB8);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x) t->SetPixel(x, y, y < 512 ? first : second);
  return t;
}

// The small copy of Skin(first, second), the right way up.
void ExpectSentSkin(const zel::Texture* t, zel::Color first, zel::Color second) {
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->width(), NetPlayer::kSentSkinSide);
  ASSERT_EQ(t->height(), NetPlayer::kSentSkinSide);
  EXPECT_EQ(t->GetPixel(20, 40), first);
  EXPECT_EQ(t->GetPixel(200, 100), first);
  EXPECT_EQ(t->GetPixel(20, 160), second);
  EXPECT_EQ(t->GetPixel(200, 250), second);
}

// The third-person body is hidden while the ragdoll stands in for it.
bool RiderOnRagdoll(const Zelvarra::ZelPlayer* rider) { return rider->playermesh[1] && !rider->playermesh[1]->ActiveSelf(); }

class NetPlayerTest : public ::testing::TestWithParam<Wire> {
 protected:
  NetPlayerRig rig{GetParam()};
};

TEST_P(NetPlayerTest, LateJoinerSeesEveryEarlierBikeNameAndSkinFromTheFullStateAlone) {
  auto hostSkin = Skin(kRed, kBlue), anaSkin = Skin(kGreen, kYellow);
  RideDevice& host = rig.StartHost("Host", 0, hostSkin.get());
  RideDevice& a = rig.Join("Ana", 2, anaSkin.get());
  const uint32_t hostId = rig.Local(host)->netId(), anaId = rig.Local(a)->netId();
  rig.Settle();
  // Ana's skin reached the host as a call and as the kept variable.
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Player(host, anaId)->SkinTexture() != nullptr; }));

  RideDevice& late = rig.Join("Late", 1);
  rig.Settle();
  for (uint32_t id : {hostId, anaId}) {
    NetPlayer* seen = rig.Player(late, id);
    ASSERT_NE(seen, nullptr);
    SCOPED_TRACE("player " + std::to_string(id));
    ASSERT_NE(seen->bike.get(), nullptr) << "the bike from the full state";
    ASSERT_NE(seen->moto.get(), nullptr);
    EXPECT_FALSE(seen->moto->localplayer) << "another player's bike is not driven from here";
    EXPECT_EQ(seen->bike->parent(), seen->node()) << "the bike is the player object's child";
    ASSERT_NE(seen->playername, nullptr);
    EXPECT_EQ(seen->playername->text, id == hostId ? "Host" : "Ana");
    EXPECT_EQ(seen->playername->node()->parent(), seen->bike.get()) << "the label rides with the bike";
    // Both skins were sent before this device existed: each rider wears its owner's picture.
    if (id == hostId)
      ExpectSentSkin(seen->SkinTexture(), kRed, kBlue);
    else
      ExpectSentSkin(seen->SkinTexture(), kGreen, kYellow);
    ASSERT_NE(seen->targetRenderer.get(), nullptr);
    EXPECT_EQ(seen->targetRenderer->GetMaterial(0)->mainTexture, seen->SkinTexture());
  }
  EXPECT_EQ(rig.Player(late, anaId)->bike_index.get(), 2);
  // Each bike's model follows its index: Ana's is the list's third entry.
  EXPECT_EQ(rig.Player(late, anaId)->bike->name, rig.Local(a)->bike->name);
  EXPECT_NE(rig.Player(late, anaId)->bike->name, rig.Player(late, hostId)->bike->name);
  // The late joiner's own label is hidden; its bike is its own.
  NetPlayer* own = rig.Local(late);
  EXPECT_FALSE(own->playername->node()->ActiveSelf());
  EXPECT_TRUE(own->moto->localplayer);
}

TEST_P(NetPlayerTest, OwnersKeepTheirFullResolutionSkinWhileOthersGetTheSmallCopy) {
  auto skinH = Skin(kRed, kBlue), skinA = Skin(kGreen, kYellow), skinB = Skin(kBlue, kRed);
  RideDevice& host = rig.StartHost("Host", 0, skinH.get());
  RideDevice& a = rig.Join("Ana", 0, skinA.get());
  RideDevice& b = rig.Join("Bia", 0, skinB.get());
  rig.Settle();
  const std::pair<RideDevice*, std::pair<zel::Color, zel::Color>> owners[] = {
      {&host, {kRed, kBlue}}, {&a, {kGreen, kYellow}}, {&b, {kBlue, kRed}}};
  for (const auto& [owner, colours] : owners) {
    NetPlayer* mine = rig.Local(*owner);
    SCOPED_TRACE(mine->playername->text);
    EXPECT_EQ(mine->SkinTexture(), nullptr) << "nothing applied to the owner's own rider";
    EXPECT_FALSE(mine->materialInstanced);
    // The owner's rider wears what the ride's reader put on the shared material, full size.
    const zel::Texture* worn = mine->targetRenderer->GetMaterial(0)->mainTexture;
    ASSERT_NE(worn, nullptr);
    EXPECT_EQ(worn, owner->skinRead->generatedSkin.get());
    EXPECT_EQ(worn->width(), 1024);
    for (const auto& seer : owners) {
      RideDevice* other = seer.first;
      if (other == owner) continue;
      NetPlayer* copy = rig.Player(*other, mine->netId());
      ASSERT_TRUE(rig.RunUntil([&] { return copy->SkinTexture() != nullptr; }));
      ExpectSentSkin(copy->SkinTexture(), colours.first, colours.second);
      EXPECT_TRUE(copy->materialInstanced);
      // The copy's material is its own: the device's shared asset keeps its own player's skin.
      EXPECT_NE(copy->targetRenderer->GetMaterial(0), mine->targetRenderer->GetMaterial(0));
      EXPECT_EQ(copy->targetRenderer2->GetMaterial(0)->mainTexture, copy->SkinTexture()) << "the ragdoll too";
      EXPECT_EQ(other->skinRead->playerZelMat->mainTexture, other->skinRead->generatedSkin.get());
    }
  }
}

TEST_P(NetPlayerTest, WithoutAComposedSkinNothingIsSentAndEveryoneShowsTheStockTexture) {
  auto hostSkin = Skin(kRed, kBlue);
  RideDevice& host = rig.StartHost("Host", 0, hostSkin.get());
  RideDevice& a = rig.Join("Ana");  // chose nothing
  rig.Settle();
  NetPlayer* mine = rig.Local(a);
  NetPlayer* onHost = rig.Player(host, mine->netId());
  EXPECT_FALSE(onHost->serverSkinData.get().has_value()) << "nothing was sent";
  EXPECT_EQ(onHost->SkinTexture(), nullptr);
  // The host's shared rider material wears the host's own skin; Ana's copy there does not.
  ASSERT_EQ(host.skinRead->playerZelMat->mainTexture, host.skinRead->generatedSkin.get());
  for (zel::MeshRenderer* r : {onHost->targetRenderer.get(), onHost->targetRenderer2.get()}) {
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetMaterial(0)->mainTexture, host.skinRead->defaultSkin);
  }
  EXPECT_EQ(mine->targetRenderer->GetMaterial(0)->mainTexture, a.skinRead->defaultSkin);
  // The host's skin still reaches Ana.
  NetPlayer* hostOnA = rig.Player(a, rig.Local(host)->netId());
  ASSERT_TRUE(rig.RunUntil([&] { return hostOnA->SkinTexture() != nullptr; }));
  ExpectSentSkin(hostOnA->SkinTexture(), kRed, kBlue);
}

TEST_P(NetPlayerTest, ASecondPlayerDataKeepsTheBikeAndANeverPaintedBikeHasNoColourText) {
  RideDevice& host = rig.StartHost("Host");
  RideDevice& a = rig.Join("Ana", 0);
  NetPlayer* mine = rig.Local(a);
  const uint32_t id = mine->netId();
  zel::Node* bikeOnHost = rig.Player(host, id)->bike;
  zel::Node* bikeOnOwner = mine->bike;
  mine->CmdSetPlayerData(std::string("Ana2"), 3);
  ASSERT_TRUE(rig.RunUntil([&] { return mine->bike_index.get() == 3; }));
  rig.Settle();
  EXPECT_EQ(rig.Player(host, id)->bike_index.get(), 3);
  EXPECT_EQ(rig.Player(host, id)->bike.get(), bikeOnHost) << "a player's bike is made once";
  EXPECT_EQ(mine->bike.get(), bikeOnOwner);
  EXPECT_EQ(rig.Player(host, id)->playername->text, "Ana2");
  // Nobody painted: the text stays absent everywhere, so every copy keeps the defaults.
  for (RideDevice* d : {&host, &a}) EXPECT_FALSE(rig.Player(*d, id)->bike_colors.get().has_value());
}

TEST_P(NetPlayerTest, RemoteCrashFlagHandsThatRiderToTheRagdollAndBack) {
  RideDevice& host = rig.StartHost("Host");
  RideDevice& a = rig.Join("Ana");
  NetPlayer* mine = rig.Local(a);
  NetPlayer* onHost = rig.Player(host, mine->netId());
  Zelvarra::ZelPlayer* remoteRider = onHost->zelplayer;
  ASSERT_NE(remoteRider, nullptr);
  ASSERT_FALSE(RiderOnRagdoll(remoteRider));
  // The owner's bike lies crashed: the flag goes with every frame's commands.
  mine->moto->crashed = true;
  ASSERT_TRUE(rig.RunUntil([&] { return onHost->bike_crashed.get(); }));
  rig.Steps(2);
  EXPECT_TRUE(RiderOnRagdoll(remoteRider)) << "the copy's rider went to the ragdoll";
  EXPECT_FALSE(RiderOnRagdoll(mine->zelplayer)) << "the owner's own rider follows its own crash, not the flag";
  mine->moto->crashed = false;
  ASSERT_TRUE(rig.RunUntil([&] { return !onHost->bike_crashed.get(); }));
  rig.Steps(2);
  EXPECT_FALSE(RiderOnRagdoll(remoteRider)) << "and back on the bike";
}

TEST_P(NetPlayerTest, InputsOfTheOwnerDriveTheCopysControllerAndTheAnimationStateFollows) {
  RideDevice& host = rig.StartHost("Host");
  RideDevice& a = rig.Join("Ana");
  NetPlayer* mine = rig.Local(a);
  NetPlayer* onHost = rig.Player(host, mine->netId());
  // The owner's rider holds a wheelie and its bike a steady input: every frame sends them.
  mine->zelplayer->SetEnabled(false);
  mine->zelplayer->state = Zelvarra::AnimState::wheelie;
  mine->moto->SetEnabled(false);
  mine->moto->in_steering = -0.5f;
  mine->moto->in_acceleration = 1.0f;
  mine->moto->bikeSpeed = 42.0f;
  ASSERT_TRUE(rig.RunUntil([&] { return onHost->anim_state.get() == static_cast<int>(Zelvarra::AnimState::wheelie); }));
  rig.Steps(2);
  EXPECT_EQ(onHost->zelplayer->state, Zelvarra::AnimState::wheelie);
  EXPECT_FALSE(onHost->moto->localplayer);
  EXPECT_EQ(onHost->moto->in_steering, -0.5f);
  EXPECT_EQ(onHost->moto->in_acceleration, 1.0f);
}

TEST_P(NetPlayerTest, CommandsOnAnotherPlayersObjectAreRefused) {
  RideDevice& host = rig.StartHost("Host");
  RideDevice& a = rig.Join("Ana");
  RideDevice& b = rig.Join("Bia");
  const uint32_t bia = rig.Local(b)->netId();
  NetPlayer* biaOnA = rig.Player(a, bia);
  biaOnA->CmdSetPlayerData(std::string("Hacked"), 4);
  biaOnA->CmdSendSkin(zel::NetBytes(Png(8, 8)));
  rig.Settle();
  EXPECT_EQ(rig.Player(host, bia)->player_name.get(), std::string("Bia"));
  EXPECT_EQ(rig.Player(host, bia)->bike_index.get(), 0);
  EXPECT_EQ(rig.Player(host, bia)->playername->text, "Bia");
}

TEST_P(NetPlayerTest, WhatAnotherPlayerSendsIsCheckedBeforeAnyoneShowsIt) {
  auto skin = Skin(kGreen, kYellow);
  RideDevice& host = rig.StartHost("Host");
  RideDevice& a = rig.Join("Ana", 0, skin.get());
  RideDevice& b = rig.Join("Bia");
  NetPlayer* mine = rig.Local(a);
  const uint32_t id = mine->netId();
  NetPlayer* onHost = rig.Player(host, id);
  NetPlayer* onB = rig.Player(b, id);
  ASSERT_TRUE(rig.RunUntil([&] { return onB->SkinTexture() != nullptr; }));
  // The skin comes as a call and as the kept variable: each shows a fresh texture of the same picture.
  const zel::Color goodPixel = onB->SkinTexture()->GetPixel(128, 128);
  const size_t kept = onHost->serverSkinData.get()->size();

  // Skins that are refused: the host keeps the good one and nobody's rider changes.
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> badSkins = {
      {"not a PNG", std::vector<uint8_t>(1000, 0x42)},
      {"a PNG wider than 1024", Png(1025, 4)},
      {"a PNG taller than 1024", Png(4, 2048)},
      {"empty", {}},
  };
  for (const auto& [what, bytes] : badSkins) {
    SCOPED_TRACE(what);
    mine->CmdSendSkin(zel::NetBytes(bytes));
    rig.Settle();
    EXPECT_EQ(onHost->serverSkinData.get()->size(), kept);
    EXPECT_EQ(onB->SkinTexture()->width(), NetPlayer::kSentSkinSide);
    EXPECT_EQ(onB->SkinTexture()->GetPixel(128, 128), goodPixel);
  }
  // A square of 1024 is the largest accepted.
  mine->CmdSendSkin(zel::NetBytes(Png(1024, 1024)));
  ASSERT_TRUE(rig.RunUntil([&] { return onB->SkinTexture() && onB->SkinTexture()->width() == 1024; }));

  // A name longer than the name editor allows is cut before it is kept or shown.
  mine->CmdSetPlayerData(std::string("Abcdefghijklmnopqrstuvwxyz"), 0);
  ASSERT_TRUE(rig.RunUntil([&] { return onB->playername->text == "Abcdefghijkl"; }));
  EXPECT_EQ(onHost->player_name.get(), std::string("Abcdefghijkl"));
}

TEST_P(NetPlayerTest, ABikeIndexOutsideTheListMakesNoBikeAndTheOthersRideOn) {
  RideDevice& host = rig.StartHost("Host");
  RideDevice& a = rig.Join("Ana", 999);
  rig.Settle();
  NetPlayer* mine = rig.Local(a);
  EXPECT_EQ(mine->bike.get(), nullptr);
  EXPECT_FALSE(mine->failure.empty());
  NetPlayer* onHost = rig.Player(host, mine->netId());
  EXPECT_EQ(onHost->bike.get(), nullptr);
  // No bike: nothing is sent per frame, and the host's own player is untouched.
  EXPECT_EQ((*onHost->iptdata.get())[3], 0.0f);
  EXPECT_NE(rig.Player(a, rig.Local(host)->netId())->bike.get(), nullptr);
}

TEST_P(NetPlayerTest, ALeavingPlayersBikeGoesFromEveryOtherDevice) {
  RideDevice& host = rig.StartHost("Host");
  RideDevice& a = rig.Join("Ana");
  RideDevice& b = rig.Join("Bia");
  const uint32_t id = rig.Local(b)->netId();
  zel::Weak<zel::Node> onA = rig.Player(a, id)->bike.get();
  zel::Weak<zel::Node> onHost = rig.Player(host, id)->bike.get();
  ASSERT_TRUE(onA.get() && onHost.get());
  rig.Use(b);
  b.manager->StopClient();
  ASSERT_TRUE(rig.RunUntil([&] { return !onA.get() && !onHost.get(); }));
  EXPECT_EQ(a.manager->FindObject(id), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Wires, NetPlayerTest, ::testing::Values(Wire::Memory, Wire::Enet), WireName);

// Half size up to 5 m, double from 30 m, linear between.
TEST(NetPlayerLabel, ScaleWithTheCamerasDistance) {
  const struct {
    float metres, scale;
  } rows[] = {
      {0.0f, 0.5f},    // at the camera
      {5.0f, 0.5f},    // the near end
      {17.5f, 1.25f},  // half way
      {30.0f, 2.0f},   // the far end
      {300.0f, 2.0f},  // far beyond
  };
  for (auto r : rows) EXPECT_FLOAT_EQ(NetPlayer::LabelScale(r.metres), r.scale) << r.metres << " m";
}

TEST(NetPlayerLabel, LabelOverTheRemoteRidersHeadReadsFromTheCamera) {
  NetPlayerRig rig(Wire::Memory);
  RideDevice& host = rig.StartHost("Host");
  RideDevice& a = rig.Join("Ana");
  NetPlayer* onHost = rig.Player(host, rig.Local(a)->netId());
  ASSERT_TRUE(onHost->bt.get() && onHost->namet.get());
  zel::Node* cam = host.engine->CreateNode("Camera");
  onHost->camt = cam;
  for (float metres : {5.0f, 17.5f, 30.0f}) {
    cam->SetPosition(onHost->bt->Position() + zel::Vec3(0, 0.5f, 0) + zel::Vec3(metres, 0, 0));
    rig.Steps(1);
    cam->SetPosition(onHost->bt->Position() + zel::Vec3(0, 0.5f, 0) + zel::Vec3(metres, 0, 0));
    rig.Steps(1);
    zel::Node* label = onHost->namet;
    SCOPED_TRACE(std::to_string(metres) + " m");
    EXPECT_NEAR(label->LocalScale().x, NetPlayer::LabelScale(metres), 0.05f);
    EXPECT_LT(glm::length(label->Position() - (onHost->bt->Position() + zel::Vec3(0, 0.5f, 0))), 0.05f)
        << "half a metre over the head";
    // Its text faces along -z: that side looks at the camera.
    EXPECT_GT(glm::dot(-label->Forward(), glm::normalize(cam->Position() - label->Position())), 0.99f);
  }
}

// Text from other players as it is shown: what the name editor could have made.
TEST(NetPlayerName, ShownNameIsCutAndCleaned) {
  const struct {
    zel::NetString in;
    const char* shown;
  } rows[] = {
      {std::nullopt, ""},                                     // absent
      {std::string("Ana"), "Ana"},                            // as typed
      {std::string("Abcdefghijklm"), "Abcdefghijkl"},         // 13 characters: 12 kept
      {std::string("ÁÉÍÓÚÇáéíóúçãõ"), "ÁÉÍÓÚÇáéíóúç"},         // characters, not bytes
      {std::string("A\nB\tC\x7f"), "ABC"},                    // control characters dropped
      {std::string("a\xff\xfe" "b\xc3"), "ab"},               // bytes that are not UTF-8
      {std::string("\xed\xa0\x80z"), "z"},                    // an encoded surrogate
  };
  for (const auto& r : rows) EXPECT_EQ(NetPlayer::ShownName(r.in), r.shown);
}

TEST(NetPlayerSkin, MakeReadableScalesAnySizeTo256) {
  NetPlayerRig rig(Wire::Memory);
  RideDevice& host = rig.StartHost("Host");
  NetPlayer* p = rig.Local(host);
  for (auto [w, h] : {std::pair{1024, 1024}, {64, 32}, {300, 700}}) {
    zel::Texture src(w, h);
    // Left half red, right half blue: the halves stay halves.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) src.SetPixel(x, y, x < w / 2 ? zel::Color(1, 0, 0, 1) : zel::Color(0, 0, 1, 1));
    auto copy = p->MakeReadable(&src);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->width(), 256);
    EXPECT_EQ(copy->height(), 256);
    EXPECT_EQ(copy->GetPixel(10, 128).r, 1.0f);
    EXPECT_EQ(copy->GetPixel(245, 128).b, 1.0f);
  }
  EXPECT_EQ(p->MakeReadable(nullptr), nullptr);
}

}  // namespace

// Another player's rider holds the bars of its bike in every frame while the bike moves, turns
// and steers, on the host and on a client: its hands are posed on the frame's pose of the bike
// and its bars, not on those of the frame before.
TEST(NetPlayerRemoteRider, HandsStayOnTheBarsOfAMovingBike) {
  for (const bool hostViews : {false, true}) {
    SCOPED_TRACE(hostViews ? "the host sees the client's rider" : "a client sees the host's rider");
    NetPlayerRig rig(Wire::Memory);
    RideDevice& host = rig.StartHost("Host");
    RideDevice& a = rig.Join("Ana");
    RideDevice& viewer = hostViews ? host : a;
    NetPlayer* mine = rig.Local(hostViews ? a : host);
    ASSERT_TRUE(mine && mine->bike && mine->moto);
    // The owner's bike is carried along a curve at 15 m/s with the bar swinging, as if ridden.
    mine->moto->SetEnabled(false);
    for (auto* rb : mine->bike->GetComponentsInChildren<zel::RigidBody>(true)) rb->SetKinematic(true);
    NetPlayer* copy = rig.Player(viewer, mine->netId());
    ASSERT_TRUE(copy && copy->zelplayer && copy->moto);
    Zelvarra::ZelPlayer* rider = copy->zelplayer.get();
    ASSERT_TRUE(rider->armLIK && rider->armRIK && rider->handgripL && rider->handgripR);
    zel::TwoBoneIKConstraint* left = rider->armLIK;
    zel::TwoBoneIKConstraint* right = rider->armRIK;
    ASSERT_TRUE(left->tip && right->tip);
    auto gap = [&] {
      return std::max(glm::distance(left->tip->Position(), rider->handgripL->Position()),
                      glm::distance(right->tip->Position(), rider->handgripR->Position()));
    };
    // Headless nothing is drawn, and a rider nobody sees is not posed: its bodies count as drawn
    // in every picture, as on a screen where it is in view.
    auto inView = [&] {
      for (auto* r : copy->bike->GetComponentsInChildren<zel::MeshRenderer>(true))
        r->drawnFrame = viewer.engine->time.frameCount;
    };
    for (int i = 0; i < 60; ++i) {
      inView();
      rig.Step();
    }
    const float still = gap();
    float worst = 0, steered = 0;
    zel::Vec3 at = mine->bike->Position();
    const zel::Quat facing = mine->bike->Rotation();
    const zel::Vec3 copyFrom = copy->bike->Position();
    for (int i = 1; i <= 180; ++i) {
      const float t = static_cast<float>(i) * rig.dt;
      const zel::Quat turn = zel::AngleAxis(20.0f * t, zel::kUp) * facing;
      at += turn * zel::Vec3(0, 0, 1) * (15.0f * rig.dt);
      mine->bike->SetPositionAndRotation(at, turn);
      mine->moto->in_steering = 0.6f * std::sin(4.0f * t);
      inView();
      rig.Step();
      steered = std::max(steered, std::fabs(copy->moto->in_steering));
      if (i > 30) worst = std::max(worst, gap());
    }
    EXPECT_GT(glm::distance(copy->bike->Position(), copyFrom), 20.0f) << "the copy did not follow the owner's bike";
    EXPECT_GT(steered, 0.3f) << "the copy's bar did not follow the owner's";
    EXPECT_LT(worst, still + 0.01f) << "hands " << worst << " m off the grips (at rest " << still << " m)";
  }
}
