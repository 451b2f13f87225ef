/*
 * Turns the node's pose and the lens fields into view and projection matrices, and converts
 * between screen pixels, world points and rays. The conversions share one convention: the camera
 * looks along its local +z, and pixel (0, 0) is the lower left corner. They take their size from
 * the target texture, else the screen, else a fixed default, so the matrices and the picking agree
 * on the aspect. Enabling and disabling adds the camera to the RenderSystem and removes it.
 */
#include "platform/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"

namespace zel {

int Camera::PixelWidth() const {
  if (targetTexture) return targetTexture->width();
  auto* rs = engine().FindSystem<RenderSystem>();
  return rs ? static_cast<int>(rs->ScreenSize().x) : 1280;
}

int Camera::PixelHeight() const {
  if (targetTexture) return targetTexture->height();
  auto* rs = engine().FindSystem<RenderSystem>();
  return rs ? static_cast<int>(rs->ScreenSize().y) : 720;
}

float Camera::Aspect() const {
  int h = PixelHeight();
  // A zero height, as a minimised window may have, gives 1 instead of a division by zero.
  return h > 0 ? static_cast<float>(PixelWidth()) / h : 1.0f;
}

Mat4 Camera::ViewMatrix() const {
  // The inverse of the camera's rigid pose; scale on the camera node is ignored.
  Mat4 pose = TRS(node()->Position(), node()->Rotation(), Vec3(1));
  return glm::inverse(pose);
}

// The floor keeps WorldToScreenPoint from dividing by zero.
float Camera::OrthoHalfHeight() const { return std::max(1e-6f, orthographicSize); }

Mat4 Camera::ProjectionMatrix() const {
  if (orthographic) {
    const float h = OrthoHalfHeight(), w = h * Aspect();
    const float n = nearClipPlane, f = std::max(n + 1e-4f, farClipPlane);
    return glm::orthoLH_NO(-w, w, -h, h, n, f);
  }
  // The angle is vertical. Clamping keeps its half-angle tangent finite and above zero; the
  // conversions below clamp alike so they match this matrix.
  float fov = Clamp(fieldOfView, 1.0f, 179.0f) * kDeg2Rad;
  float n = std::max(1e-4f, nearClipPlane);
  // Far must lie beyond near or the depth range collapses: near 0.5 with far 0.2 uses 0.50005.
  float f = std::max(n * 1.0001f, farClipPlane);
  return glm::perspectiveLH_NO(fov, Aspect(), n, f);
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
  float w = static_cast<float>(PixelWidth()), h = static_cast<float>(PixelHeight());
  float ndcX = screen.x / w * 2.0f - 1.0f;
  float ndcY = screen.y / h * 2.0f - 1.0f;
  if (orthographic) {
    Ray r;
    r.direction = Normalise(node()->Rotation() * Vec3(0, 0, 1));
    const Vec3 local(ndcX * OrthoHalfHeight() * Aspect(), ndcY * OrthoHalfHeight(), nearClipPlane);
    r.origin = node()->Position() + node()->Rotation() * local;
    return r;
  }
  float t = std::tan(Clamp(fieldOfView, 1.0f, 179.0f) * kDeg2Rad * 0.5f);
  Vec3 local(ndcX * t * Aspect(), ndcY * t, 1.0f);
  Ray r;
  r.direction = Normalise(node()->Rotation() * local);
  // Dividing by the unit direction's z puts the origin on the near plane, not on a sphere around
  // the camera. For local (1, 0, 1) and near 0.5 the distance is about 0.707 and the depth 0.5.
  r.origin = node()->Position() + r.direction * (std::max(1e-4f, nearClipPlane) / glm::normalize(local).z);
  return r;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  Vec3 local = glm::inverse(node()->Rotation()) * (world - node()->Position());
  float t = std::tan(Clamp(fieldOfView, 1.0f, 179.0f) * kDeg2Rad * 0.5f);
  float w = static_cast<float>(PixelWidth()), h = static_cast<float>(PixelHeight());
  if (orthographic) {
    const float ndcX = local.x / (OrthoHalfHeight() * Aspect()), ndcY = local.y / OrthoHalfHeight();
    return Vec3((ndcX + 1.0f) * 0.5f * w, (ndcY + 1.0f) * 0.5f * h, local.z);
  }
  // A point in the camera's own plane has no projection, so it maps to the screen centre with
  // depth 0.
  if (std::fabs(local.z) < 1e-12f) return Vec3(w * 0.5f, h * 0.5f, 0.0f);
  float ndcX = local.x / (local.z * t * Aspect());
  float ndcY = local.y / (local.z * t);
  return Vec3((ndcX + 1.0f) * 0.5f * w, (ndcY + 1.0f) * 0.5f * h, local.z);
}

// Inverse of WorldToScreenPoint, with screen.z as depth along the view axis. At 90 degrees and
// height 720, y 540 and depth 10 give ndcY 0.5 and local y 5.
Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  float w = static_cast<float>(PixelWidth()), h = static_cast<float>(PixelHeight());
  float t = std::tan(Clamp(fieldOfView, 1.0f, 179.0f) * kDeg2Rad * 0.5f);
  float ndcX = screen.x / w * 2.0f - 1.0f, ndcY = screen.y / h * 2.0f - 1.0f;
  if (orthographic)
    return node()->Position() +
           node()->Rotation() * Vec3(ndcX * OrthoHalfHeight() * Aspect(), ndcY * OrthoHalfHeight(), screen.z);
  Vec3 local(ndcX * t * Aspect() * screen.z, ndcY * t * screen.z, screen.z);
  return node()->Position() + node()->Rotation() * local;
}

void Camera::Render() { engine().GetSystem<RenderSystem>().RenderCamera(*this); }

void Camera::OnEnable() { engine().GetSystem<RenderSystem>().Add(this); }

void Camera::OnDisable() {
  if (auto* rs = engine().FindSystem<RenderSystem>()) rs->Remove(this);
}

}  // namespace zel
