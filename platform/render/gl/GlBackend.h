#pragma once
/// The OpenGL 3.3 core backend of RenderSystem: the SDL window and GL context (one per process,
/// shared by every engine that renders), shaders, GPU uploads, the shadow map and the passes.
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Result.h"
#include "platform/render/RenderSystem.h"

namespace zel {

class Camera;
class DrawList2D;
class Texture;
class RenderTexture;

class GlBackend {
 public:
  static Result<std::unique_ptr<GlBackend>> Create(RenderSystem& rs, const WindowSettings& settings);
  ~GlBackend();
  Vec2 DrawableSize() const;
  void SetVSync(bool on);
  void SetFullscreen(bool on);
  /// Draws one camera into its target (or the screen).
  void RenderCamera(Camera& cam);
  /// Clears the screen when no camera draws to it.
  void ClearScreen(const Color& c);
  void DrawOverlay(const DrawList2D& list);
  void Blit(const Texture* src, RenderTexture* dst);
  /// Reads from `src` (null: the screen's back buffer) into dst at (dx, dy).
  void ReadPixels(RenderTexture* src, Texture& dst, int x, int y, int w, int h, int dx, int dy);
  void Present();
  /// Hands freed heap pages back to the system in 120 frames (after a scene's loading,
  /// which frees much of what it took).
  void TrimSoon();

 private:
  explicit GlBackend(RenderSystem& rs);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zel
