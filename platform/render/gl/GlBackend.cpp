/*
 * Draws the render system's scene and overlay with OpenGL 3.3 through one SDL window and context
 * shared by the whole process. Asset uploads are built on first use and rebuilt when an asset's
 * version changes, and they hang off the asset itself. For a camera the shadow map comes first,
 * then the target is bound and cleared, and sky, meshes and sprites follow in that order. Overlay
 * quads and blits share a batching path. GL state carries over between these steps, so each one
 * restores what the next relies on, and Present ends the frame.
 */
#include "platform/render/gl/GlBackend.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <string>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList2D.h"
#include "platform/render/Font.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextLabel3D.h"
#include "platform/render/Texture.h"
#include "platform/render/gl/GlShaders.h"

namespace zel {

namespace {

// A linked shader program. The struct does not delete the GL object; that goes with the context.
struct Program {
  GLuint id = 0;
  /// Per-draw uniforms, looked up once at link time.
  GLint model = -1, normalMat = -1, shadows = -1;
  std::unordered_map<std::string, GLint> locs;
  // Names the shader does not have are cached as -1 too, and GL silently ignores uniform calls on
  // location -1. So shared code such as FrameUniforms can set values that a given program lacks.
  GLint Loc(const std::string& name) {
    auto it = locs.find(name);
    if (it != locs.end()) return it->second;
    GLint l = glGetUniformLocation(id, name.c_str());
    locs.emplace(name, l);
    return l;
  }
};

// The window, the context and everything tied to the context. One per process: the context
// lives until exit, so GPU resources of assets can always be freed.
struct GlDevice {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  Program lit, unlit, gauge, depth, sky, overlay, sprite;
  GLuint whiteTex = 0, emptyVao = 0;
  GLuint dynVao = 0, dynVbo = 0;        // overlay quads
  GLuint spriteVao = 0, spriteVbo = 0;  // particles and labels
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  std::shared_ptr<const Font> font;
  bool fontTried = false;
  // The previous frame's end: a frame is not handed over before the one before it is drawn.
  GLsync lastFrame = nullptr;
  int framesSinceTrim = 0;
};
// Null before the first CreateDevice succeeds and again once CloseDevice has run. The destructors
// of GPU resources test it to know whether GL may still be called.
GlDevice* g_device = nullptr;
// The process that created the device; CloseDevice compares it with the current one.
pid_t g_deviceOwner = 0;

// At exit the context and window go before the process does: that stops the software renderer's
// threads, which otherwise run on through the leak checker's scan of every thread at exit. A forked
// child has none of those threads and leaves the device alone.
void CloseDevice() {
  if (!g_device || getpid() != g_deviceOwner) return;
  GlDevice* d = g_device;
  // Released while the context is still current and g_device still set, so that if this was the
  // last reference, the font's atlas texture can be deleted properly.
  d->font.reset();
  if (d->lastFrame) glDeleteSync(d->lastFrame);
  g_device = nullptr;  // resources freed later skip their GL calls
  SDL_GL_MakeCurrent(d->window, nullptr);
  SDL_GL_DeleteContext(d->context);
  SDL_DestroyWindow(d->window);
  delete d;
}

#if defined(__SANITIZE_ADDRESS__)
// Closing the last GL window unloads the GL driver; the leak checker would then see the driver's
// keep-until-exit allocations with no library to name (and no suppression to match). Sanitizer
// builds keep every library loaded at context creation mapped to the end.
void PinLoadedLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        // RTLD_NOLOAD only finds libraries already in memory, and RTLD_NODELETE then keeps them
        // there. The main program is listed with an empty name and is skipped.
        if (info->dlpi_name && *info->dlpi_name) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        // Zero tells dl_iterate_phdr to go on to the next library.
        return 0;
      },
      nullptr);
}
#endif

// Freed heap pages go back to the system this often (malloc_trim takes up to a few milliseconds).
constexpr int kFramesBetweenTrims = 300;

// Vertex and index buffers of one Mesh, with the vertex array that ties them together. Owned by
// the mesh through its gpu pointer and filled by MeshOf.
struct GlMesh : GpuResource {
  GLuint vao = 0, vbo = 0, ibo = 0;
  ~GlMesh() override {
    // An asset may outlive the device. The context took its GL objects with it, and no GL call is
    // allowed any more.
    if (!g_device) return;
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
  }
};

// GPU side of a Texture or RenderTexture; fbo and depth stay 0 for a plain texture. The size,
// filter and wrap mode record what GL was last given, so unchanged settings cost no calls.
struct GlTexture : GpuResource {
  GLuint tex = 0, fbo = 0, depth = 0;
  int w = 0, h = 0;
  FilterMode filter = FilterMode::Bilinear;
  WrapMode wrap = WrapMode::Repeat;
  bool mips = false;
  ~GlTexture() override {
    if (!g_device) return;
    glDeleteTextures(1, &tex);
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (depth) glDeleteRenderbuffers(1, &depth);
  }
};

// On success the caller owns the shader object. On failure the object is deleted here and the
// driver's log, cut to the buffer size, becomes the error.
Result<GLuint> Compile(GLenum type, const std::string& src) {
  GLuint s = glCreateShader(type);
  const char* c = src.c_str();
  glShaderSource(s, 1, &c, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    glDeleteShader(s);
    return Error{std::string("shader: ") + log};
  }
  return s;
}

// Builds a program from two sources, with optional defines that select a variant of them.
Result<void> Link(Program& p, const char* vs, const char* fs, const std::string& defines = "") {
  // GLSL requires the version line before anything else, so it is added here and the defines
  // follow it, ahead of the source.
  std::string head = "#version 330 core\n" + defines;
  auto v = Compile(GL_VERTEX_SHADER, head + vs);
  if (!v) return Error{v.error()};
  auto f = Compile(GL_FRAGMENT_SHADER, head + fs);
  if (!f) return Error{f.error()};
  p.id = glCreateProgram();
  glAttachShader(p.id, v.value());
  glAttachShader(p.id, f.value());
  glLinkProgram(p.id);
  // The shaders are still attached, so GL only marks them and frees them together with the
  // program.
  glDeleteShader(v.value());
  glDeleteShader(f.value());
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
    return Error{std::string("program: ") + log};
  }
  p.model = glGetUniformLocation(p.id, "uModel");
  p.normalMat = glGetUniformLocation(p.id, "uNormalMat");
  p.shadows = glGetUniformLocation(p.id, "uShadows");
  return {};
}

// Opens the window, creates the context, then the programs and the buffers shared by all drawing.
// g_device is set only at the end, so the rest of the code sees either a complete device or none.
Result<void> CreateDevice(const WindowSettings& ws) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Error{std::string("SDL: ") + SDL_GetError()};
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= ws.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (ws.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (ws.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* win = SDL_CreateWindow(ws.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     std::max(1, ws.width), std::max(1, ws.height), flags);
  if (!win) return Error{std::string("SDL_CreateWindow: ") + SDL_GetError()};
  SDL_GLContext ctx = SDL_GL_CreateContext(win);
  if (!ctx) {
    // The message is copied before SDL_DestroyWindow, which could replace SDL's last error.
    std::string e = SDL_GetError();
    SDL_DestroyWindow(win);
    return Error{"SDL_GL_CreateContext: " + e};
  }
  auto d = std::make_unique<GlDevice>();
  d->window = win;
  d->context = ctx;
  // Lit, unlit and gauge are the same two sources compiled with different defines, so a uniform
  // added to those sources concerns all three.
  for (auto [prog, vs, fs, defs] :
       {std::tuple{&d->lit, glsl::kLitVertex, glsl::kLitFragment, ""}, {&d->unlit, glsl::kLitVertex, glsl::kLitFragment, "#define UNLIT\n"},
        {&d->gauge, glsl::kLitVertex, glsl::kLitFragment, "#define GAUGE\n"}, {&d->depth, glsl::kDepthVertex, glsl::kDepthFragment, ""},
        {&d->sky, glsl::kSkyVertex, glsl::kSkyFragment, ""}, {&d->overlay, glsl::kOverlayVertex, glsl::kOverlayFragment, ""},
        {&d->sprite, glsl::kSpriteVertex, glsl::kSpriteFragment, ""}}) {
    if (auto r = Link(*prog, vs, fs, defs); !r) return Error{r.error()};
  }
  // One white pixel, bound by BindTexture wherever a draw has no texture.
  glGenTextures(1, &d->whiteTex);
  glBindTexture(GL_TEXTURE_2D, d->whiteTex);
  const uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // The core profile refuses to draw without a vertex array bound, even when the shader reads no
  // attributes, as in DrawSky.
  glGenVertexArrays(1, &d->emptyVao);
  // Overlay vertices: pos2 uv2 colour4 shape4.
  glGenVertexArrays(1, &d->dynVao);
  glGenBuffers(1, &d->dynVbo);
  glBindVertexArray(d->dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, d->dynVbo);
  // 12 floats make 48 bytes a vertex, with the attributes at bytes 0, 8, 16 and 32. OverlayVertex
  // must write the same order.
  const GLsizei os = 12 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, os, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, os, reinterpret_cast<void*>(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, os, reinterpret_cast<void*>(4 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, os, reinterpret_cast<void*>(8 * sizeof(float)));
  // Sprite vertices: pos3 uv2 colour4.
  glGenVertexArrays(1, &d->spriteVao);
  glGenBuffers(1, &d->spriteVbo);
  glBindVertexArray(d->spriteVao);
  glBindBuffer(GL_ARRAY_BUFFER, d->spriteVbo);
  // 9 floats make 36 bytes, with the attributes at bytes 0, 12 and 20, matching SpriteVertex.
  const GLsizei ss = 9 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ss, reinterpret_cast<void*>(5 * sizeof(float)));
  glBindVertexArray(0);
  SDL_GL_SetSwapInterval(ws.vsync ? 1 : 0);
  Log::Info(std::string("OpenGL: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + " " +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  g_device = d.release();
  g_deviceOwner = getpid();
#if defined(__SANITIZE_ADDRESS__)
  // Has to follow context creation, because the driver's libraries are loaded by then.
  PinLoadedLibraries();
#endif
  // Registered only once a device exists, so CloseDevice has a window and context to take down.
  std::atexit(CloseDevice);
  return {};
}

// A mipmap filter is chosen only for textures that have mipmaps; on one without them GL would
// treat the texture as incomplete.
GLint MinFilter(const Texture& t) {
  if (t.filterMode == FilterMode::Point) return t.mipmaps() ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
  return t.mipmaps() ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
}

// Acts on the texture bound to the current unit, so g must be bound before the call. Returns at
// once when filter and wrap mode match what was last sent.
void ApplySampler(GlTexture& g, const Texture& t) {
  if (g.filter == t.filterMode && g.wrap == t.wrapMode) return;
  g.filter = t.filterMode;
  g.wrap = t.wrapMode;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter(t));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR);
  GLint wrap = t.wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// The GL objects of a render target (colour texture, depth buffer, framebuffer).
GlTexture& TargetOf(const RenderTexture& rt) {
  auto* g = static_cast<GlTexture*>(rt.gpu.get());
  // A changed size falls through and builds a new set; replacing the pointer deletes the old GL
  // objects.
  if (g && g->w == rt.width() && g->h == rt.height()) return *g;
  rt.gpu = std::make_unique<GlTexture>();
  g = static_cast<GlTexture*>(rt.gpu.get());
  g->w = rt.width();
  g->h = rt.height();
  glGenTextures(1, &g->tex);
  glBindTexture(GL_TEXTURE_2D, g->tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, g->w, g->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  g->filter = FilterMode::Point;  // forces ApplySampler to set everything
  g->wrap = WrapMode::Repeat;
  ApplySampler(*g, rt);
  glGenRenderbuffers(1, &g->depth);
  glBindRenderbuffer(GL_RENDERBUFFER, g->depth);
  glRenderbufferStorage(GL_RENDERBUFFER, rt.depthBits() == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, g->w, g->h);
  glGenFramebuffers(1, &g->fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, g->fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g->tex, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g->depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("Render target incompleto");
  return *g;
}

// Binds a texture to the current unit, uploading it when its pixels changed.
void BindTexture(const Texture* t) {
  if (!t) {
    glBindTexture(GL_TEXTURE_2D, g_device->whiteTex);
    return;
  }
  if (auto* rt = dynamic_cast<const RenderTexture*>(t)) {
    GlTexture& g = TargetOf(*rt);
    glBindTexture(GL_TEXTURE_2D, g.tex);
    ApplySampler(g, *t);
    return;
  }
  auto* g = static_cast<GlTexture*>(t->gpu.get());
  if (!g) {
    t->gpu = std::make_unique<GlTexture>();
    g = static_cast<GlTexture*>(t->gpu.get());
    glGenTextures(1, &g->tex);
  }
  glBindTexture(GL_TEXTURE_2D, g->tex);
  // A released texture's GPU copy is its only one: every edit that could change it gives the
  // texture its pixels back first.
  if (!t->pixelsReleased() && (g->builtVersion != t->version() || g->w != t->width() || g->h != t->height())) {
    GLint internal = GL_RGBA8;
    GLenum fmt = GL_RGBA;
    if (t->format() == TextureFormat::RGB8) internal = GL_RGB8, fmt = GL_RGB;
    if (t->format() == TextureFormat::R8) internal = GL_R8, fmt = GL_RED;
    // Rows are tightly packed. An RGB8 row 3 pixels wide is 9 bytes, while GL's default alignment
    // of 4 would step 12 bytes and skew the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, t->width(), t->height(), 0, fmt, GL_UNSIGNED_BYTE, t->data().data());
    if (t->mipmaps()) glGenerateMipmap(GL_TEXTURE_2D);
    g->builtVersion = t->version();
    g->w = t->width();
    g->h = t->height();
    // Records the filter the texture does not use, so ApplySampler below cannot return early. A
    // new GL texture defaults to a mipmap filter, which would leave one without mipmaps unusable.
    g->filter = t->filterMode == FilterMode::Point ? FilterMode::Bilinear : FilterMode::Point;  // force
    // Only after glTexImage2D has copied the data: this may free the very vector it read from.
    t->ReleasePixelsAfterUpload();
  }
  ApplySampler(*g, *t);
}

// Returns the mesh's GL objects. The attribute layout is recorded once in the vertex array; the
// buffer contents are sent again whenever the mesh version differs.
GlMesh& MeshOf(const Mesh& m) {
  auto* g = static_cast<GlMesh*>(m.gpu.get());
  if (!g) {
    m.gpu = std::make_unique<GlMesh>();
    g = static_cast<GlMesh*>(m.gpu.get());
    glGenVertexArrays(1, &g->vao);
    glGenBuffers(1, &g->vbo);
    glGenBuffers(1, &g->ibo);
    glBindVertexArray(g->vao);
    glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  }
  if (g->builtVersion != m.version()) {
    // The index buffer binding belongs to the bound vertex array. Without this line the bind below
    // would replace the index buffer of whichever mesh was drawn last.
    glBindVertexArray(g->vao);
    glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(Vertex)), m.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                 GL_STATIC_DRAW);
    g->builtVersion = m.version();
  }
  return *g;
}

// A run of overlay quads drawn with one texture and clip: its first quad and its vertices.
struct QuadRun {
  size_t quad;
  GLint first;
  GLsizei count;
  // 0 for a plain coloured quad, 1 for a textured one, 2 for text; passed to the shader as uMode.
  int mode;
};

void SetVec3(Program& p, const char* n, const Vec3& v) { glUniform3f(p.Loc(n), v.x, v.y, v.z); }
// k scales the colour, as for sun intensity; alpha is not sent.
void SetColor3(Program& p, const char* n, const Color& c, float k = 1.0f) { glUniform3f(p.Loc(n), c.r * k, c.g * k, c.b * k); }

}  // namespace

// State of one backend, as opposed to the device that all backends share. The vectors are members
// so that their capacity is reused from frame to frame.
struct GlBackend::Impl {
  RenderSystem& rs;
  std::vector<RenderSystem::DrawItem> items;
  // Shared by sprites and overlay, which use different vertex sizes. Each user empties it after
  // drawing, so the next one never finds floats of the other layout.
  std::vector<float> verts;
  std::vector<QuadRun> runs;
  // Written by ShadowPass and read by FrameUniforms; meaningful only while shadowsOn is true.
  Mat4 lightViewProj{1.0f};
  bool shadowsOn = false;
  explicit Impl(RenderSystem& r) : rs(r) {}

  // Rebuilds the depth texture only when the quality setting asks for another size. The texture
  // and framebuffer names are created once and kept.
  void EnsureShadowMap(int size) {
    GlDevice& d = *g_device;
    if (d.shadowSize == size) return;
    if (!d.shadowTex) glGenTextures(1, &d.shadowTex);
    if (!d.shadowFbo) glGenFramebuffers(1, &d.shadowFbo);
    glBindTexture(GL_TEXTURE_2D, d.shadowTex);
    // 16 bits: half the memory of 24 (which the software renderer keeps in 32), and over the
    // shadow box's depth (a few hundred metres) still steps of millimetres, under the bias.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a sample return the result of comparing depths instead of the depth itself; with
    // linear filtering, neighbouring results are blended and shadow edges soften.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, d.shadowTex, 0);
    // This framebuffer has no colour attachment, and GL 3.3 treats it as incomplete unless colour
    // drawing and reading are turned off.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    d.shadowSize = size;
  }

  // Null selects the window. The viewport is set along with the framebuffer because GL keeps one
  // viewport for all of them, and the shadow pass leaves its own behind.
  void BindTarget(RenderTexture* rt) {
    if (rt) {
      GlTexture& g = TargetOf(*rt);
      glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
      glViewport(0, 0, g.w, g.h);
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      Vec2 s = DrawableSize();
      glViewport(0, 0, static_cast<int>(s.x), static_cast<int>(s.y));
    }
  }

  // In pixels, which on a high-DPI screen can be more than the window size. At least 1 × 1, so
  // callers can divide by it.
  Vec2 DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(g_device->window, &w, &h);
    return Vec2(std::max(1, w), std::max(1, h));
  }

  // Draws the scene's depth as seen from the sun. It leaves the shadow framebuffer and viewport
  // bound, so the camera's target has to be bound afterwards.
  void ShadowPass(Camera& cam) {
    const QualitySettings& q = rs.quality;
    shadowsOn = q.shadows && q.shadowDistance > 0;
    // With shadowsOn false, the later uniforms switch shadows off in the shaders.
    if (!shadowsOn) return;
    int size = static_cast<int>(q.shadowResolution);
    EnsureShadowMap(size);
    // An orthographic box around the part of the view within shadowDistance.
    float radius = q.shadowDistance * 0.5f;
    // The centre lies half the shadow distance ahead: for 100 m the box is centred 50 m in front
    // of the camera and reaches 50 m to each side.
    Vec3 centre = cam.node()->Position() + cam.node()->Forward() * radius;
    Vec3 dir = rs.lighting.sun.direction;
    // An up vector almost parallel to the view direction gives no usable basis, so a nearly
    // vertical sun uses the forward axis instead.
    Vec3 up = std::fabs(dir.y) > 0.99f ? kForward : kUp;
    // Looks from the world origin, not from the camera. The light's axes then stay put while the
    // camera moves, which the snapping below depends on.
    Mat4 view = glm::lookAtLH(Vec3(0), dir, up);
    // Snap the centre to whole shadow texels so shadows do not shimmer as the camera moves.
    Vec3 lc = Vec3(view * Vec4(centre, 1));
    // Width of one shadow texel in metres: a radius of 50 m and a 2048 map give 100 / 2048, about
    // 0.049.
    float texel = 2 * radius / size;
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    // The depth range extends four radii either way, so objects well outside the visible part,
    // towards the sun, still cast shadows into it.
    Mat4 proj = glm::orthoLH_NO(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius, lc.z - radius * 4, lc.z + radius * 4);
    lightViewProj = proj * view;
    glBindFramebuffer(GL_FRAMEBUFFER, g_device->shadowFbo);
    glViewport(0, 0, size, size);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both sides of a surface cast, so open or single-sided meshes do not lose their shadow when
    // the sun is behind them.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths slightly away from the sun; otherwise surfaces would shadow
    // themselves in stripes.
    glPolygonOffset(1.5f, 2.0f);
    Program& p = g_device->depth;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.Loc("uViewProj"), 1, GL_FALSE, &lightViewProj[0][0]);
    rs.CollectDraws(cam, items, true);
    for (auto& it : items) {
      // Transparent and additive materials cast no shadow.
      if (it.material->blend != BlendMode::Opaque) continue;
      SubMesh sm = it.mesh->GetSubMesh(it.slot);
      if (!sm.indexCount) continue;
      glBindVertexArray(MeshOf(*it.mesh).vao);
      glUniformMatrix4fv(p.model, 1, GL_FALSE, &it.model[0][0]);
      // The index offset is given in bytes: firstIndex 300 becomes 1200.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(sm.firstIndex * sizeof(uint32_t)));
      ++rs.stats_.shadowDrawCalls;
      rs.stats_.shadowTriangles += static_cast<int>(sm.indexCount / 3);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  // Any other shader name falls back to lit.
  Program& ProgramFor(const Material& m) {
    if (m.shader == "unlit") return g_device->unlit;
    if (m.shader == "gauge") return g_device->gauge;
    return g_device->lit;
  }

  // Sets what stays the same for all draws of one camera. glUniform writes to the program in use,
  // so p must be current before the call.
  void FrameUniforms(Program& p, const Mat4& viewProj, const Vec3& camPos) {
    const SceneLighting& l = rs.lighting;
    glUniformMatrix4fv(p.Loc("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
    glUniformMatrix4fv(p.Loc("uLightViewProj"), 1, GL_FALSE, &lightViewProj[0][0]);
    SetVec3(p, "uSunDir", l.sun.direction);
    SetColor3(p, "uSunColor", l.sun.color, l.sun.intensity);
    SetColor3(p, "uAmbSky", l.ambient.sky);
    SetColor3(p, "uAmbGround", l.ambient.ground);
    SetVec3(p, "uCamPos", camPos);
    glUniform1i(p.Loc("uFog"), l.fog.enabled ? 1 : 0);
    SetColor3(p, "uFogColor", l.fog.color);
    glUniform2f(p.Loc("uFogRange"), l.fog.start, l.fog.end);
    glUniform1i(p.Loc("_MainTex"), 0);
    glUniform1i(p.Loc("uShadowMap"), 1);
    // Size of one texel in texture coordinates, 1/2048 for a 2048 map; 0 until a shadow map has
    // been made.
    glUniform1f(p.Loc("uShadowTexel"), g_device->shadowSize ? 1.0f / g_device->shadowSize : 0.0f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowsOn ? g_device->shadowTex : 0);
    // Unit 0 is made active again because BindTexture works on the current unit, and material
    // textures belong there.
    glActiveTexture(GL_TEXTURE0);
  }

  // Values come from the material, with b, which may be null, passed along to each lookup. Expects
  // p in use and unit 0 active.
  void MaterialUniforms(Program& p, const Material& m, const MaterialPropertyBlock* b, bool receiveShadows) {
    Color c = m.ResolveColor("_Color", b);
    glUniform4f(p.Loc("_Color"), c.r, c.g, c.b, c.a);
    glUniform1i(p.Loc("uShadows"), shadowsOn && receiveShadows ? 1 : 0);
    // Only the gauge program gets these. Each colour has a fallback, used when neither the
    // material nor the block sets it.
    if (&p == &g_device->gauge) {
      Color e = m.HasColor("_EmissionColor") || (b && b->HasColor("_EmissionColor")) ? m.ResolveColor("_EmissionColor", b)
                                                                                    : Color(0.9f, 0.35f, 0.05f, 1);
      Color n = m.HasColor("_NeutralColor") || (b && b->HasColor("_NeutralColor")) ? m.ResolveColor("_NeutralColor", b)
                                                                                  : Color(0.1f, 0.8f, 0.2f, 0.5f);
      glUniform4f(p.Loc("_EmissionColor"), e.r, e.g, e.b, e.a);
      glUniform4f(p.Loc("_NeutralColor"), n.r, n.g, n.b, n.a);
      glUniform1f(p.Loc("_RPM"), m.ResolveFloat("_RPM", b));
      glUniform1i(p.Loc("_InGear"), m.ResolveInt("_InGear", b));
    }
    BindTexture(m.ResolveTexture("_MainTex", b));
  }

  // Draws one triangle with no vertex data, so the shader can derive its corners only from the
  // vertex number. The inverse matrix gives it the way back from the screen to the world.
  void DrawSky(const Mat4& viewProj) {
    const SceneLighting& l = rs.lighting;
    Program& p = g_device->sky;
    glUseProgram(p.id);
    Mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(p.Loc("uInvViewProj"), 1, GL_FALSE, &inv[0][0]);
    SetColor3(p, "uTop", l.sky.top);
    SetColor3(p, "uHorizon", l.sky.horizon);
    SetColor3(p, "uBottom", l.sky.bottom);
    SetVec3(p, "uSunDir", l.sun.direction);
    SetColor3(p, "uSunColor", l.sun.color, l.sun.intensity);
    // The sky neither tests nor writes depth, so everything drawn later covers it. Both settings
    // are restored at the end for the meshes.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBindVertexArray(g_device->emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
  }

  void SpriteVertex(const Vec3& p, Vec2 uv, const Color& c) {
    verts.insert(verts.end(), {p.x, p.y, p.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
  }
  // Appends two triangles, a-b-cc and a-cc-d, six vertices in all. Nothing is drawn until
  // FlushSprites.
  void SpriteQuad(const Vec3& o, const Vec3& right, const Vec3& up, Rect2D uv, const Color& c) {
    // o is the bottom-left corner; uv has a top-left origin.
    Vec3 a = o, b = o + right, cc = o + right + up, d = o + up;
    // Texture v grows downwards here, so the bottom corners take uv.y + uv.h and the top ones
    // uv.y.
    Vec2 ua(uv.x, uv.y + uv.h), ub(uv.x + uv.w, uv.y + uv.h), uc(uv.x + uv.w, uv.y), ud(uv.x, uv.y);
    SpriteVertex(a, ua, c);
    SpriteVertex(b, ub, c);
    SpriteVertex(cc, uc, c);
    SpriteVertex(a, ua, c);
    SpriteVertex(cc, uc, c);
    SpriteVertex(d, ud, c);
  }
  // Draws what SpriteQuad has gathered in one call and empties the list. Program, blending and
  // texture must be set beforehand.
  void FlushSprites(bool text) {
    if (verts.empty()) return;
    glUniform1i(g_device->sprite.Loc("uText"), text ? 1 : 0);
    glBindVertexArray(g_device->spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, g_device->spriteVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(float)), verts.data(), GL_STREAM_DRAW);
    // Nine floats make one vertex, so one quad is 54 floats and 6 vertices.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size() / 9));
    ++rs.stats_.drawCalls;
    verts.clear();
  }

  // Runs after the meshes, so particles and labels are tested against the finished depth buffer
  // and vanish behind solid objects.
  void DrawSprites(Camera& cam, const Mat4& viewProj) {
    if (rs.particles_.empty() && rs.labels_.empty()) return;
    Program& p = g_device->sprite;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.Loc("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
    glUniform1i(p.Loc("uTex"), 0);
    glEnable(GL_BLEND);
    // Sprites do not write depth; otherwise the transparent corners of one quad would cut holes
    // into those drawn after it.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    Vec3 right = cam.node()->Right(), up = cam.node()->Up();
    if (rs.quality.particles) {
      for (ParticleSystem* ps : rs.particles_) {
        // Masking with 31 keeps the shift within the 32-bit mask. Layer 3 tests bit value 8.
        if (ps->particles().empty() || !(cam.cullingMask & (1 << (ps->node()->layer & 31)))) continue;
        glBlendFunc(GL_SRC_ALPHA, ps->additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        for (const Particle& pt : ps->particles()) {
          // Share of the particle's life gone by. Halfway, a size going from 0.2 to 1.0 is 0.6.
          float t = Clamp01(pt.age / pt.lifetime);
          float s = LerpUnclamped(ps->startSize, ps->endSize, t);
          Color c(glm::mix(glm::vec4(ps->startColor), glm::vec4(ps->endColor), t));
          // SpriteQuad wants the bottom-left corner, so half the size is taken off both ways to
          // centre the quad on the particle.
          SpriteQuad(pt.position - (right + up) * (s * 0.5f), right * s, up * s, {0, 0, 1, 1}, c);
        }
        // One draw per system, since the next may need another blend function.
        FlushSprites(false);
      }
    }
    if (!rs.labels_.empty()) {
      if (!g_device->fontTried) {
        // Set before loading, so a missing font is looked for and logged once, not every frame.
        g_device->fontTried = true;
        auto f = Font::SharedDefault();
        if (f) g_device->font = std::move(f.value());
        else Log::Warning("Fonte não encontrada: " + f.error());
      }
      if (const Font* font = g_device->font.get()) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        BindTexture(font->AtlasTexture());
        // Text is laid out at this pixel size and scaled to metres with k. If the line height at
        // 64 px were 80, a label of size 0.25 would have k = 0.003125 m per pixel.
        const float px = 64.0f;
        for (TextLabel3D* l : rs.labels_) {
          if (l->text.empty() || !(cam.cullingMask & (1 << (l->node()->layer & 31)))) continue;
          float k = l->size / font->LineHeight(px);
          Vec3 r = l->faceCamera ? right : l->node()->Right(), u = l->faceCamera ? up : l->node()->Up();
          float width = font->MeasureWidth(l->text, px);
          Vec3 origin = l->node()->Position();
          // Starting at minus half the measured width centres the line on the node.
          for (const GlyphQuad& g : font->Layout(l->text, Vec2(-width * 0.5f, font->Ascent(px) * 0.5f), px)) {
            // Glyph rectangles are y down; the world quad's bottom edge is at -(y + h).
            Vec3 o = origin + r * (g.rect.x * k) + u * (-(g.rect.y + g.rect.h) * k);
            SpriteQuad(o, r * (g.rect.w * k), u * (g.rect.h * k), g.uv, l->color);
          }
        }
        // All labels share the atlas and blend function, so they go out in a single draw.
        FlushSprites(true);
      }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  // Also for cameras that are switched off: Camera::Render draws them on demand (a skin
  // composer's camera renders only when asked).
  void RenderCamera(Camera& cam) {
    // Must come first: it binds its own framebuffer and viewport, and the mesh shaders need the
    // matrix it computes.
    ShadowPass(cam);
    BindTarget(cam.targetTexture);
    Mat4 view = cam.ViewMatrix(), proj = cam.ProjectionMatrix(), viewProj = proj * view;
    // glClear obeys the scissor box and the depth mask, so both are reset or part of the old
    // picture could remain.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, cam.backgroundColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (cam.clearSky) DrawSky(viewProj);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Triangles wound clockwise on screen count as front faces, and the back-face culling below
    // drops the others.
    glFrontFace(GL_CW);
    rs.CollectDraws(cam, items, false);
    Program* current = nullptr;
    const Material* lastMat = nullptr;
    const MaterialPropertyBlock* lastBlock = nullptr;
    Vec3 camPos = cam.node()->Position();
    for (auto& it : items) {
      const Material& m = *it.material;
      Program& p = ProgramFor(m);
      if (&p != current) {
        current = &p;
        glUseProgram(p.id);
        FrameUniforms(p, viewProj, camPos);
        // Makes the first draw after a program change send its material values.
        lastMat = nullptr;
      }
      // Draws in a row with the same material and no property block skip this. A draw with a block
      // always sends its values, even when the pointer equals the last one.
      if (&m != lastMat || it.block != lastBlock || it.block) {
        MaterialUniforms(p, m, it.block, it.receiveShadows);
        lastMat = &m;
        lastBlock = it.block;
        if (m.doubleSided) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE), glCullFace(GL_BACK);
        if (m.blend == BlendMode::Opaque) {
          glDisable(GL_BLEND);
          glDepthMask(GL_TRUE);
        } else {
          glEnable(GL_BLEND);
          glBlendFunc(GL_SRC_ALPHA, m.blend == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
          // Blended surfaces are hidden by solid ones but write no depth themselves, so they do
          // not hide what is drawn behind them later.
          glDepthMask(GL_FALSE);
        }
      }
      // Set for every draw, because objects sharing a material can differ in receiving shadows and
      // the block above is then skipped.
      glUniform1i(p.shadows, shadowsOn && it.receiveShadows ? 1 : 0);
      glUniformMatrix4fv(p.model, 1, GL_FALSE, &it.model[0][0]);
      // The inverse transpose keeps normals at right angles to the surface under uneven scale: a
      // model stretched by 2 in x has the x of its normals halved.
      glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
      glUniformMatrix3fv(p.normalMat, 1, GL_FALSE, &nm[0][0]);
      SubMesh sm = it.mesh->GetSubMesh(it.slot);
      if (!sm.indexCount) continue;
      glBindVertexArray(MeshOf(*it.mesh).vao);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(sm.firstIndex * sizeof(uint32_t)));
      ++rs.stats_.drawCalls;
      rs.stats_.triangles += static_cast<int>(sm.indexCount / 3);
    }
    // Back to the state DrawSprites and the next camera start from; depth writes must be on for
    // the next clear to work.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    DrawSprites(cam, viewProj);
    glBindVertexArray(0);
  }

  // ox and oy are the corner's offset from the quad's centre, hw and hh half its size.
  // Interpolated, they tell the shader where in the quad each pixel lies.
  void OverlayVertex(float x, float y, float u, float v, const Color& c, float ox, float oy, float hw, float hh) {
    verts.insert(verts.end(), {x, y, u, v, c.r, c.g, c.b, c.a, ox, oy, hw, hh});
  }

  // Coordinates are pixels from the top-left corner, and screen is the size of the target bound by
  // the caller. Quads are drawn in list order.
  void DrawQuads(const std::vector<Quad2D>& quads, Vec2 screen) {
    if (quads.empty()) return;
    Program& p = g_device->overlay;
    glUseProgram(p.id);
    glUniform2f(p.Loc("uScreen"), screen.x, screen.y);
    glUniform1i(p.Loc("uTex"), 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha uses a source factor of 1, so it adds up as coverage: half-opaque over an empty target
    // leaves alpha 0.5, not 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(g_device->dynVao);
    glBindBuffer(GL_ARRAY_BUFFER, g_device->dynVbo);
    // Every quad of the list goes up in one buffer, then runs of the same texture and clip are
    // drawn from it: one buffer storage a frame for the driver instead of one per run.
    runs.clear();
    verts.clear();
    size_t i = 0;
    while (i < quads.size()) {
      const Quad2D& first = quads[i];
      int mode = first.texture ? (first.text ? 2 : 1) : 0;
      const GLint firstVertex = static_cast<GLint>(verts.size() / 12);
      size_t j = i;
      for (; j < quads.size(); ++j) {
        const Quad2D& q = quads[j];
        int m = q.texture ? (q.text ? 2 : 1) : 0;
        // Only neighbours are merged, so quads that overlap keep their order. The clip rectangles
        // are compared only when both quads are clipped.
        if (m != mode || q.texture != first.texture || q.clipped != first.clipped ||
            (q.clipped && std::memcmp(&q.clip, &first.clip, sizeof(Rect2D)) != 0))
          break;
        float x0 = q.rect.x, y0 = q.rect.y, x1 = q.rect.x + q.rect.w, y1 = q.rect.y + q.rect.h;
        float hw = q.rect.w * 0.5f, hh = q.rect.h * 0.5f;
        float u0 = q.uv.x, v0 = q.uv.y, u1 = q.uv.x + q.uv.w, v1 = q.uv.y + q.uv.h;
        // A plain quad needs no texture coordinates, so u carries its corner radius instead.
        if (mode == 0) u0 = u1 = q.cornerRadius, v0 = v1 = 0;
        OverlayVertex(x0, y0, u0, v0, q.color, -hw, -hh, hw, hh);
        OverlayVertex(x1, y0, u1, v0, q.color, hw, -hh, hw, hh);
        OverlayVertex(x1, y1, u1, v1, q.color, hw, hh, hw, hh);
        OverlayVertex(x0, y0, u0, v0, q.color, -hw, -hh, hw, hh);
        OverlayVertex(x1, y1, u1, v1, q.color, hw, hh, hw, hh);
        OverlayVertex(x0, y1, u0, v1, q.color, -hw, hh, hw, hh);
      }
      // Three quads of one texture followed by two of another give the runs (first 0, count 18)
      // and (first 18, count 12).
      runs.push_back({i, firstVertex, static_cast<GLsizei>(verts.size() / 12) - firstVertex, mode});
      i = j;
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(float)), verts.data(), GL_STREAM_DRAW);
    // Matches no mode, so the first run always sends its own.
    int lastMode = -1;
    for (const QuadRun& r : runs) {
      const Quad2D& first = quads[r.quad];
      if (first.clipped) {
        glEnable(GL_SCISSOR_TEST);
        // GL measures the scissor box from the bottom. On a 720-pixel-high target, a clip at y 100
        // and 50 high starts at 720 - 100 - 50 = 570. Negative sizes become 0, since GL rejects
        // them.
        glScissor(static_cast<GLint>(first.clip.x), static_cast<GLint>(screen.y - first.clip.y - first.clip.h),
                  static_cast<GLsizei>(std::max(0.0f, first.clip.w)), static_cast<GLsizei>(std::max(0.0f, first.clip.h)));
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      if (r.mode != lastMode) glUniform1i(p.Loc("uMode"), lastMode = r.mode);
      BindTexture(first.texture);
      glDrawArrays(GL_TRIANGLES, r.first, r.count);
      ++rs.stats_.drawCalls;
    }
    verts.clear();
    // A scissor left on would also limit the next glClear.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
  }
};

GlBackend::GlBackend(RenderSystem& rs) : impl_(std::make_unique<Impl>(rs)) {}
// Frees only this backend's own state. The window and context stay for a later engine.
GlBackend::~GlBackend() = default;

// The first call creates the device. Later calls reuse it and apply title, fullscreen, size and
// vsync; the hidden and resizable settings matter only at creation.
Result<std::unique_ptr<GlBackend>> GlBackend::Create(RenderSystem& rs, const WindowSettings& settings) {
  if (!g_device) {
    if (auto r = CreateDevice(settings); !r) return Error{r.error()};
  } else {
    // The process keeps one window: a later engine takes it over with its own settings.
    SDL_SetWindowTitle(g_device->window, settings.title.c_str());
    SDL_SetWindowFullscreen(g_device->window, settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!settings.fullscreen) SDL_SetWindowSize(g_device->window, std::max(1, settings.width), std::max(1, settings.height));
    SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
  }
  return std::unique_ptr<GlBackend>(new GlBackend(rs));
}

Vec2 GlBackend::DrawableSize() const { return impl_->DrawableSize(); }

void GlBackend::SetVSync(bool on) { SDL_GL_SetSwapInterval(on ? 1 : 0); }

void GlBackend::SetFullscreen(bool on) { SDL_SetWindowFullscreen(g_device->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }

void GlBackend::RenderCamera(Camera& cam) { impl_->RenderCamera(cam); }

void GlBackend::ClearScreen(const Color& c) {
  impl_->BindTarget(nullptr);
  glClearColor(c.r, c.g, c.b, c.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Binds the window first, because the last camera may have drawn into a texture.
void GlBackend::DrawOverlay(const DrawList2D& list) {
  impl_->BindTarget(nullptr);
  impl_->DrawQuads(list.quads(), impl_->DrawableSize());
}

// Covers the whole of dst, or of the window when dst is null, with one quad drawn through the
// overlay path.
void GlBackend::Blit(const Texture* src, RenderTexture* dst) {
  impl_->BindTarget(dst);
  Vec2 size = dst ? Vec2(dst->width(), dst->height()) : impl_->DrawableSize();
  Quad2D q;
  q.rect = {0, 0, size.x, size.y};
  q.texture = src;
  // Clear first so that a source with transparent pixels does not blend over old content.
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_BLEND);
  std::vector<Quad2D> one{q};
  impl_->DrawQuads(one, size);
}

// Copies a rectangle of a render target, or of the window when src is null, into dst at (dx, dy).
// Parts outside either one are dropped, and when nothing is left dst stays untouched.
void GlBackend::ReadPixels(RenderTexture* src, Texture& dst, int x, int y, int w, int h, int dx, int dy) {
  // Clamp the rectangle to both the source and the destination.
  Vec2 srcSize = src ? Vec2(src->width(), src->height()) : impl_->DrawableSize();
  int sx0 = std::max(0, x), sy0 = std::max(0, y);
  int sx1 = std::min(static_cast<int>(srcSize.x), x + w), sy1 = std::min(static_cast<int>(srcSize.y), y + h);
  // Cutting the left or bottom edge moves the destination by the same amount: x = -10 with w = 100
  // reads from 0, writes from dx + 10 and copies at most 90 columns.
  dx += sx0 - x;
  dy += sy0 - y;
  int cw = std::min(sx1 - sx0, dst.width() - dx), ch = std::min(sy1 - sy0, dst.height() - dy);
  if (cw <= 0 || ch <= 0 || dx < 0 || dy < 0) return;
  if (dst.pixelsReleased()) {
    // Only a read of the whole texture can stand in for the pixels that were freed.
    if (cw != dst.width() || ch != dst.height()) {
      Log::Error("ReadPixels: leitura parcial para uma textura sem pixels (marque-a readable)");
      return;
    }
    // Before dst.data() is written below, since a released texture has an empty vector.
    dst.RestorePixels();
  }
  if (src) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, TargetOf(*src).fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
  } else {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The frame being built is in the back buffer; after Present its content is undefined, so the
    // window has to be read before that.
    glReadBuffer(GL_BACK);
  }
  std::vector<uint8_t> px(static_cast<size_t>(cw) * ch * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(sx0, sy0, cw, ch, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  const int n = dst.Channels();
  auto& out = dst.data();
  // GL and Texture both store the bottom row first, so no flip is needed.
  for (int row = 0; row < ch; ++row)
    for (int col = 0; col < cw; ++col) {
      const uint8_t* s = &px[(static_cast<size_t>(row) * cw + col) * 4];
      uint8_t* d = &out[(static_cast<size_t>(dy + row) * dst.width() + dx + col) * n];
      // Takes the first n of the four channels: RGB8 drops alpha and R8 keeps red.
      for (int k = 0; k < n; ++k) d[k] = s[k];
    }
  // Raises the version, so the next BindTexture uploads the new pixels.
  dst.Apply();
}

// Sets the counter to 300 - 120 = 180, so the heap is trimmed at the 120th Present from now.
void GlBackend::TrimSoon() { g_device->framesSinceTrim = kFramesBetweenTrims - 120; }

// Ends the frame: shows it, waits for the previous one, and now and then returns freed memory to
// the system.
void GlBackend::Present() {
  SDL_GL_SwapWindow(g_device->window);
  // At most one frame waits behind the one being drawn. A software renderer (llvmpipe) keeps
  // every queued frame's binned triangles; a rasteriser starved on a loaded machine let dozens
  // queue up, some 100 MiB that the allocator then kept.
  GLsync now = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  if (g_device->lastFrame) {
    // Waits at most one second, in nanoseconds, and then goes on regardless, so a stalled driver
    // cannot block here forever. The flush bit makes sure the awaited commands have been sent.
    glClientWaitSync(g_device->lastFrame, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
    glDeleteSync(g_device->lastFrame);
  }
  // The next Present waits on this fence, then deletes it; the last one is deleted by CloseDevice.
  g_device->lastFrame = now;
  ++g_device->framesSinceTrim;
#ifdef __GLIBC__
  // The software renderer frees most of what a busy frame took, but glibc keeps freed heap pages
  // mapped: hand them back every few seconds, so a frame of a wide view (the crash camera over a
  // map) does not hold its memory for the rest of the ride.
  if (g_device->framesSinceTrim >= kFramesBetweenTrims) {
    g_device->framesSinceTrim = 0;
    malloc_trim(0);
  }
#endif
}

}  // namespace zel
