#include "Scripts/Zelvarra/Player/RiderMesh.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Scripts/Zelvarra/Player/RiderLayout.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/render/MeshRenderer.h"

namespace Zelvarra {

using zel::Mat4;
using zel::Quat;
using zel::Vec3;
namespace L = RiderLayout;

namespace {

enum class Shape { Capsule, Ball, Block, Tube };

// One rigid part: a primitive placed on a bone in the rest pose. A limb runs from its bone to
// `to`; the others sit at `offset` (rider axes, from the bone) with `size` meaning radius/length
// for round shapes and the edge lengths for blocks.
struct PartDef {
  const char* bone;
  const char* to;
  Shape shape;
  Vec3 offset;
  Vec3 size;
  Vec3 scale;
  L::Rect uv;
  int group;
  // Lies across the body: textured by MapAcross instead of its own lathe.
  bool across = false;
};

constexpr int H = RiderMesh::kHead, B = RiderMesh::kBody, A = RiderMesh::kArmour;
constexpr Vec3 kOne{1, 1, 1};
constexpr float kTurn = 6.28318531f;  // radians in a full turn

// Both sides of the body: "L" in a name is replaced by Left/Right and x mirrored.
struct SidedDef {
  const char* bone;
  const char* to;
  Shape shape;
  Vec3 offset;
  Vec3 size;
  Vec3 scale;
  L::Rect uv;
  int group;
};

const PartDef kCentre[] = {
    {"Neck", "Head", Shape::Capsule, {}, {0.055f, 0, 0}, kOne, L::kSkin, H},
    {"Head", nullptr, Shape::Ball, {0, 0.09f, 0.01f}, {0.145f, 0, 0}, {1.0f, 1.08f, 1.12f}, L::kHelmet, H},
    {"Head", nullptr, Shape::Ball, {0, 0.095f, 0.07f}, {0.13f, 0, 0}, {0.92f, 0.42f, 0.85f}, L::kVisor, H},
    {"Head", nullptr, Shape::Tube, {0, 0.0f, 0.1f}, {0.05f, 0.2f, 0}, kOne, L::kHelmet, H},
    {"Hips", nullptr, Shape::Tube, {0, 0, 0}, {0.13f, 0.34f, 0}, {1.0f, 1.0f, 0.85f}, L::kTrousers, B},
    {"Spine", "Chest", Shape::Capsule, {}, {0.125f, 0, 0}, {1.0f, 1.0f, 0.8f}, L::kShirtTorso, B},
    {"Chest", nullptr, Shape::Tube, {0, 0.12f, 0}, {0.14f, 0.42f, 0}, {1.0f, 1.15f, 0.8f}, L::kShirtTorso, B, true},
    // Back protector: a low shell on the jacket, not a slab standing off it.
    {"Chest", nullptr, Shape::Ball, {0, 0.07f, -0.085f}, {0.13f, 0, 0}, {1.0f, 1.3f, 0.42f}, L::kArmour, A},
};

const SidedDef kSided[] = {
    {"UpperArm", nullptr, Shape::Ball, {}, {0.068f, 0, 0}, kOne, L::kShirtSleeves, B},
    {"UpperArm", "LowerArm", Shape::Capsule, {}, {0.058f, 0, 0}, kOne, L::kShirtSleeves, B},
    {"LowerArm", "Hand", Shape::Capsule, {}, {0.05f, 0, 0}, kOne, L::kShirtSleeves, B},
    {"Hand", nullptr, Shape::Tube, {0.05f, 0, 0}, {0.058f, 0.08f, 0}, kOne, L::kGloves, B},
    {"Hand", nullptr, Shape::Block, {-0.05f, 0, 0}, {0.1f, 0.045f, 0.09f}, kOne, L::kGloves, B},
    {"Fingers", nullptr, Shape::Block, {-0.035f, -0.005f, 0}, {0.075f, 0.035f, 0.085f}, kOne, L::kGloves, B},
    {"UpperLeg", "LowerLeg", Shape::Capsule, {}, {0.085f, 0, 0}, kOne, L::kTrousers, B},
    {"LowerLeg", "Foot", Shape::Capsule, {}, {0.065f, 0, 0}, kOne, L::kTrousers, B},
    {"Foot", nullptr, Shape::Capsule, {0, 0.13f, 0}, {0.072f, 0.28f, 0}, kOne, L::kBoots, B},
    {"Foot", nullptr, Shape::Block, {0, -0.04f, 0.07f}, {0.11f, 0.09f, 0.27f}, kOne, L::kBoots, B},
    {"LowerLeg", nullptr, Shape::Ball, {0, 0, 0.075f}, {0.06f, 0, 0}, {1.0f, 1.3f, 0.6f}, L::kArmour, A},
    {"LowerArm", nullptr, Shape::Ball, {0.01f, 0, -0.045f}, {0.05f, 0, 0}, {1.1f, 1.0f, 0.6f}, L::kArmour, A},
};

// Texture coordinates 0..1 squeezed into an area, a few texels inside so filtering never
// reaches the neighbouring area.
zel::Vec2 Into(const L::Rect& r, zel::Vec2 uv) {
  const float inset = 2.0f / L::kTextureSize;
  const float u = zel::Clamp01(uv.x), w = zel::Clamp01(uv.y);
  return {r.u0 + inset + (r.u1 - r.u0 - 2 * inset) * u, r.v0 + inset + (r.v1 - r.v0 - 2 * inset) * w};
}

void MapInto(zel::Mesh& m, const L::Rect& r) {
  for (auto& v : m.vertices) v.uv = Into(r, v.uv);
}

// Every triangle gets its own corners, so the two sides of a seam can differ.
void Unshare(zel::Mesh& m) {
  std::vector<zel::Vertex> corners;
  corners.reserve(m.indices.size());
  for (uint32_t i : m.indices) corners.push_back(m.vertices[i]);
  m.vertices = std::move(corners);
  for (size_t i = 0; i < m.indices.size(); ++i) m.indices[i] = static_cast<uint32_t>(i);
}

Mat4 RestOf(const zel::Node* root, const zel::Node* bone) { return root->WorldToLocal() * bone->LocalToWorld(); }

// Turns a primitive built around local y so that y runs along `axis` and the middle of its
// texture (u 0.5, local -x of the lathe) faces `facing`: the painted stripes and panels of the
// gear land on the front of the body and the top of the arms, the same on both sides.
Quat Facing(const Vec3& axis, const Vec3& facing) {
  const Vec3 y = zel::Normalise(axis);
  Vec3 f = facing - y * glm::dot(facing, y);
  if (glm::length(f) < 1e-4f) f = glm::cross(y, zel::kRight);
  const Vec3 x = -zel::Normalise(f);
  return glm::quat_cast(glm::mat3(x, y, glm::cross(x, y)));
}

// Texture coordinates for a part lying across the body (the chest bar), laid on it as the
// torso's area is laid on the upright parts: u across the front as a print lies, from the
// rider's right side (0.25) through the middle of the front (0.5) to the left side (0.75), and
// on across the back to the seam in the middle of the back (0 and 1); v by the angle down from
// straight above the part's centre (1 at the top, 0 at the bottom), so the collar rings the neck.
// The bar's own lathe would put a quarter turn (the side panel) on its front and the collar and
// waist band on the shoulders. `place` takes the primitive to rider rest space.
void MapAcross(zel::Mesh& m, const Mat4& place, const L::Rect& r) {
  Unshare(m);
  std::vector<Vec3> at;
  at.reserve(m.vertices.size());
  Vec3 lo(1e9f), hi(-1e9f);
  for (const auto& v : m.vertices) {
    at.push_back(Vec3(place * zel::Vec4(v.position, 1)));
    lo = glm::min(lo, at.back());
    hi = glm::max(hi, at.back());
  }
  const Vec3 centre = (lo + hi) * 0.5f;
  const float halfWidth = std::max((hi.x - lo.x) * 0.5f, 1e-4f);
  for (size_t t = 0; t + 2 < at.size(); t += 3) {
    float u[3], w[3];
    for (int k = 0; k < 3; ++k) {
      const Vec3 d = at[t + k] - centre;
      const float side = 0.25f * d.x / halfWidth;  // -0.25 (left) .. 0.25 (right)
      u[k] = d.z >= 0 ? 0.5f - side : (side >= 0 ? side : 1 + side);
      w[k] = 1 - std::atan2(std::sqrt(d.x * d.x + d.z * d.z), d.y) / (kTurn * 0.5f);
    }
    // A triangle across the back seam keeps to one side of it.
    const float umin = std::min({u[0], u[1], u[2]}), umax = std::max({u[0], u[1], u[2]});
    for (int k = 0; k < 3; ++k) {
      if (umax - umin > 0.5f && u[k] < 0.5f) u[k] += 1;
      m.vertices[t + k].uv = Into(r, {u[k], w[k]});
    }
  }
}

}  // namespace

void RiderMesh::OnCreate() {
  mesh_ = std::make_unique<zel::Mesh>();
  Bind();
  Rebuild();
  if (auto* r = node()->GetComponent<zel::MeshRenderer>()) r->mesh = mesh_.get();
  if (startHidden) node()->SetActive(false);
}

void RiderMesh::Bind() {
  parts_.clear();
  bind_.clear();
  mesh_->indices.clear();
  if (!root) root = node()->parent();
  if (!root) return;
  auto add = [&](const char* boneName, const char* toName, Shape shape, Vec3 offset, Vec3 size, Vec3 scale,
                 const L::Rect& uv, int group, bool across) {
    if (!(group & groups)) return;
    zel::Node* bone = root->FindDeep(boneName);
    if (!bone) {
      zel::Log::Warning(std::string("Osso do boneco ausente: ") + boneName);
      return;
    }
    const Mat4 rest = RestOf(root, bone);
    const Vec3 at = Vec3(rest[3]);
    std::unique_ptr<zel::Mesh> prim;
    Mat4 place(1.0f);  // primitive space -> rider rest space
    if (toName) {
      zel::Node* to = root->FindDeep(toName);
      if (!to) return;
      const Vec3 end = Vec3(RestOf(root, to)[3]);
      const float len = glm::length(end - at);
      // Capsules reach a little past both joints so bent limbs stay closed.
      prim = zel::Mesh::Capsule(size.x, len + size.x, 14, zel::Axis::Y);
      const bool arm = std::string(boneName).find("Arm") != std::string::npos;
      place = zel::TRS((at + end) * 0.5f, Quat(1, 0, 0, 0), scale) *
              glm::mat4_cast(Facing(end - at, arm ? zel::kUp : zel::kForward));
    } else {
      switch (shape) {
        case Shape::Ball: prim = zel::Mesh::Sphere(size.x, 18, 10); break;
        case Shape::Block: prim = zel::Mesh::Box(size); break;
        case Shape::Tube: prim = zel::Mesh::Capsule(size.x, size.y, 16, zel::Axis::X); break;
        case Shape::Capsule: prim = zel::Mesh::Capsule(size.x, size.y, 14, zel::Axis::Y); break;
      }
      const bool lathe = shape == Shape::Ball || shape == Shape::Capsule;
      // Scales are authored in rider axes, so they apply after the turn.
      place = zel::TRS(at + offset, Quat(1, 0, 0, 0), scale) *
              (lathe ? glm::mat4_cast(Facing(zel::kUp, zel::kForward)) : Mat4(1.0f));
    }
    if (across)
      MapAcross(*prim, place, uv);
    else
      MapInto(*prim, uv);
    const Mat4 toBone = glm::inverse(rest) * place;
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(toBone)));
    const size_t first = bind_.size();
    for (const auto& v : prim->vertices)
      bind_.push_back({Vec3(toBone * zel::Vec4(v.position, 1)), zel::Normalise(nm * v.normal), v.uv});
    for (uint32_t i : prim->indices) mesh_->indices.push_back(static_cast<uint32_t>(first) + i);
    parts_.push_back({bone, first, prim->vertices.size()});
  };
  for (const auto& p : kCentre) add(p.bone, p.to, p.shape, p.offset, p.size, p.scale, p.uv, p.group, p.across);
  for (const char* side : {"Left", "Right"}) {
    const float mirror = side[0] == 'L' ? 1.0f : -1.0f;
    for (const auto& p : kSided) {
      const std::string bone = std::string(side) + p.bone;
      const std::string to = p.to ? std::string(side) + p.to : std::string();
      // Offsets are authored for the left side, whose arm points along -x.
      add(bone.c_str(), p.to ? to.c_str() : nullptr, p.shape, Vec3(p.offset.x * mirror, p.offset.y, p.offset.z),
          p.size, p.scale, p.uv, p.group, false);
    }
  }
  mesh_->vertices = bind_;
}

void RiderMesh::OnLateUpdate() {
  if (engine().headless() && !alwaysUpdate) return;
  Rebuild();
}

void RiderMesh::Rebuild() {
  if (!mesh_ || parts_.empty()) return;
  const Mat4 toMesh = node()->WorldToLocal();
  for (const Part& p : parts_) {
    const Mat4 m = toMesh * p.bone->LocalToWorld();
    const glm::mat3 r(m);
    for (size_t i = 0; i < p.count; ++i) {
      const zel::Vertex& b = bind_[p.first + i];
      zel::Vertex& o = mesh_->vertices[p.first + i];
      o.position = Vec3(m * zel::Vec4(b.position, 1));
      o.normal = r * b.normal;
    }
  }
  mesh_->MarkChanged();
}

}  // namespace Zelvarra
