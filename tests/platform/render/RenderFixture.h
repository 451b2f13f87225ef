/*
 * Starts an engine with a hidden window for each test, then hands out cameras, boxes and materials
 * and turns them into pixels that a test can check. The constructor registers the render types and
 * tries to open the window; SetUp then decides whether the test body runs at all. What the helpers
 * make is owned by the fixture's lists, while nodes and tests hold raw pointers into them.
 */
#pragma once
// An engine with a real (offscreen, software) GL context for pixel tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "tests/support/OffscreenEngine.h"

namespace zeltest {

class RenderTest : public ::testing::Test {
 protected:
  RenderTest() : engine(OffscreenEngineSettings()), rs(engine.GetSystem<zel::RenderSystem>()) {
    engine.assets().roots.insert(engine.assets().roots.begin(), ZEL_TEST_ASSET_DIR);
    zel::RegisterRenderTypes();
    zel::WindowSettings ws;
    ws.width = 160;
    ws.height = 120;
    ws.hidden = true;
    auto r = rs.OpenWindow(ws);
    openError = r ? "" : r.error();
    rs.lightingFromScene = false;
    rs.quality.shadowResolution = zel::ShadowResolution::Medium;
  }
  void SetUp() override {
    if (!rs.HasGpu()) GTEST_SKIP() << "no GL context: " << openError;
  }
  zel::Camera* MakeCamera(zel::Vec3 pos, zel::Quat rot = zel::Quat(1, 0, 0, 0)) {
    zel::Node* n = engine.CreateNode("Camera");
    n->SetPositionAndRotation(pos, rot);
    auto* c = n->AddComponent<zel::Camera>();
    c->nearClipPlane = 0.1f;
    c->farClipPlane = 200.0f;
    return c;
  }
  zel::MeshRenderer* MakeBox(zel::Vec3 pos, zel::Vec3 size, zel::Material* mat) {
    zel::Node* n = engine.CreateNode("Box");
    n->SetPosition(pos);
    auto* r = n->AddComponent<zel::MeshRenderer>();
    meshes.push_back(zel::Mesh::Box(size));
    r->mesh = meshes.back().get();
    if (mat) r->materials = {mat};
    return r;
  }
  zel::Material* MakeMaterial(zel::Color c, const char* shader = "standard") {
    materials.push_back(std::make_unique<zel::Material>(shader));
    materials.back()->color = c;
    return materials.back().get();
  }
  /// Renders `cam` into a new target of w × h and reads it back.
  std::unique_ptr<zel::Texture> Shoot(zel::Camera* cam, int w = 64, int h = 64) {
    // The target stays in the list after the shot because the camera keeps pointing at it. Growing
    // the list moves only the owning pointers, so earlier targets keep their addresses.
    targets.push_back(std::make_unique<zel::RenderTexture>(w, h, 24));
    cam->targetTexture = targets.back().get();
    cam->Render();
    return rs.ReadTarget(cam->targetTexture);
  }
  // Must come before rs, which is bound from it. Members are destroyed in reverse order, so the
  // targets, materials and meshes below go while the engine still exists.
  zel::Engine engine;
  zel::RenderSystem& rs;
  std::string openError;
  std::vector<std::unique_ptr<zel::Mesh>> meshes;
  std::vector<std::unique_ptr<zel::Material>> materials;
  std::vector<std::unique_ptr<zel::RenderTexture>> targets;
};

}  // namespace zeltest
