#pragma once
/// Registers the user-interface component types for templates.
namespace zel {
void RegisterUiTypes();
}
