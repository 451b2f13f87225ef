#include "app/WindowLoop.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "app/ExitCode.h"
#include "app/HeadlessLoop.h"
#include "app/RunStop.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"

namespace zelapp {

namespace {

/// A ride that holds its picture longer than this (10 s of frames) has failed to start.
constexpr int kHeldFramesMax = 600;

int Screenshot(zel::Engine& engine, zel::RenderSystem& rs, const WindowOptions& o) {
  // Game time advances in fixed frames, so the picture is the same on every machine: the frame
  // that ends at --at is the one captured.
  const float dt = kHeadlessFrame;
  const float runUp = std::max(0.0f, o.screenshotAt - dt);
  if (const int status = RunHeadless(engine, runUp, dt); RunStop::Requested()) return status;
  rs.present = false;
  rs.RequestCapture();
  engine.Frame(dt);
  // A held frame is never drawn: the picture is the first one shown at or after --at.
  for (int i = 0; i < kHeldFramesMax && rs.FramesHeld() && !RunStop::Requested(); ++i) engine.Frame(dt);
  auto img = rs.TakeCapture();
  if (!img) return Fail(ExitCode::Display, "screenshot: the frame was not captured");
  auto png = img->EncodeToPNG();
  std::ofstream out(o.screenshot, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (png.empty() || !out) return Fail(ExitCode::File, "screenshot: cannot write " + o.screenshot);
  zel::Log::Info("Captura gravada: " + o.screenshot);
  // A run that failed while it rode (its message is in the picture) still fails.
  return RunStop::Status();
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
  if (!rs.OpenWindow(ws)) return Fail(ExitCode::Display, "no window could be opened (see the log above)");
  auto& input = engine.GetSystem<zel::Input>();
  auto& device = engine.GetSystem<zel::Device>();
  if (!o.screenshot.empty()) return Screenshot(engine, rs, o);
  zel::Log::Info("Janela aberta: " + std::to_string(ws.width) + "x" + std::to_string(ws.height));

  using clock = std::chrono::steady_clock;
  bool fullscreen = o.fullscreen;
  auto last = clock::now();
  while ((o.duration < 0 || engine.time.time < o.duration) && !RunStop::Requested()) {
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
  return RunStop::Status();
}

}  // namespace zelapp
