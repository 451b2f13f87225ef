#pragma once
// Registers the bike paint's components and the painter's authored actions.
namespace Zelvarra {

void RegisterPaintTypes();

}  // namespace Zelvarra
