#pragma once
/// The GPU side of an asset (vertex buffers, texture objects), owned by the asset and made by
/// the renderer backend on first draw. Assets outlive the renderer at shutdown, so a resource
/// frees its GL objects only while the context that made it is still alive.
#include <memory>

namespace zel {

class GpuResource {
 public:
  virtual ~GpuResource() = default;
  /// The asset's content version this resource was built from.
  unsigned builtVersion = 0;
};

}  // namespace zel
