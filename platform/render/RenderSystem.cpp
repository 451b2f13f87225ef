/*
 * Drives the drawing of a frame. Components register through Add and Remove; Render refreshes the
 * scene lighting, merges newly arrived static renderers, passes the cameras to the GL backend in
 * depth order, then draws the overlay, serves a requested capture and presents. CollectDraws turns
 * loose renderers and batches into one culled, sorted list for a camera. The component lists hold
 * raw pointers, so a component must be removed before it is destroyed. A renderer's `batched` flag
 * ties the two halves together: BuildStaticBatches sets it, and CollectDraws then skips the
 * renderer because its batch stands in for it.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <cstdlib>
#include <array>
#include <map>
#include <set>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextLabel3D.h"
#include "platform/render/Texture.h"
#include "platform/render/gl/GlBackend.h"

namespace zel {

// Geometry of one or more static renderers baked into a single world-space mesh, so it is drawn
// with an identity model matrix. `sources` are borrowed pointers to the renderers it replaces; the
// flags, layer and lodDistance are the values those renderers had when they were grouped.
struct RenderSystem::StaticBatch {
  std::unique_ptr<Mesh> mesh;
  std::vector<Material*> materials;
  std::vector<MeshRenderer*> sources;
  bool castShadows = true;
  bool receiveShadows = true;
  int layer = 0;
  float lodDistance = 0;
  // A patch of a wide mesh: a coarser copy drawn far off (null: none).
  std::unique_ptr<Mesh> far;
};

namespace {

// The six planes of a view-projection matrix (normals inward).
struct Frustum {
  Vec4 planes[6];
  // glm stores columns, so the transpose makes t[i] the i-th row. A point is inside when -w <= x
  // <= w, and likewise for y and z, which gives row 3 plus or minus row i. The planes are not
  // normalized: only the sign of a distance to them is meaningful.
  explicit Frustum(const Mat4& m) {
    Mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
  }
  // Tests, per plane, the box corner farthest along the inward normal: if even that one is behind,
  // the whole box is. A box near a frustum corner can pass without being visible, which costs a
  // draw but never drops a visible box.
  bool Intersects(const Bounds& b) const {
    for (const Vec4& p : planes) {
      Vec3 n(p);
      Vec3 far(n.x >= 0 ? b.max.x : b.min.x, n.y >= 0 ? b.max.y : b.min.y, n.z >= 0 ? b.max.z : b.min.z);
      if (glm::dot(n, far) + p.w < 0) return false;
    }
    return true;
  }
};

// Packs blend from bit 60, shader from bit 56, 28 bits of the material address from bit 24 and 24
// bits of the mesh address below. An "unlit" material with blend 0 starts at 1 << 56, after all
// "standard" ones of that blend. The addresses just bring equal materials and meshes together: the
// order may differ between runs, and two objects sharing the kept bits only group less well.
uint64_t SortKey(const Material* m, const Mesh* mesh) {
  uint64_t blend = m ? static_cast<uint64_t>(m->blend) : 0;
  uint64_t shader = !m ? 0 : m->shader == "standard" ? 0 : m->shader == "unlit" ? 1 : 2;
  uint64_t mat = (reinterpret_cast<uintptr_t>(m) >> 4) & 0xFFFFFFFull;
  uint64_t me = (reinterpret_cast<uintptr_t>(mesh) >> 4) & 0xFFFFFFull;
  return (blend << 60) | (shader << 56) | (mat << 24) | me;
}

// One shared instance, so all draws without a material get the same address and therefore the same
// material bits in SortKey.
const Material& DefaultMaterial() {
  static Material m;
  return m;
}

template <class T>
void Erase(std::vector<T*>& v, T* x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

}  // namespace

// Leaves a loader that is already registered on this engine in place, so one installed earlier
// wins.
void RegisterRenderLoaders(Engine& engine) {
  auto& a = engine.assets();
  if (!a.HasLoader(typeid(Mesh))) a.RegisterLoader<Mesh>(&Mesh::LoadAsset);
  if (!a.HasLoader(typeid(Material))) a.RegisterLoader<Material>(&Material::LoadAsset);
  if (!a.HasLoader(typeid(Texture))) a.RegisterLoader<Texture>(&Texture::LoadAsset);
}

void RegisterRenderTypes() {
  TypeRegistry::Register<MeshRenderer>("MeshRenderer");
  TypeRegistry::Register<Camera>("Camera");
  TypeRegistry::Register<ParticleSystem>("ParticleSystem");
  TypeRegistry::Register<TextLabel3D>("TextLabel3D");
  AssetStore::RegisterDefaultLoader<Mesh>(&Mesh::LoadAsset);
  AssetStore::RegisterDefaultLoader<Material>(&Material::LoadAsset);
  AssetStore::RegisterDefaultLoader<Texture>(&Texture::LoadAsset);
}

RenderSystem::RenderSystem(Engine& engine) : engine_(engine) {
  RegisterRenderLoaders(engine);
  // An unset or empty variable leaves the logging off; text that is not a number reads as 0 and a
  // negative number is raised to 0, both of which also mean off.
  if (const char* env = std::getenv("ZEL_RENDER_STATS"); env && *env) statsEvery_ = std::max(0L, std::atol(env));
}

RenderSystem::~RenderSystem() {
  // Components still registered belong to scenes already unloaded or about to be; forget them.
  renderers_.clear();
  cameras_.clear();
  particles_.clear();
  labels_.clear();
  batches_.clear();
  pool_.clear();
  // Goes after the pooled targets and batch meshes, so those are destroyed while the backend still
  // exists.
  backend_.reset();
}

// Headless counts as success, so a caller that needs a GL context has to ask HasGpu() and not rely
// on the result.
Result<void> RenderSystem::OpenWindow(const WindowSettings& settings) {
  if (engine_.headless() || backend_) return {};
  auto b = GlBackend::Create(*this, settings);
  if (!b) {
    Log::Error("Falha ao abrir a janela: " + b.error());
    return Error{b.error()};
  }
  backend_ = std::move(b.value());
  return {};
}

void RenderSystem::SetVSync(bool on) {
  if (backend_) backend_->SetVSync(on);
}

void RenderSystem::SetFullscreen(bool on) {
  if (backend_) backend_->SetFullscreen(on);
}

Vec2 RenderSystem::ScreenSize() const { return backend_ ? backend_->DrawableSize() : headlessScreenSize; }

// Runs both at the start of the frame and in Render, so a scene switched during the update is lit
// properly in the same frame. Between scene changes it leaves `lighting` alone, so values set by
// game code survive.
void RenderSystem::ApplySceneLighting() {
  if (!lightingFromScene) return;
  Scene* s = engine_.scenes().ActiveScene();
  if (s == lightingScene_ && (!s || s->name() == lightingSceneName_)) return;
  // Recorded before parsing: a scene with bad settings warns once, not every frame, and the
  // previous lighting stays.
  lightingScene_ = s;
  lightingSceneName_ = s ? s->name() : "";
  if (!s) return;
  auto l = SceneLighting::FromJson(s->settings);
  if (!l) {
    Log::Warning("Configuração de luz inválida na cena '" + s->name() + "': " + l.error());
    return;
  }
  lighting = l.value();
}

void RenderSystem::BeginFrame(Engine&) { ApplySceneLighting(); }

void RenderSystem::AfterUpdate(Engine& e) {
  if (!quality.particles) return;
  for (ParticleSystem* p : particles_) p->Simulate(e.time.deltaTime);
}

// On equal depth the camera registered later wins, as >= replaces the earlier one. Render's stable
// sort draws that one last too, so the main camera is the last one drawn to the screen. Depths 0,
// 1, 1 give the third camera.
Camera* RenderSystem::MainCamera() const {
  Camera* best = nullptr;
  for (Camera* c : cameras_)
    if (!c->targetTexture && (!best || c->depth >= best->depth)) best = c;
  return best;
}

// A holder is listed once however often it asks, so a single ReleaseFrames undoes repeated holds.
void RenderSystem::HoldFrames(const Component* holder) {
  if (holder && std::find(holders_.begin(), holders_.end(), holder) == holders_.end()) holders_.push_back(holder);
}

void RenderSystem::ReleaseFrames(const Component* holder) {
  // Entries whose component has been destroyed are swept out here as well; until then FramesHeld
  // simply ignores them.
  std::erase_if(holders_, [holder](const Weak<const Component>& h) { return !h || h == holder; });
}

bool RenderSystem::FramesHeld() const {
  for (const auto& h : holders_)
    if (h) return true;
  return false;
}

// A held frame returns before the counters move and before a pending capture is served, so the
// capture waits for the next shown frame. A headless frame does count as shown but goes no
// further; static renderers stay pending there.
void RenderSystem::Render(Engine&) {
  if (FramesHeld()) {
    // The UI filled this frame's list all the same; a held frame draws none of it.
    overlay_.Clear();
    return;
  }
  ++framesShown_;
  lastShownFrame_ = engine_.time.frameCount;
  if (!backend_) {
    overlay_.Clear();
    return;
  }
  ApplySceneLighting();
  // Static renderers that arrived since the last frame (a map loaded) are merged before drawing.
  if (staticPending_ && autoBatch && BuildStaticBatches() > 0) backend_->TrimSoon();
  stats_ = {};
  // Sorts a copy, because registration order in cameras_ decides ties here and in MainCamera.
  std::vector<Camera*> order = cameras_;
  std::stable_sort(order.begin(), order.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  bool screenDrawn = false;
  for (Camera* c : order) {
    backend_->RenderCamera(*c);
    screenDrawn |= c->targetTexture == nullptr;
  }
  // With no camera drawing to the screen, the previous picture would otherwise remain under the
  // overlay.
  if (!screenDrawn) backend_->ClearScreen(Color(0, 0, 0, 1));
  // Has to follow the cameras: drawing is what gives the backend its copy of the batch meshes.
  ReleaseDrawnBatchData();
  if (statsEvery_ > 0) {
    const int all = stats_.triangles + stats_.shadowTriangles;
    // Updated on every drawn frame, not just the logged ones, so a spike between two log lines
    // still shows in the peak.
    peakTriangles_ = std::max(peakTriangles_, all);
    if (framesShown_ % statsEvery_ == 0)
      Log::Info("Desenho: quadro " + std::to_string(framesShown_) + ", " + std::to_string(stats_.drawCalls) +
                " chamadas, " + std::to_string(stats_.triangles) + " triangulos + " +
                std::to_string(stats_.shadowTriangles) + " de sombra (pico " + std::to_string(peakTriangles_) +
                "), " + std::to_string(stats_.culled) + " cortados");
  }
  backend_->DrawOverlay(overlay_);
  overlay_.Clear();
  // Read after the overlay, so the capture includes the UI, and before Present, since a swap
  // leaves the back buffer's contents undefined.
  if (captureRequested_) {
    captureRequested_ = false;
    Vec2 s = ScreenSize();
    capture_ = std::make_unique<Texture>(static_cast<int>(s.x), static_cast<int>(s.y));
    backend_->ReadPixels(nullptr, *capture_, 0, 0, capture_->width(), capture_->height(), 0, 0);
  }
  if (present) backend_->Present();
}

// Hands over ownership: a second call returns null until another capture has been made.
std::unique_ptr<Texture> RenderSystem::TakeCapture() { return std::move(capture_); }

void RenderSystem::RenderCamera(Camera& cam) {
  if (backend_) backend_->RenderCamera(cam);
}

// Reuses a free target only on an exact match of size and depth bits, otherwise grows the pool,
// which keeps its targets until the system is destroyed. The pool holds pointers, so growing it
// does not move targets already handed out. A reused target is not cleared here.
RenderTexture* RenderSystem::GetTemporary(int width, int height, int depthBits) {
  for (auto& rt : pool_)
    if (!rt->temporary && rt->width() == width && rt->height() == height && rt->depthBits() == depthBits) {
      rt->temporary = true;
      return rt.get();
    }
  pool_.push_back(std::make_unique<RenderTexture>(width, height, depthBits));
  pool_.back()->temporary = true;
  return pool_.back().get();
}

// A target that did not come from the pool is ignored; a pooled one is marked free for reuse, not
// destroyed.
void RenderSystem::ReleaseTemporary(RenderTexture* rt) {
  if (!rt) return;
  for (auto& p : pool_)
    if (p.get() == rt) rt->temporary = false;
}

void RenderSystem::Blit(const Texture* src, RenderTexture* dst) {
  if (backend_ && src) backend_->Blit(src, dst);
}

void RenderSystem::ReadPixels(Texture& dst, int x, int y, int w, int h, int dx, int dy) {
  if (backend_) backend_->ReadPixels(active_, dst, x, y, w, h, dx, dy);
}

// Without a backend the texture still has the requested size, but nothing is read into it.
std::unique_ptr<Texture> RenderSystem::ReadTarget(RenderTexture* rt) {
  Vec2 s = rt ? Vec2(rt->width(), rt->height()) : ScreenSize();
  auto t = std::make_unique<Texture>(static_cast<int>(s.x), static_cast<int>(s.y));
  if (backend_) backend_->ReadPixels(rt, *t, 0, 0, t->width(), t->height(), 0, 0);
  return t;
}

void RenderSystem::Add(MeshRenderer* r) {
  if (std::find(renderers_.begin(), renderers_.end(), r) == renderers_.end()) renderers_.push_back(r);
  // Its fields may still change before the frame (isStatic set after enabling): the next
  // Render() looks.
  staticPending_ = true;
}
void RenderSystem::Remove(MeshRenderer* r) {
  Erase(renderers_, r);
  // Batches keep raw pointers to their sources, so none may outlive a renderer that leaves.
  if (r->batched) DropBatchOf(r);
}
void RenderSystem::Add(Camera* c) {
  if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}
void RenderSystem::Remove(Camera* c) { Erase(cameras_, c); }
void RenderSystem::Add(ParticleSystem* p) {
  if (std::find(particles_.begin(), particles_.end(), p) == particles_.end()) particles_.push_back(p);
}
void RenderSystem::Remove(ParticleSystem* p) { Erase(particles_, p); }
void RenderSystem::Add(TextLabel3D* t) {
  if (std::find(labels_.begin(), labels_.end(), t) == labels_.end()) labels_.push_back(t);
}
void RenderSystem::Remove(TextLabel3D* t) { Erase(labels_, t); }

void RenderSystem::DropBatchOf(MeshRenderer* r) {
  // A member left: its batches go (a renderer cut into patches is in several) and their other
  // members draw themselves again.
  std::erase_if(batches_, [r](const std::unique_ptr<StaticBatch>& b) {
    if (std::find(b->sources.begin(), b->sources.end(), r) == b->sources.end()) return false;
    for (MeshRenderer* s : b->sources) s->batched = false;
    return true;
  });
  r->batched = false;
}

namespace {

// Side of a batching cell on the ground plane, metres.
constexpr float kBatchCell = 64.0f;
// A patch of a wide mesh whose centre is farther than this (times the level-of-detail factor) is
// drawn with its vertices on a 4 m grid: a terrain's 2 m cells are a pixel or two deep there.
constexpr float kPatchFar = 150.0f;
constexpr float kPatchFarStep = 4.0f;
constexpr float kPatchSkirt = 1.0f;

struct CellKey {
  int cx, cz;
  bool operator<(const CellKey& o) const { return std::tie(cx, cz) < std::tie(o.cx, o.cz); }
};

// floor, not a plain cast, keeps the cells equal in size across zero: x = -10 gives -1 and x = 130
// gives 2, whereas truncation would put -63 to 63 all in cell 0. Height plays no part.
CellKey CellOf(const Vec3& p) {
  return {static_cast<int>(std::floor(p.x / kBatchCell)), static_cast<int>(std::floor(p.z / kBatchCell))};
}

// Cuts a world-space mesh into one piece per cell (each triangle goes where its centre lies), every
// piece with the same sub-mesh slots, so one mesh as wide as a map is culled patch by patch.
std::map<CellKey, std::unique_ptr<Mesh>> SplitByCell(const Mesh& m) {
  struct Piece {
    std::unique_ptr<Mesh> mesh = std::make_unique<Mesh>();
    // Vertex index in the source mesh to its index in this piece. Triangles within a piece share
    // vertices; those along a cell border are copied into both pieces.
    std::map<uint32_t, uint32_t> remap;
    std::vector<std::vector<uint32_t>> slots;
  };
  const size_t slotCount = m.SubMeshCount();
  std::map<CellKey, Piece> pieces;
  for (size_t s = 0; s < slotCount; ++s) {
    SubMesh sm = m.GetSubMesh(s);
    // Stops at the end of the sub-mesh or of the index array, whichever comes first, and skips an
    // incomplete last triangle.
    for (size_t k = sm.firstIndex; k + 3 <= size_t{sm.firstIndex} + sm.indexCount && k + 3 <= m.indices.size(); k += 3) {
      const uint32_t tri[3] = {m.indices[k], m.indices[k + 1], m.indices[k + 2]};
      Vec3 c = (m.vertices[tri[0]].position + m.vertices[tri[1]].position + m.vertices[tri[2]].position) / 3.0f;
      Piece& p = pieces[CellOf(c)];
      if (p.slots.empty()) p.slots.resize(slotCount);
      for (uint32_t v : tri) {
        // The new index is the vertex count before the push: the first use of source vertex 57 in
        // a piece that has 3 vertices maps it to 3, and later uses find that 3.
        auto [it, added] = p.remap.try_emplace(v, static_cast<uint32_t>(p.mesh->vertices.size()));
        if (added) p.mesh->vertices.push_back(m.vertices[v]);
        p.slots[s].push_back(it->second);
      }
    }
  }
  std::map<CellKey, std::unique_ptr<Mesh>> out;
  for (auto& [cell, p] : pieces) {
    std::vector<SubMesh> subs(slotCount);
    // Lays the slots out one after another. An empty slot stays as a zero-length range, so slot
    // numbers still match the material list.
    for (size_t s = 0; s < slotCount; ++s) {
      subs[s].firstIndex = static_cast<unsigned>(p.mesh->indices.size());
      subs[s].indexCount = static_cast<unsigned>(p.slots[s].size());
      p.mesh->indices.insert(p.mesh->indices.end(), p.slots[s].begin(), p.slots[s].end());
    }
    if (slotCount > 1) p.mesh->submeshes = subs;
    p.mesh->MarkChanged();
    out[cell] = std::move(p.mesh);
  }
  return out;
}

// A coarser copy of a patch of a fine mesh (a terrain): every vertex goes to the one nearest the
// corner of its `step` square (world-aligned, so neighbouring patches agree), triangles that
// collapse are dropped. Edges that border another patch get a skirt hanging `skirt` metres down,
// both sides, so no crack opens where a fine patch meets a coarse one.
std::unique_ptr<Mesh> Coarsen(const Mesh& m, float step, float skirt) {
  auto out = std::make_unique<Mesh>();
  std::map<std::pair<int, int>, uint32_t> rep;  // cluster -> vertex of `m`
  std::vector<std::pair<int, int>> cluster(m.vertices.size());
  for (size_t v = 0; v < m.vertices.size(); ++v) {
    const Vec3& p = m.vertices[v].position;
    // Rounds to the nearest grid corner. With a step of 4, x = 5 goes to corner 1 (4 m) and x = 6
    // to corner 2 (8 m).
    std::pair<int, int> c{static_cast<int>(std::floor(p.x / step + 0.5f)), static_cast<int>(std::floor(p.z / step + 0.5f))};
    cluster[v] = c;
    auto [it, added] = rep.try_emplace(c, static_cast<uint32_t>(v));
    auto d = [&](uint32_t i) {
      return glm::length(Vec2(m.vertices[i].position.x - c.first * step, m.vertices[i].position.z - c.second * step));
    };
    // Picks an existing vertex instead of averaging, so the coarse surface passes through real
    // points of the fine one. On a tie the lower index stays.
    if (!added && d(static_cast<uint32_t>(v)) < d(it->second)) it->second = static_cast<uint32_t>(v);
  }
  std::map<uint32_t, uint32_t> remap;
  // Copies a representative into the output the first time a surviving or collapsing triangle
  // refers to it.
  auto vertex = [&](uint32_t v) {
    uint32_t r = rep[cluster[v]];
    auto [it, added] = remap.try_emplace(r, static_cast<uint32_t>(out->vertices.size()));
    if (added) out->vertices.push_back(m.vertices[r]);
    return it->second;
  };
  const size_t slots = m.SubMeshCount();
  std::vector<std::vector<uint32_t>> bySlot(slots);
  std::map<std::pair<uint32_t, uint32_t>, int> edges;  // undirected edge -> uses
  for (size_t s = 0; s < slots; ++s) {
    SubMesh sm = m.GetSubMesh(s);
    for (size_t k = sm.firstIndex; k + 3 <= size_t{sm.firstIndex} + sm.indexCount && k + 3 <= m.indices.size(); k += 3) {
      const uint32_t a = vertex(m.indices[k]), b = vertex(m.indices[k + 1]), c = vertex(m.indices[k + 2]);
      // Step 4: the corners (2, 2), (4, 2) and (4, 4) in x and z all round to cluster (1, 1), so
      // the triangle has no area left.
      if (a == b || b == c || a == c) continue;
      bySlot[s].insert(bySlot[s].end(), {a, b, c});
    }
  }
  // Two fine triangles can collapse onto the same coarse one: keep it once.
  std::set<std::array<uint32_t, 3>> kept;
  for (auto& list : bySlot) {
    std::vector<uint32_t> unique;
    for (size_t k = 0; k + 3 <= list.size(); k += 3) {
      std::array<uint32_t, 3> key{list[k], list[k + 1], list[k + 2]};
      // Sorted, the same three vertices match whatever their starting corner or winding. `kept`
      // spans the slots, so a triangle found in two of them stays in the lower one.
      std::sort(key.begin(), key.end());
      if (!kept.insert(key).second) continue;
      unique.insert(unique.end(), list.begin() + static_cast<long>(k), list.begin() + static_cast<long>(k) + 3);
      // Counts edges of kept triangles only, since a dropped duplicate would make a border edge
      // look shared.
      for (int e = 0; e < 3; ++e) {
        uint32_t p = list[k + e], q = list[k + (e + 1) % 3];
        ++edges[{std::min(p, q), std::max(p, q)}];
      }
    }
    list = std::move(unique);
  }
  // Skirts along the border (edges of one triangle), in slot 0.
  for (const auto& [e, uses] : edges) {
    // An edge inside the patch is used by two triangles; a count of one marks the border.
    if (uses != 1) continue;
    // Copies, not references: the push_back calls below may reallocate the vertex array.
    Vertex lo0 = out->vertices[e.first], lo1 = out->vertices[e.second];
    lo0.position.y -= skirt;
    lo1.position.y -= skirt;
    const uint32_t d0 = static_cast<uint32_t>(out->vertices.size());
    out->vertices.push_back(lo0);
    out->vertices.push_back(lo1);
    // Both windings are written, so the skirt shows from either side under back-face culling. That
    // is four triangles per border edge, drawn with the first slot's material.
    bySlot[0].insert(bySlot[0].end(), {e.first, e.second, d0, d0, e.second, d0 + 1,  // one side
                                       e.second, e.first, d0, e.second, d0, d0 + 1});  // the other
  }
  std::vector<SubMesh> subs(slots);
  for (size_t s = 0; s < slots; ++s) {
    subs[s].firstIndex = static_cast<unsigned>(out->indices.size());
    subs[s].indexCount = static_cast<unsigned>(bySlot[s].size());
    out->indices.insert(out->indices.end(), bySlot[s].begin(), bySlot[s].end());
  }
  if (slots > 1) out->submeshes = subs;
  out->MarkChanged();
  return out;
}

}  // namespace

// Groups the static renderers not yet batched, cutting wide ones into pieces first, then bakes
// each group into one mesh. Existing batches are left as they are, and the return value counts
// just the new ones.
int RenderSystem::BuildStaticBatches() {
  staticPending_ = false;
  // Group by materials, shadow flags, layer and a 64 m cell (so culling still works on maps).
  struct Key {
    std::vector<Material*> mats;
    bool cast, receive;
    int layer;
    CellKey cell;
    float lod;
    bool operator<(const Key& o) const {
      return std::tie(mats, cast, receive, layer, cell, lod) < std::tie(o.mats, o.cast, o.receive, o.layer, o.cell, o.lod);
    }
  };
  // One contribution to a group. The mesh is borrowed, either from the renderer or from `pieces`;
  // a piece is already in world space, so its transform is the identity.
  struct Member {
    MeshRenderer* renderer;
    const Mesh* mesh;
    Mat4 transform;
    bool piece;
  };
  std::map<Key, std::vector<Member>> groups;
  // Owns the cut meshes until Mesh::Combine has read them; the members only point at them.
  std::vector<std::unique_ptr<Mesh>> pieces;
  for (MeshRenderer* r : renderers_) {
    // A renderer with its own property block draws what the shared materials alone cannot.
    if (!r->isStatic || r->batched || !r->mesh || r->mesh->indices.empty() || r->HasAnyPropertyBlock()) continue;
    const Bounds wb = r->WorldBounds();
    Key k{r->materials, r->castShadows, r->receiveShadows, r->node()->layer, CellOf(wb.Center()), r->lodDistance};
    // The limit is 96 m along x and z: a 90 m mesh goes whole into the cell of its centre, a 200 m
    // one is cut.
    if (wb.Size().x <= 1.5f * kBatchCell && wb.Size().z <= 1.5f * kBatchCell) {
      groups[k].push_back({r, r->mesh, r->node()->LocalToWorld(), false});
      continue;
    }
    // Bakes the transform in before cutting, because the cells are laid out in world space.
    auto world = Mesh::Combine({{r->mesh, r->node()->LocalToWorld(), 0}});
    for (auto& [cell, piece] : SplitByCell(*world)) {
      k.cell = cell;
      // Takes the raw pointer before the next line moves the ownership; the mesh itself stays
      // where it is.
      groups[k].push_back({r, piece.get(), Mat4(1.0f), true});
      pieces.push_back(std::move(piece));
    }
  }
  int made = 0;
  for (auto& [k, members] : groups) {
    // Merging a lone whole renderer saves nothing, so it keeps drawing itself. A lone piece must
    // still become a batch: its renderer will be marked as batched, and skipping the piece would
    // leave a hole.
    if (members.size() < 2 && !members.front().piece) continue;
    std::vector<Mesh::Part> parts;
    auto b = std::make_unique<StaticBatch>();
    for (const Member& m : members) {
      parts.push_back({m.mesh, m.transform, 0});
      if (std::find(b->sources.begin(), b->sources.end(), m.renderer) == b->sources.end()) b->sources.push_back(m.renderer);
    }
    b->mesh = Mesh::Combine(parts);
    if (members.size() == 1 && members.front().piece) {
      // A flat 64 m patch aligned to its cell, with 2 m squares, has 32 x 32 x 2 = 2048 triangles.
      // On the 4 m grid 512 remain, and 64 border edges add 4 skirt triangles each, making 768.
      // Twice that is below 2048, so the copy is kept.
      auto far = Coarsen(*b->mesh, kPatchFarStep, kPatchSkirt);
      // Only worth it where the cells are finer than the far grid.
      if (far->TriangleCount() * 2 < b->mesh->TriangleCount()) b->far = std::move(far);
    }
    b->materials = k.mats;
    b->castShadows = k.cast;
    b->receiveShadows = k.receive;
    b->layer = k.layer;
    b->lodDistance = k.lod;
    for (MeshRenderer* r : b->sources) r->batched = true;
    batches_.push_back(std::move(b));
    ++made;
  }
  return made;
}

void RenderSystem::ReleaseDrawnBatchData() {
  // Batch meshes are the renderer's alone: once the backend has its copy (the driver keeps one
  // more), the vertices here would only double it. A dissolved batch is rebuilt from its members.
  auto release = [](Mesh* m) {
    // The version check keeps the vertices of a mesh the backend has not built in its current
    // state, such as a far copy that has not been drawn yet.
    if (m && !m->vertices.empty() && m->gpu && m->gpu->builtVersion == m->version()) m->ReleaseVertexData();
  };
  for (auto& b : batches_) {
    release(b->mesh.get());
    release(b->far.get());
  }
}

// Applies the same layer, distance and visibility tests to loose renderers and batches, then emits
// one item per sub-mesh. Items point at meshes, materials and blocks without owning them, so the
// list must be used before any of those go away.
void RenderSystem::CollectDraws(const Camera& cam, std::vector<DrawItem>& out, bool shadowPass) {
  out.clear();
  Vec3 camPos = cam.node()->Position();
  Frustum frustum(cam.ProjectionMatrix() * cam.ViewMatrix());
  float maxShadow = quality.shadowDistance;
  auto visible = [&](const Bounds& wb, float lodDistance, int layer, float& dist) {
    if (!(cam.cullingMask & (1 << (layer & 31)))) return false;
    dist = glm::length(wb.Center() - camPos);
    float radius = glm::length(wb.Extents());
    // Measures to the near side of the bounding sphere. With a limit of 100 and a bias of 1, a
    // radius of 5 at 104 m is kept (99) and at 106 m is dropped (101). A lodDistance of 0 means no
    // limit.
    if (lodDistance > 0 && dist - radius > lodDistance * quality.lodBias) return false;
    // No frustum test in the shadow pass: something outside the view can still throw its shadow
    // into it.
    if (shadowPass) return dist - radius <= maxShadow;
    return frustum.Intersects(wb);
  };
  auto push = [&](const Mesh* mesh, const std::vector<Material*>& mats, const MeshRenderer* r, const Mat4& model,
                  bool receive, float dist) {
    size_t n = mesh->SubMeshCount();
    for (size_t s = 0; s < n; ++s) {
      DrawItem d;
      d.mesh = mesh;
      d.slot = s;
      // Slots beyond the material list repeat the last entry: with two materials, slot 3 uses the
      // second. A null entry falls back to the default below.
      d.material = mats.empty() ? &DefaultMaterial() : mats[std::min(s, mats.size() - 1)];
      if (!d.material) d.material = &DefaultMaterial();
      // Batches pass no renderer and so have no overrides, which is why renderers with a property
      // block are kept out of batching.
      d.block = r ? r->EffectiveBlock(s) : nullptr;
      d.model = model;
      d.receiveShadows = receive;
      d.key = SortKey(d.material, mesh);
      d.distance = dist;
      out.push_back(d);
    }
  };
  for (MeshRenderer* r : renderers_) {
    if (r->batched || !r->mesh || r->mesh->indices.empty()) continue;
    if (shadowPass && !r->castShadows) continue;
    float dist = 0;
    if (!visible(r->WorldBounds(), r->lodDistance, r->node()->layer, dist)) {
      // Counted outside the shadow pass only, so the same object is not counted again for its
      // shadow.
      if (!shadowPass) ++stats_.culled;
      continue;
    }
    // Set in the shadow pass too, so a renderer whose shadow alone is drawn also counts as drawn.
    r->drawnFrame = engine_.time.frameCount;
    // Compares the distance to the centre, unlike the cull above, which allows for the radius.
    const bool far = r->farMesh && r->farDistance > 0 && dist > r->farDistance * quality.lodBias;
    push(far ? r->farMesh : r->mesh, r->materials, r, r->node()->LocalToWorld(), r->receiveShadows, dist);
  }
  for (auto& b : batches_) {
    if (shadowPass && !b->castShadows) continue;
    float dist = 0;
    if (!visible(b->mesh->bounds(), b->lodDistance, b->layer, dist)) {
      if (!shadowPass) ++stats_.culled;
      continue;
    }
    const bool far = b->far && dist > kPatchFar * quality.lodBias;
    push(far ? b->far.get() : b->mesh.get(), b->materials, nullptr, Mat4(1.0f), b->receiveShadows, dist);
  }
  // Opaque items come first, ordered by key to keep material changes few. Blended items follow
  // from far to near, since each mixes with what is already drawn behind it; their key is ignored.
  std::sort(out.begin(), out.end(), [](const DrawItem& a, const DrawItem& b) {
    bool ta = a.material->blend != BlendMode::Opaque, tb = b.material->blend != BlendMode::Opaque;
    if (ta != tb) return tb;
    if (ta) return a.distance > b.distance;
    return a.key < b.key;
  });
}

}  // namespace zel
