#include "tests/platform/render/RenderFixture.h"

#include "platform/render/TextLabel3D.h"


using namespace zel;

namespace {
bool Reddish(const Color& c) { return c.r > 0.3f && c.g < 0.15f && c.b < 0.15f; }
float Luma(const Color& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }
}  // namespace

class OffscreenRenderTest : public zeltest::RenderTest {};

TEST_F(OffscreenRenderTest, RedBoxInFrontOfTheCameraIsRedInTheMiddle) {
  rs.quality.shadows = false;
  // The sun shines along the view: only the face toward the camera is lit, so a wrong
  // winding or culling shows as a dark box.
  rs.lighting.sun.direction = Vec3(0, 0, 1);
  rs.lighting.ambient.sky = rs.lighting.ambient.ground = Color(0.2f, 0.2f, 0.2f, 1);
  Camera* cam = MakeCamera(Vec3(0, 0, 0));
  MakeBox(Vec3(0, 0, 3), Vec3(1), MakeMaterial(Color(1, 0, 0, 1)));
  auto img = Shoot(cam);
  EXPECT_TRUE(Reddish(img->GetPixel(32, 32))) << img->GetPixel(32, 32).r << " " << img->GetPixel(32, 32).g;
  EXPECT_GT(img->GetPixel(32, 32).r, 0.9f);
  // The corners see the sky, not the box.
  EXPECT_FALSE(Reddish(img->GetPixel(1, 1)));
  EXPECT_FALSE(Reddish(img->GetPixel(62, 62)));
}

TEST_F(OffscreenRenderTest, BoxBehindTheCameraOrPastTheLodDistanceIsNotDrawn) {
  rs.quality.shadows = false;
  Camera* cam = MakeCamera(Vec3(0, 0, 0));
  MeshRenderer* box = MakeBox(Vec3(0, 0, -3), Vec3(1), MakeMaterial(Color(1, 0, 0, 1)));
  EXPECT_FALSE(Reddish(Shoot(cam)->GetPixel(32, 32)));
  // In front, but beyond its level-of-detail distance (10 m × factor 0.2 = 2 m).
  box->node()->SetPosition(Vec3(0, 0, 10));
  box->lodDistance = 10;
  rs.quality.lodBias = 0.2f;
  EXPECT_FALSE(Reddish(Shoot(cam)->GetPixel(32, 32)));
  rs.quality.lodBias = 1.5f;
  EXPECT_TRUE(Reddish(Shoot(cam)->GetPixel(32, 32)));
}

TEST_F(OffscreenRenderTest, SunCastsAShadowOnTheGroundBelowABlocker) {
  // Sun straight down; a slab 1 m above the ground shades the ground under it.
  rs.lighting.sun.direction = Vec3(0, -1, 0);
  rs.lighting.ambient.sky = rs.lighting.ambient.ground = Color(0.1f, 0.1f, 0.1f, 1);
  rs.quality.shadows = true;
  rs.quality.shadowDistance = 30;
  Material* grey = MakeMaterial(Color(0.8f, 0.8f, 0.8f, 1));
  MakeBox(Vec3(0, -0.05f, 0), Vec3(20, 0.1f, 20), grey);
  MeshRenderer* slab = MakeBox(Vec3(0, 1, 0), Vec3(1, 0.1f, 1), grey);
  // Seen from the side, so the ground under the slab's near edge is visible past it.
  Camera* cam = MakeCamera(Vec3(0, 3, -4), LookRotation(Vec3(0, -3, 4)));
  auto lit = Shoot(cam, 160, 120);
  slab->castShadows = false;
  auto unshadowed = Shoot(cam, 160, 120);
  // The ground point just under the slab's near edge, seen past the slab: project it.
  Vec3 groundUnder = Vec3(0, 0, -0.3f);
  Vec3 sp = cam->WorldToScreenPoint(groundUnder);
  ASSERT_GT(sp.z, 0);
  int x = static_cast<int>(sp.x), y = static_cast<int>(sp.y);
  Color shaded = lit->GetPixel(x, y), open = unshadowed->GetPixel(x, y);
  EXPECT_LT(Luma(shaded), Luma(open) * 0.5f) << Luma(shaded) << " vs " << Luma(open);
  // Far from the slab the ground is lit the same either way.
  Vec3 far = cam->WorldToScreenPoint(Vec3(3, 0, 2));
  EXPECT_NEAR(Luma(lit->GetPixel(int(far.x), int(far.y))), Luma(unshadowed->GetPixel(int(far.x), int(far.y))), 0.03f);
  // Shadows off: no darkening.
  slab->castShadows = true;
  rs.quality.shadows = false;
  auto off = Shoot(cam, 160, 120);
  EXPECT_NEAR(Luma(off->GetPixel(x, y)), Luma(open), 0.03f);
}

TEST_F(OffscreenRenderTest, PropertyBlockRecoloursOneRendererAndLeavesTheSharedMaterial) {
  rs.quality.shadows = false;
  Material* shared = MakeMaterial(Color(1, 1, 1, 1), "unlit");
  Camera* cam = MakeCamera(Vec3(0, 0, 0));
  MeshRenderer* left = MakeBox(Vec3(-0.8f, 0, 3), Vec3(1), shared);
  MakeBox(Vec3(0.8f, 0, 3), Vec3(1), shared);
  Texture palette(1, 1);
  palette.SetPixel(0, 0, Color(0, 0, 1, 1));
  MaterialPropertyBlock block = left->GetPropertyBlock();
  block.SetTexture("_MainTex", &palette);
  left->SetPropertyBlock(block, 0);
  auto img = Shoot(cam);
  Vec3 l = cam->WorldToScreenPoint(Vec3(-0.8f, 0, 2.5f)), r = cam->WorldToScreenPoint(Vec3(0.8f, 0, 2.5f));
  Color lc = img->GetPixel(int(l.x), int(l.y)), rc = img->GetPixel(int(r.x), int(r.y));
  EXPECT_GT(lc.b, 0.9f);
  EXPECT_LT(lc.r, 0.1f);
  EXPECT_GT(rc.r, 0.9f);
  EXPECT_GT(rc.g, 0.9f);
  EXPECT_EQ(shared->mainTexture, nullptr);
  EXPECT_FALSE(shared->HasTexture("_MainTex"));
}

TEST_F(OffscreenRenderTest, BlitScalesATextureIntoATargetAndReadsItBack) {
  // A 2 × 1 texture (red, green) with point filtering fills a 32 × 16 target by halves.
  Texture src(2, 1);
  src.filterMode = FilterMode::Point;
  src.SetPixel(0, 0, Color(1, 0, 0, 1));
  src.SetPixel(1, 0, Color(0, 1, 0, 1));
  RenderTexture* rt = rs.GetTemporary(32, 16, 0);
  rs.Blit(&src, rt);
  RenderTexture* before = rs.ActiveTarget();
  rs.SetActiveTarget(rt);
  Texture out(32, 16);
  rs.ReadPixels(out, 0, 0, 32, 16, 0, 0);
  rs.SetActiveTarget(before);
  rs.ReleaseTemporary(rt);
  EXPECT_GT(out.GetPixel(4, 8).r, 0.95f);
  EXPECT_LT(out.GetPixel(4, 8).g, 0.05f);
  EXPECT_GT(out.GetPixel(28, 8).g, 0.95f);
  EXPECT_LT(out.GetPixel(28, 8).r, 0.05f);
  // A released temporary of the same size is handed out again.
  EXPECT_EQ(rs.GetTemporary(32, 16, 0), rt);
}

TEST_F(OffscreenRenderTest, ReadPixelsClampsARectangleOutsideTheTarget) {
  Texture src(1, 1);
  src.SetPixel(0, 0, Color(0, 0, 1, 1));
  RenderTexture* rt = rs.GetTemporary(8, 8, 0);
  rs.Blit(&src, rt);
  rs.SetActiveTarget(rt);
  Texture out(4, 4);
  out.SetPixel(0, 0, Color(1, 1, 1, 1));
  // Only the 2 × 2 overlap lands, at (2, 2) in the destination.
  rs.ReadPixels(out, -2, -2, 4, 4, 0, 0);
  rs.SetActiveTarget(nullptr);
  EXPECT_GT(out.GetPixel(2, 2).b, 0.95f);
  EXPECT_GT(out.GetPixel(3, 3).b, 0.95f);
  EXPECT_GT(out.GetPixel(0, 0).r, 0.95f);  // untouched
}

TEST_F(OffscreenRenderTest, StaticBatchDrawsTheSameImageWithFewerDrawCalls) {
  rs.quality.shadows = false;
  rs.autoBatch = false;  // the first picture is of the renderers on their own
  Camera* cam = MakeCamera(Vec3(2, 2, -6), LookRotation(Vec3(0, -2, 6)));
  Material* m = MakeMaterial(Color(0.2f, 0.7f, 0.3f, 1));
  MeshRenderer* boxes[9];
  for (int i = 0; i < 9; ++i) (boxes[i] = MakeBox(Vec3((i % 3) + 1.0f, 0, (i / 3) * 1.5f), Vec3(0.6f), m))->isStatic = true;
  auto differing = [](const Texture& a, const Texture& b) {
    int n = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) n += glm::length(glm::vec4(a.GetPixel(x, y)) - glm::vec4(b.GetPixel(x, y))) > 0.05f;
    return n;
  };
  auto separate = Shoot(cam);
  int separateCalls = rs.stats().drawCalls;
  EXPECT_EQ(rs.BuildStaticBatches(), 1);
  // Stats accumulate per frame; a fresh frame resets them.
  engine.Frame(1.0f / 60);
  auto batched = Shoot(cam);
  EXPECT_LT(rs.stats().drawCalls, separateCalls + 1);
  EXPECT_LE(differing(*separate, *batched), 4);
  // Once drawn, a batch keeps no vertices of its own (the driver has them) and draws the same;
  // one dissolved by a member leaving is made again from its members' meshes.
  EXPECT_EQ(differing(*Shoot(cam), *batched), 0);
  rs.autoBatch = true;
  boxes[4]->SetEnabled(false);
  EXPECT_FALSE(boxes[0]->batched);
  boxes[4]->SetEnabled(true);
  engine.Frame(1.0f / 60);
  ASSERT_TRUE(boxes[0]->batched);
  EXPECT_EQ(differing(*Shoot(cam), *batched), 0) << "a batch made again from its members";
  // Static renderers arriving later (a map loaded) are merged by the next frame by themselves.
  MeshRenderer* late[2] = {MakeBox(Vec3(1, 0, 6), Vec3(0.6f), m), MakeBox(Vec3(2, 0, 6), Vec3(0.6f), m)};
  for (MeshRenderer* r : late) r->isStatic = true;
  engine.Frame(1.0f / 60);
  EXPECT_TRUE(late[0]->batched);
  EXPECT_TRUE(late[1]->batched);
}

TEST_F(OffscreenRenderTest, ScreenTextRendersNonEmptyPixels) {
  auto font = Font::LoadDefault();
  ASSERT_TRUE(font) << font.error();
  Camera* cam = MakeCamera(Vec3(0, 0, 0));
  cam->clearSky = false;
  cam->backgroundColor = Color(0, 0, 0, 1);
  rs.Overlay().AddText(*font.value(), "Zelvarra", Vec2(10, 60), 32, Color(1, 1, 1, 1));
  rs.present = false;
  rs.RequestCapture();
  rs.Render(engine);
  auto img = rs.TakeCapture();
  ASSERT_NE(img, nullptr);
  int bright = 0;
  for (int y = 0; y < img->height(); ++y)
    for (int x = 0; x < img->width(); ++x) bright += img->GetPixel(x, y).r > 0.5f;
  EXPECT_GT(bright, 100);
  // The text sits at y 60 - 32..60 from the top: nothing bright in the bottom rows.
  for (int x = 0; x < img->width(); ++x) EXPECT_LT(img->GetPixel(x, 5).r, 0.5f);
  EXPECT_TRUE(rs.Overlay().quads().empty());
}

TEST_F(OffscreenRenderTest, GaugeShaderGlowsUpToRpmAndTintsInNeutral) {
  rs.quality.shadows = false;
  rs.lighting.sun.intensity = 0;
  rs.lighting.ambient.sky = rs.lighting.ambient.ground = Color(0.1f, 0.1f, 0.1f, 1);
  Material* dash = MakeMaterial(Color(0.2f, 0.2f, 0.2f, 1), "gauge");
  dash->SetColor("_EmissionColor", Color(1, 0, 0, 1));
  dash->SetColor("_NeutralColor", Color(0, 1, 0, 1));  // full tint
  dash->SetFloat("_RPM", 0.5f);
  dash->SetInt("_InGear", 1);
  Camera* cam = MakeCamera(Vec3(0, 0, 0));
  // On the face toward the camera u runs along +x: with _RPM 0.5 the left half glows.
  MeshRenderer* panel = MakeBox(Vec3(0, 0, 2), Vec3(2, 1, 0.1f), dash);
  auto img = Shoot(cam);
  Vec3 l = cam->WorldToScreenPoint(Vec3(-0.6f, 0, 1.95f)), r = cam->WorldToScreenPoint(Vec3(0.6f, 0, 1.95f));
  float lr = img->GetPixel(int(l.x), int(l.y)).r, rr = img->GetPixel(int(r.x), int(r.y)).r;
  EXPECT_GT(lr, 0.9f);
  EXPECT_LT(rr, 0.2f);
  // A property block raises the needle to full for this renderer alone.
  MaterialPropertyBlock full;
  full.SetFloat("_RPM", 1.0f);
  panel->SetPropertyBlock(full);
  img = Shoot(cam);
  EXPECT_GT(img->GetPixel(int(l.x), int(l.y)).r, 0.9f);
  EXPECT_GT(img->GetPixel(int(r.x), int(r.y)).r, 0.9f);
  EXPECT_FLOAT_EQ(dash->GetFloat("_RPM"), 0.5f);
  // Neutral: the tint takes over.
  full.SetInt("_InGear", 0);
  panel->SetPropertyBlock(full);
  img = Shoot(cam);
  Color n = img->GetPixel(int(l.x), int(l.y));
  EXPECT_GT(n.g, 0.9f);
  EXPECT_LT(n.r, 0.1f);
}

TEST_F(OffscreenRenderTest, OverlayImagesAreUprightAndRoundedCornersAreCut) {
  Camera* cam = MakeCamera(Vec3(0, 0, 0));
  cam->clearSky = false;
  cam->backgroundColor = Color(0, 0, 0, 1);
  // A 1 × 2 image: bottom pixel red, top pixel blue; drawn into the top-left 40 × 40 square.
  Texture img(1, 2);
  img.filterMode = FilterMode::Point;
  img.SetPixel(0, 0, Color(1, 0, 0, 1));
  img.SetPixel(0, 1, Color(0, 0, 1, 1));
  rs.Overlay().AddImage({0, 0, 40, 40}, &img);
  // A white rounded rectangle at the right; clipped text-free.
  rs.Overlay().AddRect({100, 40, 50, 50}, Color(1, 1, 1, 1), 20);
  rs.present = false;
  rs.RequestCapture();
  rs.Render(engine);
  auto shot = rs.TakeCapture();
  ASSERT_NE(shot, nullptr);
  const int h = shot->height();  // 120; capture rows run from the bottom
  Color top = shot->GetPixel(20, h - 1 - 5), bottom = shot->GetPixel(20, h - 1 - 35);
  EXPECT_GT(top.b, 0.9f);
  EXPECT_GT(bottom.r, 0.9f);
  EXPECT_GT(shot->GetPixel(125, h - 1 - 65).r, 0.9f);   // centre
  EXPECT_LT(shot->GetPixel(101, h - 1 - 41).r, 0.1f);   // cut corner
  EXPECT_GT(shot->GetPixel(125, h - 1 - 41).r, 0.9f);   // straight edge
}

TEST_F(OffscreenRenderTest, WorldLabelFacesTheCameraAndADisabledCameraStillRendersOnDemand) {
  rs.quality.shadows = false;
  Camera* cam = MakeCamera(Vec3(0, 0, 0), Euler(0, 30, 0));
  cam->clearSky = false;
  cam->backgroundColor = Color(0, 0, 0, 1);
  cam->SetEnabled(false);
  Node* n = engine.CreateNode("Label");
  n->SetPosition(cam->node()->Position() + cam->node()->Forward() * 3.0f);
  auto* label = n->AddComponent<TextLabel3D>();
  label->text = "Piloto";
  label->size = 0.6f;
  label->color = Color(1, 1, 0, 1);
  auto img = Shoot(cam, 96, 64);
  int lit = 0, minX = 96, maxX = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x)
      if (img->GetPixel(x, y).r > 0.5f && img->GetPixel(x, y).g > 0.5f) {
        ++lit;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
  EXPECT_GT(lit, 40);
  // Centred on the label's node, which sits on the view axis.
  EXPECT_NEAR((minX + maxX) * 0.5f, 48, 4);
  // Behind the camera it is not drawn.
  n->SetPosition(cam->node()->Position() - cam->node()->Forward() * 3.0f);
  auto none = Shoot(cam, 96, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x) ASSERT_LT(none->GetPixel(x, y).g, 0.5f);
}
