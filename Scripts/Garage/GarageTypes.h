#pragma once
// Registration of the garage's component types and actions.
namespace Zelvarra {

void RegisterGarageTypes();

}  // namespace Zelvarra
