#include "app/WindowLoop.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"

namespace zelapp {

namespace {

int Screenshot(zel::Engine& engine, zel::RenderSystem& rs, const WindowOptions& o) {
  // Game time advances in fixed frames, so the picture is the same on every machine.
  const float dt = 1.0f / 60.0f;
  while (engine.time.time + dt < o.screenshotAt) engine.Frame(dt);
  rs.present = false;
  rs.RequestCapture();
  engine.Frame(dt);
  auto img = rs.TakeCapture();
  if (!img) {
    zel::Log::Error("Captura de tela falhou");
    return 1;
  }
  auto png = img->EncodeToPNG();
  std::ofstream out(o.screenshot, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (png.empty() || !out) {
    zel::Log::Error("Não foi possível gravar " + o.screenshot);
    return 1;
  }
  zel::Log::Info("Captura gravada: " + o.screenshot);
  return 0;
}

}  // namespace

int RunWindowed(zel::Engine& engine, const WindowOptions& o) {
  auto& rs = engine.GetSystem<zel::RenderSystem>();
  zel::WindowSettings ws;
  ws.width = o.width;
  ws.height = o.height;
  ws.fullscreen = o.fullscreen;
  ws.vsync = o.vsync && o.screenshot.empty();
  ws.hidden = !o.screenshot.empty();
  if (!rs.OpenWindow(ws)) return 1;
  auto& input = engine.GetSystem<zel::Input>();
  auto& device = engine.GetSystem<zel::Device>();
  if (!o.screenshot.empty()) return Screenshot(engine, rs, o);

  using clock = std::chrono::steady_clock;
  bool fullscreen = o.fullscreen;
  auto last = clock::now();
  while (o.duration < 0 || engine.time.time < o.duration) {
    auto start = clock::now();
    float dt = std::chrono::duration<float>(start - last).count();
    last = start;
    engine.Frame(dt);
    if ((input.escapeQuits && input.GetKeyDown(zel::Key::Escape)) || input.QuitRequested() || device.QuitRequested()) break;
    if (input.GetKeyDown(zel::Key::F11)) rs.SetFullscreen(fullscreen = !fullscreen);
    // Frame pacing: with vsync the swap already waits; the cap also holds when vsync is off or
    // the display is faster than the target (a 90 Hz target on a 144 Hz screen).
    int fps = device.targetFrameRate;
    if (fps > 0) {
      auto next = start + std::chrono::nanoseconds(1'000'000'000LL / fps);
      auto coarse = next - std::chrono::milliseconds(1);
      if (clock::now() < coarse) std::this_thread::sleep_until(coarse);
      while (clock::now() < next) std::this_thread::yield();
    }
  }
  return 0;
}

}  // namespace zelapp
