// Renderer submission costs for a map-sized scene: 2,000 meshes (boxes and wheels, 8 materials)
// spread over 200 × 100 m with the sun's shadows on, drawn as separate renderers and after
// static batching. "Collect" is the CPU work alone (culling, level of detail, sorting; no GL);
// "Frame" submits a whole frame to Mesa's software GL in an offscreen context (shadow pass
// included) and waits for it with glFinish-equivalent read-back of one pixel.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"

namespace {

struct Scene2000 {
  explicit Scene2000(bool windowed) : engine(Settings(windowed)), rs(engine.GetSystem<zel::RenderSystem>()) {
    if (windowed) {
      zel::WindowSettings ws;
      ws.width = 640;
      ws.height = 360;
      ws.hidden = true;
      ws.vsync = false;
      (void)rs.OpenWindow(ws);
    }
    rs.lightingFromScene = false;
    rs.quality.shadows = true;
    rs.quality.shadowDistance = 40;
    box = zel::Mesh::Box(zel::Vec3(1.0f));
    wheel = zel::Mesh::Cylinder(0.35f, 0.15f, 24, zel::Axis::X);
    for (int i = 0; i < 8; ++i) {
      mats.push_back(std::make_unique<zel::Material>());
      mats.back()->color = zel::Color(0.2f + 0.1f * i, 0.5f, 0.8f - 0.1f * i, 1);
    }
    for (int i = 0; i < 2000; ++i) {
      zel::Node* n = engine.CreateNode("m");
      n->SetPosition(zel::Vec3((i % 50) * 4.0f - 100.0f, 0.5f, (i / 50) * 2.5f - 10.0f));
      auto* r = n->AddComponent<zel::MeshRenderer>();
      r->mesh = (i % 3 == 0) ? wheel.get() : box.get();
      r->materials = {mats[static_cast<size_t>(i % 8)].get()};
      r->isStatic = true;
    }
    zel::Node* c = engine.CreateNode("cam");
    c->SetPositionAndRotation(zel::Vec3(0, 12, -20), zel::Euler(25, 0, 0));
    cam = c->AddComponent<zel::Camera>();
    cam->farClipPlane = 400;
  }
  static zel::EngineSettings Settings(bool windowed) {
    if (windowed) {
      setenv("SDL_VIDEODRIVER", "offscreen", 0);
      setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    }
    zel::EngineSettings s;
    s.headless = !windowed;
    return s;
  }
  zel::Engine engine;
  zel::RenderSystem& rs;
  std::unique_ptr<zel::Mesh> box, wheel;
  std::vector<std::unique_ptr<zel::Material>> mats;
  zel::Camera* cam = nullptr;
};

void BM_Collect2000(benchmark::State& state) {
  Scene2000 s(false);
  if (state.range(0)) s.rs.BuildStaticBatches();
  std::vector<zel::RenderSystem::DrawItem> items;
  for (auto _ : state) {
    s.rs.CollectDraws(*s.cam, items, true);
    s.rs.CollectDraws(*s.cam, items, false);
    benchmark::DoNotOptimize(items.data());
  }
  state.counters["items"] = static_cast<double>(items.size());
}
BENCHMARK(BM_Collect2000)->Arg(0)->Arg(1)->ArgName("batched")->Unit(benchmark::kMicrosecond);

void BM_Frame2000Shadows(benchmark::State& state) {
  Scene2000 s(true);
  if (!s.rs.HasGpu()) {
    state.SkipWithError("no GL context");
    return;
  }
  s.rs.present = false;
  if (state.range(0)) s.rs.BuildStaticBatches();
  zel::Texture px(1, 1);
  s.rs.Render(s.engine);  // uploads
  for (auto _ : state) {
    s.rs.Render(s.engine);
    s.rs.ReadPixels(px, 0, 0, 1, 1);  // waits for the frame
  }
  state.counters["draws"] = s.rs.stats().drawCalls;
  state.counters["shadow_draws"] = s.rs.stats().shadowDrawCalls;
}
BENCHMARK(BM_Frame2000Shadows)->Arg(0)->Arg(1)->ArgName("batched")->Unit(benchmark::kMillisecond);

}  // namespace
