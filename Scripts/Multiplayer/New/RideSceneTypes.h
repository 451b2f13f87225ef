#pragma once
// Registration of the ride scene's own component types (bike spawner, local spawner). Call once
// per process, after RegisterGameTypes.
namespace Zelvarra {

void RegisterRideSceneTypes();

}  // namespace Zelvarra
