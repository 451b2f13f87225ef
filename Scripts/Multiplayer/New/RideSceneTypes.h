#pragma once
// Registration of the ride scene's own component types (bike spawner, network game start,
// networked player and the networking layer's own). Call once per process, after
// RegisterGameTypes.
namespace Zelvarra {

void RegisterRideSceneTypes();

}  // namespace Zelvarra
