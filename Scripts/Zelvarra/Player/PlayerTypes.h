#pragma once
// Registration of the rider's component types and of the stored-pose loader.
namespace Zelvarra {

/// Once per process (RegisterGameTypes calls it).
void RegisterPlayerTypes();

}  // namespace Zelvarra
