#pragma once
/// Textures: CPU pixels (8 bits per channel) uploaded to the GPU when drawn. Pixel (0, 0) is the
/// bottom-left corner, like texture coordinates and read-backs; PNG files are stored top row
/// first and flipped on encode and decode. Render targets (RenderTexture) are textures the
/// renderer draws into.
///
/// Once a texture is on the GPU its CPU pixels are freed, unless it is marked `readable`: a
/// texture whose pixels are read or edited after it was drawn says so. Reading or editing one
/// pixel of a released texture is an error (logged once; reads give magenta); replacing the
/// whole picture (SetPixels, LoadImage, Reinitialize, a full read-back) gives it pixels again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/AssetStore.h"
#include "platform/core/Math.h"
#include "platform/core/Result.h"
#include "platform/render/GpuResource.h"

namespace zel {

enum class TextureFormat {
  RGBA8,  ///< 4 bytes per pixel
  RGB8,   ///< 3 bytes per pixel
  R8,     ///< 1 byte per pixel (font atlases, masks)
};
enum class FilterMode { Point, Bilinear };
enum class WrapMode { Repeat, Clamp };

class Texture : public Asset {
 public:
  Texture(int width, int height, TextureFormat format = TextureFormat::RGBA8, bool mipmaps = false);
  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  bool mipmaps() const { return mipmaps_; }
  int Channels() const;
  FilterMode filterMode = FilterMode::Bilinear;
  WrapMode wrapMode = WrapMode::Repeat;
  /// Keep the CPU pixels after upload (something reads or edits them after the first draw).
  bool readable = false;
  /// True once the renderer freed the CPU pixels of an unreadable texture after uploading them.
  bool pixelsReleased() const { return released_; }
  /// The renderer's call after uploading: frees the CPU pixels unless the texture is readable.
  void ReleasePixelsAfterUpload() const;

  /// The pixel at (x, y), coordinates clamped into the texture. Missing channels read as 1 (alpha)
  /// or copy red (R8 reads as grey).
  Color GetPixel(int x, int y) const;
  /// Ignored outside the texture.
  void SetPixel(int x, int y, const Color& c);
  /// Row by row from the bottom; size must be width × height, else nothing changes.
  bool SetPixels(const std::vector<Color>& pixels);
  std::vector<Color> GetPixels() const;
  /// Sample at texture coordinates (0..1, wrap mode applied) with the texture's filter.
  Color Sample(Vec2 uv) const;
  /// Raw bytes, rows from the bottom (empty once released).
  std::vector<uint8_t>& data() { return data_; }
  const std::vector<uint8_t>& data() const { return data_; }
  /// Allocates the pixels again (transparent black) if they were released; the caller is about
  /// to overwrite all of them.
  void RestorePixels();
  /// New size (content cleared to transparent black).
  void Reinitialize(int width, int height);
  /// Sends the CPU pixels to the GPU on the next draw.
  void Apply() { ++version_; }
  unsigned version() const { return version_; }

  /// PNG bytes of the texture (empty when encoding fails).
  std::vector<uint8_t> EncodeToPNG() const;
  /// Replaces size and pixels with a decoded PNG/JPEG/...; the texture becomes RGBA8. On failure
  /// nothing changes.
  Result<void> LoadImage(const std::vector<uint8_t>& bytes);
  static Result<std::unique_ptr<Texture>> Decode(const std::vector<uint8_t>& bytes);
  /// The width and height an image's header gives, without decoding it (so a size limit can be
  /// checked before any pixels are allocated); fails when the bytes are no image format known.
  static Result<glm::ivec2> PeekSize(const std::vector<uint8_t>& bytes);
  /// The asset loader: an image file under the asset folders, or "texture:white" /
  /// "texture:black" / "texture:grey" (1 × 1).
  static Result<std::unique_ptr<Texture>> LoadAsset(Engine& engine, const std::string& path);

  /// Renderer-owned upload of this texture.
  mutable std::unique_ptr<GpuResource> gpu;

 protected:
  /// A texture whose pixels live on the GPU only (render targets).
  struct NoPixels {};
  static constexpr NoPixels kNoPixels{};
  Texture(int width, int height, TextureFormat format, bool mipmaps, NoPixels);
  int width_, height_;
  TextureFormat format_;
  bool mipmaps_;
  // Mutable: freed by the renderer, which draws const textures.
  mutable std::vector<uint8_t> data_;
  mutable bool released_ = false;
  unsigned version_ = 1;

 private:
  bool CheckPixels(const char* what) const;
  mutable bool warned_ = false;
};

/// A texture the renderer draws into, with an optional depth buffer. Its pixels live on the GPU
/// only (it has no CPU pixels: reading one is the released-texture error); read them with
/// RenderSystem::ReadPixels into a Texture.
class RenderTexture : public Texture {
 public:
  /// depthBits 0, 16 or 24.
  RenderTexture(int width, int height, int depthBits = 24);
  int depthBits() const { return depthBits_; }
  /// True when handed out by RenderSystem::GetTemporary and not yet released.
  bool temporary = false;

 private:
  int depthBits_;
};

}  // namespace zel
