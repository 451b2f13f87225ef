#pragma once
// Sphere contacts on a height field's triangles. Bullet tests a sphere against each triangle on
// its own: near the edge between two cells it also reports the neighbouring triangle's edge, a
// point ahead of or behind the sphere's lowest one with a normal tilted toward the sphere. A
// rolling wheel's surface there moves at speed * offset / radius along that normal, so the
// solver stops it and kicks the wheel up (2.5 m/s at 25 m/s on a flat circuit).
#include <btBulletCollisionCommon.h>

namespace zel {

/// Bullet's contact-added callback for height fields (their objects carry
/// CF_CUSTOM_MATERIAL_CALLBACK). A sphere's point on a triangle's edge or corner that is not the
/// closest point of the surface there walks, triangle by triangle through the point it is on, to
/// the nearest point of the surface (beside a cell corner that is two triangles away). Edges of a
/// ridge, where both sides are closest at the edge, keep Bullet's point; other shapes' contacts
/// are left as they are.
bool SphereOnHeightField(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                         const btCollisionObjectWrapper* w1, int part1, int index1);

}  // namespace zel
