#pragma once
namespace zel {

/// Registers NetworkManager and NetworkTransform for templates.
void RegisterNetTypes();

}  // namespace zel
