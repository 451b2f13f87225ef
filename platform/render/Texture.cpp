/*
 * Holds an image as 8-bit CPU pixels, bottom row first, and converts it to and from colours, PNG
 * bytes and asset files. The renderer uploads a texture when its version changes, then may free
 * the pixels, which sets the released flag. From then on per-pixel access goes through CheckPixels
 * and fails, while whole-picture writes allocate the storage again. Decode and LoadAsset both end
 * in LoadImage, except for the built-in one-pixel textures.
 */
#include "platform/render/Texture.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace zel {

namespace {
// Largest decoded image side, pixels (64 MB of RGBA): skins are 1024 × 1024.
constexpr int kMaxImageSide = 4096;
// Rounds to nearest after clamping, so 0.5 becomes 127.5 and is stored as 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }
}  // namespace

// Sides are at least 1, so clamped reads such as GetPixel have a pixel to return even for a
// requested size of 0.
Texture::Texture(int width, int height, TextureFormat format, bool mipmaps)
    : width_(std::max(1, width)), height_(std::max(1, height)), format_(format), mipmaps_(mipmaps) {
  data_.assign(static_cast<size_t>(width_) * height_ * Channels(), 0);
}

Texture::Texture(int width, int height, TextureFormat format, bool mipmaps, NoPixels)
    : width_(std::max(1, width)), height_(std::max(1, height)), format_(format), mipmaps_(mipmaps) {
  // Starting out released makes CheckPixels refuse access to storage that was never allocated.
  released_ = true;
}

int Texture::Channels() const {
  switch (format_) {
    case TextureFormat::RGBA8: return 4;
    case TextureFormat::RGB8: return 3;
    case TextureFormat::R8: return 1;
  }
  // Reached only by a value outside the enum.
  return 4;
}

bool Texture::CheckPixels(const char* what) const {
  if (!released_) return true;
  // The flag limits the log to one line per texture; later failures only return false.
  if (!warned_) {
    warned_ = true;
    Log::Error(std::string("Texture ") + std::to_string(width_) + "x" + std::to_string(height_) + ": " + what +
               " depois de enviada à GPU sem readable (pixels libertados)");
  }
  return false;
}

void Texture::ReleasePixelsAfterUpload() const {
  if (readable || released_) return;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<uint8_t>().swap(data_);
  released_ = true;
}

// Leaves the version alone, so this by itself causes no upload.
void Texture::RestorePixels() {
  if (!released_) return;
  data_.assign(static_cast<size_t>(width_) * height_ * Channels(), 0);
  released_ = false;
}

Color Texture::GetPixel(int x, int y) const {
  if (!CheckPixels("GetPixel")) return Color(1, 0, 1, 1);
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const int ch = Channels();
  // In an RGBA8 texture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
  const uint8_t* p = &data_[(static_cast<size_t>(y) * width_ + x) * ch];
  if (ch == 1) return Color(p[0] / 255.0f, p[0] / 255.0f, p[0] / 255.0f, 1.0f);
  return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, ch == 4 ? p[3] / 255.0f : 1.0f);
}

void Texture::SetPixel(int x, int y, const Color& c) {
  // The bounds are tested first, so a write outside a released texture is ignored without logging.
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || !CheckPixels("SetPixel")) return;
  const int ch = Channels();
  uint8_t* p = &data_[(static_cast<size_t>(y) * width_ + x) * ch];
  p[0] = ToByte(c.r);
  if (ch >= 3) {
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
  }
  if (ch == 4) p[3] = ToByte(c.a);
}

bool Texture::SetPixels(const std::vector<Color>& pixels) {
  if (pixels.size() != static_cast<size_t>(width_) * height_) return false;
  // Must come before the loop, since SetPixel refuses a released texture. The version stays the
  // same, so Apply is still needed to get the new pixels uploaded.
  RestorePixels();
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) SetPixel(x, y, pixels[static_cast<size_t>(y) * width_ + x]);
  return true;
}

std::vector<Color> Texture::GetPixels() const {
  std::vector<Color> out;
  if (!CheckPixels("GetPixels")) return out;
  out.reserve(static_cast<size_t>(width_) * height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.push_back(GetPixel(x, y));
  return out;
}

Color Texture::Sample(Vec2 uv) const {
  auto wrap = [&](float t) {
    // Keeps the fraction, also below zero: -0.25 becomes 0.75.
    if (wrapMode == WrapMode::Repeat) return t - std::floor(t);
    return Clamp01(t);
  };
  float u = wrap(uv.x) * width_, v = wrap(uv.y) * height_;
  auto texel = [&](int x, int y) {
    if (wrapMode == WrapMode::Repeat) {
      // The remainder of a negative number is negative in C++: for width 4, x = -1 gives -1, then
      // 3, the last column.
      x = ((x % width_) + width_) % width_;
      y = ((y % height_) + height_) % height_;
    }
    return GetPixel(x, y);
  };
  // With clamping, a coordinate of 1 gives u = width, one past the last texel, hence the min.
  if (filterMode == FilterMode::Point)
    return texel(std::min(static_cast<int>(u), width_ - 1), std::min(static_cast<int>(v), height_ - 1));
  // Texel centres lie at half units. For width 4 and uv.x = 0.5, u is 2 and fx 1.5, so texels 1
  // and 2 are mixed half and half.
  float fx = u - 0.5f, fy = v - 0.5f;
  int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  float tx = fx - x0, ty = fy - y0;
  Color a = texel(x0, y0), b = texel(x0 + 1, y0), c = texel(x0, y0 + 1), d = texel(x0 + 1, y0 + 1);
  return Color(glm::mix(glm::mix(glm::vec4(a), glm::vec4(b), tx), glm::mix(glm::vec4(c), glm::vec4(d), tx), ty));
}

void Texture::Reinitialize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  data_.assign(static_cast<size_t>(width_) * height_ * Channels(), 0);
  released_ = false;
  ++version_;
}

std::vector<uint8_t> Texture::EncodeToPNG() const {
  if (!CheckPixels("EncodeToPNG")) return {};
  const int ch = Channels();
  const size_t row = static_cast<size_t>(width_) * ch;
  std::vector<uint8_t> flipped(data_.size());
  // PNG wants the top row first, so the rows are copied in reverse order.
  for (int y = 0; y < height_; ++y)
    std::copy_n(&data_[static_cast<size_t>(height_ - 1 - y) * row], row, &flipped[static_cast<size_t>(y) * row]);
  std::vector<uint8_t> out;
  auto sink = [](void* ctx, void* bytes, int size) {
    auto* v = static_cast<std::vector<uint8_t>*>(ctx);
    v->insert(v->end(), static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
  };
  // The sink may already have appended bytes when encoding fails; clearing them keeps the result
  // empty.
  if (!stbi_write_png_to_func(sink, &out, width_, height_, ch, flipped.data(), static_cast<int>(row))) out.clear();
  return out;
}

Result<void> Texture::LoadImage(const std::vector<uint8_t>& bytes) {
  // stb_image takes the length as an int, hence the upper limit.
  if (bytes.empty() || bytes.size() > 0x7fffffff) return Error{"empty or oversized image"};
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n))
    return Error{std::string("not an image: ") + stbi_failure_reason()};
  // Downloaded images are untrusted: refuse sizes that would exhaust memory.
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) return Error{"image too large"};
  // Asking for 4 channels makes stb expand every image to RGBA; n still reports the file's own
  // count and is not used. The members change only after this succeeds.
  unsigned char* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!px) return Error{std::string("cannot decode image: ") + stbi_failure_reason()};
  format_ = TextureFormat::RGBA8;
  width_ = w;
  height_ = h;
  data_.resize(static_cast<size_t>(w) * h * 4);
  released_ = false;
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y) std::copy_n(px + static_cast<size_t>(h - 1 - y) * row, row, &data_[static_cast<size_t>(y) * row]);
  stbi_image_free(px);
  ++version_;
  return {};
}

// Applies no side limit of its own; the caller compares the result with whatever limit it has.
Result<glm::ivec2> Texture::PeekSize(const std::vector<uint8_t>& bytes) {
  if (bytes.empty() || bytes.size() > 0x7fffffff) return Error{"empty or oversized image"};
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n))
    return Error{std::string("not an image: ") + stbi_failure_reason()};
  return glm::ivec2(w, h);
}

Result<std::unique_ptr<Texture>> Texture::Decode(const std::vector<uint8_t>& bytes) {
  auto t = std::make_unique<Texture>(1, 1);
  auto r = t->LoadImage(bytes);
  if (!r) return Error{r.error()};
  return t;
}

Result<std::unique_ptr<Texture>> Texture::LoadAsset(Engine& engine, const std::string& path) {
  if (path.rfind("texture:", 0) == 0) {
    std::string name = path.substr(8);
    // -1 marks a name that is not built in.
    float v = name == "white" ? 1.0f : name == "black" ? 0.0f : name == "grey" ? 0.5f : -1.0f;
    if (v < 0) return Error{path + ": unknown built-in texture"};
    auto t = std::make_unique<Texture>(1, 1);
    t->SetPixel(0, 0, Color(v, v, v, 1));
    return t;
  }
  std::string full = engine.assets().Resolve(path);
  if (full.empty()) return Error{path + ": file not found"};
  std::ifstream f(full, std::ios::binary);
  // A file that cannot be opened yields no bytes, which Decode then reports as an empty image.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto t = Decode(bytes);
  if (!t) return Error{path + ": " + t.error()};
  return t;
}

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : Texture(width, height, TextureFormat::RGBA8, false, kNoPixels), depthBits_(depthBits) {
  // Keeps filtering at one edge from mixing in texels of the opposite edge.
  wrapMode = WrapMode::Clamp;
}

}  // namespace zel
