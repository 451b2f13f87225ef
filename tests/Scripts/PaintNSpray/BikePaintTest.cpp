// The paint component: defaults for a bike never painted, the palette rows, which slots take the
// palette, received and stored texts (garbled ones included), and the bike templates' own data.
#include <set>

#include "Scripts/Garage/Base/GarageData.h"
#include "Scripts/Garage/GarageSpawn.h"
#include "Scripts/PaintNSpray/ColorData.h"
#include "tests/Scripts/Multiplayer/NetPlayerRig.h"
#include "tests/Scripts/PaintNSpray/PaintFixture.h"

namespace zeltest {
namespace {

using Zelvarra::BikePaint;
using Zelvarra::ColorData;

const zel::Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

std::string Text(const zel::Color& a, const zel::Color& b, const zel::Color& c) {
  ColorData d;
  d.c0 = a;
  d.c1 = b;
  d.c2 = c;
  return d.ToJson();
}

void ExpectPalette(const zel::Texture* t, const zel::Color& c0, const zel::Color& c1, const zel::Color& c2) {
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->width(), 1);
  ASSERT_EQ(t->height(), 3);
  ExpectNear8(t->GetPixel(0, 0), c0, "row 0");
  ExpectNear8(t->GetPixel(0, 1), c1, "row 1");
  ExpectNear8(t->GetPixel(0, 2), c2, "row 2");
}

TEST(TextureGen, RowsFromTheBottom) {
  auto t = BikePaint::TextureGen(1, 3, kRed, kGreen, kBlue);
  EXPECT_EQ(t->format(), zel::TextureFormat::RGBA8);
  EXPECT_FALSE(t->mipmaps());
  EXPECT_EQ(t->filterMode, zel::FilterMode::Point);
  ExpectPalette(t.get(), kRed, kGreen, kBlue);
  // Taller textures split in thirds, the bottom third first.
  auto tall = BikePaint::TextureGen(2, 6, kRed, kGreen, kBlue);
  const zel::Color rows[6] = {kRed, kRed, kGreen, kGreen, kBlue, kBlue};
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(tall->GetPixel(x, y), rows[y]) << x << "," << y;
}

TEST_F(PaintTest, PaintsOnlyTheListedSlotsWithAFreshPalette) {
  BikePaint* bike = MakeBike();
  ASSERT_TRUE(bike);
  zel::Node* root = bike->node();
  zel::Material* shared = root->Find("Body")->GetComponent<zel::MeshRenderer>()->GetMaterial(0);
  const zel::Texture* sharedTex = shared->mainTexture;
  bike->c0 = kRed;
  bike->c1 = kGreen;
  bike->c2 = kBlue;
  bike->PaintBike();
  const zel::Texture* first = bike->Palette();
  ExpectPalette(first, kRed, kGreen, kBlue);
  EXPECT_EQ(PaletteOf(root->Find("Body"), 0), first);
  EXPECT_EQ(PaletteOf(root->Find("Wheel"), 1), first);
  EXPECT_EQ(PaletteOf(root->Find("Body"), 1), nullptr);   // the black slot
  EXPECT_EQ(PaletteOf(root->Find("Wheel"), 0), nullptr);  // the tyre
  EXPECT_EQ(PaletteOf(root->Find("Seat"), 0), nullptr);   // not a part
  EXPECT_EQ(shared->mainTexture, sharedTex);              // the shared material is never changed
  bike->c1 = kRed;
  bike->PaintBike();
  EXPECT_NE(bike->Palette(), first);
  EXPECT_EQ(PaletteOf(root->Find("Body"), 0), bike->Palette());
  ExpectPalette(bike->Palette(), kRed, kRed, kBlue);
}

TEST_F(PaintTest, KeepsWhatElseTheRendererSetsOnASlot) {
  BikePaint* bike = MakeBike();
  auto* body = bike->node()->Find("Body")->GetComponent<zel::MeshRenderer>();
  zel::MaterialPropertyBlock own;
  own.SetFloat("_Glow", 0.5f);
  body->SetPropertyBlock(own, 0);
  bike->PaintBike();
  EXPECT_EQ(body->GetPropertyBlock(0).GetFloat("_Glow"), 0.5f);
  EXPECT_EQ(body->GetPropertyBlock(0).GetTexture("_MainTex"), bike->Palette());
}

TEST_F(PaintTest, OutsideTheGarageABikePaintsOnlyWhenAsked) {
  BikePaint* bike = MakeBike();
  Frame();
  EXPECT_EQ(bike->Palette(), nullptr);
  EXPECT_EQ(PaletteOf(bike->node()->Find("Body"), 0), nullptr);
  // The local rider's bike: its stored colours.
  store.SetString("testbike_colordata", Text(kBlue, kGreen, kRed));
  bike->LocalPlayerColor();
  ExpectPalette(bike->Palette(), kBlue, kGreen, kRed);
  EXPECT_EQ(bike->color_data_mp, Text(kBlue, kGreen, kRed));
}

TEST_F(PaintTest, ReceivedTextPaintsEverySlotAndStoresNothing) {
  BikePaint* bike = MakeBike();
  Frame();
  // Slot 1 is not offered by the painter for this bike, yet data paints it.
  ASSERT_FALSE(bike->p1);
  bike->LoadColorsFromServer(Text(kRed, kGreen, kBlue));
  EXPECT_EQ(bike->c1, kGreen);
  ExpectPalette(bike->Palette(), kRed, kGreen, kBlue);
  EXPECT_FALSE(store.HasKey("testbike_colordata"));
  EXPECT_EQ(store.FlushCount(), 0);
  // A player who never painted sends nothing: the defaults.
  bike->LoadColorsFromServer("");
  ExpectPalette(bike->Palette(), bike->default0, bike->default1, bike->default2);
  EXPECT_TRUE(log.empty());
}

TEST_F(PaintTest, GarbledTextPaintsTheDefaultsWithOneLine) {
  const std::string cases[] = {
      "{",                                                                       // cut short
      "{\"c0\":1}",                                                              // wrong shape
      "{\"c0\":{\"r\":2,\"g\":0,\"b\":0,\"a\":1},\"c1\":{\"r\":0,\"g\":0,\"b\":0,\"a\":1},"
      "\"c2\":{\"r\":0,\"g\":0,\"b\":0,\"a\":1}}",                               // out of range
      "{\"c0\":{\"r\":NaN,\"g\":0,\"b\":0,\"a\":1}}",                            // NaN
  };
  BikePaint* bike = MakeBike();
  Frame();
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    // Received.
    bike->LoadColorsFromServer(Text(kRed, kGreen, kBlue));
    log.clear();
    bike->LoadColorsFromServer(text);
    ExpectPalette(bike->Palette(), bike->default0, bike->default1, bike->default2);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("testbike"), std::string::npos);
    // Stored: left as it is, and never passed on to other players.
    store.SetString("testbike_colordata", text);
    bike->color_data_mp = "";
    bike->c0 = kRed;
    log.clear();
    bike->LocalPlayerColor();
    EXPECT_EQ(bike->c0, bike->default0);
    EXPECT_EQ(bike->color_data_mp, "");
    EXPECT_EQ(Stored(), text);
    EXPECT_EQ(log.size(), 1u);
  }
}

// The templates' paint data: every bike of the list has its own identifier, paints its frame,
// fork and wheels, and its defaults are the factory palette its paint material shows unpainted.
TEST_F(PaintTest, EveryBikeTemplateCarriesItsFactoryPaint) {
  auto list = engine.assets().Load<Zelvarra::GarageData>("garage/GarageData.json");
  ASSERT_TRUE(list) << list.error();
  std::set<std::string> ids;
  for (const auto& entry : list.value()->bikes) {
    SCOPED_TRACE(entry.prefabGame);
    BikePaint* bike = MakeBike(entry.prefabGame);
    ASSERT_TRUE(bike);
    EXPECT_FALSE(bike->bikeID.empty());
    EXPECT_TRUE(ids.insert(bike->bikeID).second) << "shared identifier " << bike->bikeID;
    EXPECT_TRUE(bike->p0 && bike->p1);
    ASSERT_EQ(bike->parts.size(), 4u);
    for (const auto& part : bike->parts) {
      ASSERT_TRUE(part.mesh.get());
      for (int slot : part.index) {
        zel::Material* m = part.mesh->GetMaterial(static_cast<size_t>(slot));
        ASSERT_TRUE(m && m->mainTexture) << part.mesh->node()->Path() << " slot " << slot;
        ExpectPalette(m->mainTexture, bike->default0, bike->default1, bike->default2);
      }
    }
    engine.DestroyImmediate(bike->node());
  }
}

TEST_F(PaintTest, TheLocalBikeWearsItsStoredPaintAndTheOthersSeeIt) {
  auto list = engine.assets().Load<Zelvarra::GarageData>("garage/GarageData.json");
  ASSERT_TRUE(list) << list.error();
  auto made = engine.Instantiate(list.value()->bikes[0].prefabGame);
  ASSERT_TRUE(made);
  const std::string key = made.value()->GetComponent<BikePaint>()->StoreKey();
  engine.DestroyImmediate(made.value());

  NetPlayerRig rig(Wire::Memory);
  RideDevice& host = rig.Add("Ana", 0);
  host.engine->GetSystem<zel::Settings>().store().SetString(key, Text(kGreen, kBlue, kRed));
  rig.Use(host);
  ASSERT_TRUE(host.manager->StartHost());
  rig.hostPort = host.manager->ListenPort();
  RideDevice& other = rig.Join("Bia", 0);
  rig.Settle();
  Zelvarra::NetPlayer* own = rig.Local(host);
  ASSERT_TRUE(own && own->bike);
  ExpectPalette(PaletteOf(own->bike->Find("tchassis/FrameMesh"), 0), kGreen, kBlue, kRed);
  EXPECT_EQ(own->paint->color_data_mp, Text(kGreen, kBlue, kRed));
  // Ana's bike on Bia's screen.
  Zelvarra::NetPlayer* copy = rig.Player(other, own->netId());
  ASSERT_TRUE(copy && copy->bike);
  ExpectPalette(PaletteOf(copy->bike->Find("tchassis/FrameMesh"), 0), kGreen, kBlue, kRed);
}

class NetPaintTest : public PaintTest, public ::testing::WithParamInterface<Wire> {
 protected:
  /// The store key of the bike list's first bike.
  std::string FirstBikeKey() {
    auto list = engine.assets().Load<Zelvarra::GarageData>("garage/GarageData.json");
    EXPECT_TRUE(list) << list.error();
    if (!list) return "";
    auto made = engine.Instantiate(list.value()->bikes[0].prefabGame);
    EXPECT_TRUE(made);
    if (!made) return "";
    std::string key = made.value()->GetComponent<BikePaint>()->StoreKey();
    engine.DestroyImmediate(made.value());
    return key;
  }
  static const zel::Texture* FrameOf(Zelvarra::NetPlayer* p) {
    return p && p->bike ? PaletteOf(p->bike->Find("tchassis/FrameMesh"), 0) : nullptr;
  }
};

TEST_P(NetPaintTest, ALateJoinerSeesEarlierPaintAndGarbledTextFromAPeerPaintsTheDefaultsOnce) {
  const std::string key = FirstBikeKey();
  ASSERT_FALSE(key.empty());
  NetPlayerRig rig(GetParam());
  RideDevice& host = rig.StartHost("Host", 0);  // never painted
  RideDevice& ana = rig.Add("Ana", 0);
  ana.engine->GetSystem<zel::Settings>().store().SetString(key, Text(kGreen, kBlue, kRed));
  rig.Connect(ana);
  rig.Settle();
  RideDevice& late = rig.Join("Late", 0);
  rig.Settle();
  Zelvarra::NetPlayer* anaOwn = rig.Local(ana);
  const uint32_t anaId = anaOwn->netId(), hostId = rig.Local(host)->netId();
  // Only the kept variable told the late joiner.
  Zelvarra::NetPlayer* anaOnLate = rig.Player(late, anaId);
  ExpectPalette(FrameOf(anaOnLate), kGreen, kBlue, kRed);
  const BikePaint* p = anaOnLate->paint;
  ExpectPalette(FrameOf(rig.Player(late, hostId)), p->default0, p->default1, p->default2);

  // Ana's device sends colour text that does not parse: her copies go to the defaults, one line each.
  log.clear();
  anaOwn->CmdSetColorData(std::string("{\"c0\":"));
  Zelvarra::NetPlayer* anaOnHost = rig.Player(host, anaId);
  ASSERT_TRUE(rig.RunUntil([&] { return anaOnLate->bike_colors.get() == std::string("{\"c0\":"); }));
  rig.Settle();
  for (Zelvarra::NetPlayer* copy : {anaOnHost, anaOnLate})
    ExpectPalette(FrameOf(copy), p->default0, p->default1, p->default2);
  int lines = 0;
  for (const auto& line : log) lines += line.find("Cores inválidas") != std::string::npos;
  EXPECT_EQ(lines, 2) << "one line on each device that shows Ana's bike";
  // The owner's bike keeps the paint its owner sees.
  ExpectPalette(FrameOf(anaOwn), kGreen, kBlue, kRed);
}

INSTANTIATE_TEST_SUITE_P(Wires, NetPaintTest, ::testing::Values(Wire::Memory, Wire::Enet), WireName);

}  // namespace
}  // namespace zeltest
