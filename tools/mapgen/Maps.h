#pragma once
// The two ride maps. Each writes its templates under outDir/maps/<scene>/ and outDir/meshes/<scene>/.
#include <string>
#include <vector>

#include "Layout.h"

namespace mapgen {

/// A height field sampled on a regular grid, with the same triangle split as the physics
/// height field (diagonal from (i, j+1) to (i+1, j)), so props sit exactly on the ground.
struct HeightField {
  float originX = 0, originZ = 0, spacing = 2;
  int width = 2, depth = 2;
  std::vector<float> h;
  float At(int i, int j) const { return h[static_cast<size_t>(j) * width + i]; }
  float Sample(float x, float z) const;
  /// Lowest and highest ground under a rectangle (sampled every metre).
  void Range(float x0, float z0, float x1, float z1, float& lo, float& hi) const;
};

/// A straight box between two ground points: `width` across, `thick` high, its top `lift` above the
/// ground line, following the slope.
json Segment(const std::string& name, const HeightField& hf, float x0, float z0, float x1, float z1, float width,
             float thick, float lift, const std::string& material, bool collider, float lod = 0);

/// The terrain node: height-field collider, renderer and the surface builder with one material slot per cell.
json TerrainNode(const HeightField& hf, const std::vector<int>& cellSlots, const std::vector<std::string>& materials,
                 float drawOffset = 0);

struct Respawn {
  V3 point;
  float yaw;
};
json RespawnNode(const std::vector<Respawn>& points);

bool WriteZelvarra(const std::string& outDir);
bool WriteAutodromo(const std::string& outDir);

}  // namespace mapgen
