#pragma once
// Registers the rider-skin behaviours and their menu actions.
namespace Zelvarra {

void RegisterSkinTypes();

}  // namespace Zelvarra
