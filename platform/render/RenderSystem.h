#pragma once
/// The renderer: owns the window's GL backend (none headless), the renderers, cameras, particle
/// systems and world labels that registered themselves, the frame's 2D overlay, the scene
/// lighting and the quality settings. Render() draws every camera (increasing depth) and then
/// the overlay; headless it only clears the overlay.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/core/Result.h"
#include "platform/core/Weak.h"
#include "platform/render/DrawList2D.h"
#include "platform/render/RenderSettings.h"

namespace zel {

class Component;
class Engine;
class Camera;
class MeshRenderer;
class ParticleSystem;
class TextLabel3D;
class Texture;
class RenderTexture;
class Mesh;
class Material;
class MaterialPropertyBlock;
class Scene;
class GlBackend;

struct WindowSettings {
  std::string title = "Zelvarra";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool resizable = true;
  bool vsync = true;
  /// Not shown (tests and screenshots).
  bool hidden = false;
};

struct RenderStats {
  int drawCalls = 0;
  int shadowDrawCalls = 0;
  int culled = 0;
  int triangles = 0;
  int shadowTriangles = 0;
};

class RenderSystem : public EngineSystem {
 public:
  explicit RenderSystem(Engine& engine);
  ~RenderSystem() override;
  int Order() const override { return 1000; }
  void BeginFrame(Engine&) override;
  void AfterUpdate(Engine&) override;
  void Render(Engine&) override;

  /// Opens the window and GL context (no-op headless or when already open).
  Result<void> OpenWindow(const WindowSettings& settings);
  /// True when a GL context exists.
  bool HasGpu() const { return backend_ != nullptr; }
  /// Swaps after each frame (off for offscreen work).
  bool present = true;
  void SetVSync(bool on);
  void SetFullscreen(bool on);

  /// Screen size in pixels: the window's drawable, or `headlessScreenSize` without one.
  Vec2 ScreenSize() const;
  Vec2 headlessScreenSize{1280, 720};

  QualitySettings quality;
  SceneLighting lighting;
  /// Lighting is read from the active scene's settings when the active scene changes.
  bool lightingFromScene = true;

  /// The 2D list drawn over the 3D view this frame (the UI fills it; cleared after drawing).
  DrawList2D& Overlay() { return overlay_; }

  // Render targets.
  /// A pooled target of this size (released with ReleaseTemporary).
  RenderTexture* GetTemporary(int width, int height, int depthBits = 0);
  void ReleaseTemporary(RenderTexture* rt);
  /// The target ReadPixels reads and Blit draws to by default (null: the screen).
  RenderTexture* ActiveTarget() const { return active_; }
  void SetActiveTarget(RenderTexture* rt) { active_ = rt; }
  /// Draws `src` scaled to fill `dst` (null: the screen).
  void Blit(const Texture* src, RenderTexture* dst);
  /// Copies a rectangle of the active target (pixels, bottom-left origin) into `dst` at (dx, dy).
  void ReadPixels(Texture& dst, int x, int y, int w, int h, int dx = 0, int dy = 0);
  /// Reads a whole target (null: the screen) into a new RGBA texture.
  std::unique_ptr<Texture> ReadTarget(RenderTexture* rt);

  /// Keeps the picture on screen as it is (nothing drawn, captured or presented) while `holder`
  /// lives and has not released it: a frame half built (a bike spawned, not yet posed) is never
  /// shown. A destroyed holder releases by itself.
  void HoldFrames(const Component* holder);
  void ReleaseFrames(const Component* holder);
  /// True while some live holder keeps the picture.
  bool FramesHeld() const;
  /// Frames drawn (or, headless, that would have been drawn) since the engine started.
  long framesShown() const { return framesShown_; }
  /// The engine frame (Time::frameCount) last drawn or, headless, that would have been; -1 before
  /// the first. Held frames do not count: a renderer drawn then was on the picture last shown.
  long lastShownFrame() const { return lastShownFrame_; }

  /// The next Render() also reads the finished screen image back (before presenting it).
  void RequestCapture() { captureRequested_ = true; }
  /// The image read by the last requested capture (null when none or headless).
  std::unique_ptr<Texture> TakeCapture();

  /// Draws one camera now (Camera::Render).
  void RenderCamera(Camera& cam);
  /// Merges static renderers sharing a material into batch meshes in 64 m cells; a static mesh
  /// wider than a cell and a half (a terrain) is cut into per-cell patches. Returns the batch count.
  int BuildStaticBatches();
  /// Render() merges static renderers added since the last frame before drawing (with a window:
  /// headless nothing is drawn, so nothing is merged).
  bool autoBatch = true;
  /// Draw calls, culled renderers of the last frame.
  const RenderStats& stats() const { return stats_; }

  /// Cameras that draw to the screen, the last one is the main camera (null when none).
  Camera* MainCamera() const;

  // Registration (components call these).
  void Add(MeshRenderer* r);
  void Remove(MeshRenderer* r);
  void Add(Camera* c);
  void Remove(Camera* c);
  void Add(ParticleSystem* p);
  void Remove(ParticleSystem* p);
  void Add(TextLabel3D* t);
  void Remove(TextLabel3D* t);
  const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
  const std::vector<Camera*>& cameras() const { return cameras_; }

  /// Draw submission without GL (benchmarks, tests): culls and sorts as Render would.
  struct DrawItem {
    const Mesh* mesh = nullptr;
    size_t slot = 0;
    const Material* material = nullptr;
    /// Per-renderer overrides (null: none).
    const MaterialPropertyBlock* block = nullptr;
    Mat4 model{1.0f};
    bool receiveShadows = true;
    /// Sort key: blend mode, shader, material, mesh.
    uint64_t key = 0;
    /// Camera distance, metres (transparent items sort back to front).
    float distance = 0;
  };
  /// Fills `out` with what `cam` would draw (after LOD culling), sorted by material.
  void CollectDraws(const Camera& cam, std::vector<DrawItem>& out, bool shadowPass = false);

  Engine& engine() { return engine_; }

 private:
  friend class GlBackend;
  void ApplySceneLighting();
  Engine& engine_;
  std::unique_ptr<GlBackend> backend_;
  DrawList2D overlay_;
  std::vector<MeshRenderer*> renderers_;
  std::vector<Camera*> cameras_;
  std::vector<ParticleSystem*> particles_;
  std::vector<TextLabel3D*> labels_;
  std::vector<std::unique_ptr<RenderTexture>> pool_;
  struct StaticBatch;
  void DropBatchOf(MeshRenderer* r);
  void ReleaseDrawnBatchData();
  std::vector<std::unique_ptr<StaticBatch>> batches_;
  bool staticPending_ = false;
  std::unique_ptr<Texture> capture_;
  bool captureRequested_ = false;
  std::vector<Weak<const Component>> holders_;
  long framesShown_ = 0;
  long lastShownFrame_ = -1;
  RenderTexture* active_ = nullptr;
  // A freed scene's address can come back for the next one: the name tells them apart.
  const Scene* lightingScene_ = nullptr;
  std::string lightingSceneName_;
  RenderStats stats_;
  // ZEL_RENDER_STATS=N logs the triangles drawn every N frames and the most a frame has had
  // (llvmpipe's memory follows that peak).
  long statsEvery_ = 0;
  int peakTriangles_ = 0;
};

/// Registers MeshRenderer, Camera, ParticleSystem, TextLabel3D and the asset loaders of meshes,
/// materials and textures.
void RegisterRenderTypes();
/// Registers the asset loaders of this module on one engine (RenderSystem does it too).
void RegisterRenderLoaders(Engine& engine);

}  // namespace zel
