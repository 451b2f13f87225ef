#pragma once
// Registers the save, options and vegetation behaviours and the options screen's actions.
namespace Zelvarra {
void RegisterSettingsTypes();
}
