#pragma once
// Registration of every component type the game's templates may name (the platform modules'
// and the game's own), and of the asset loaders an engine needs before it loads a bike or a map.
// The app and the tests call both before loading any template.
namespace zel {
class Engine;
}

namespace Zelvarra {

/// Once per process: every engine and game type a template or scene may name.
void RegisterGameTypes();
/// Once per engine.
void RegisterGameLoaders(zel::Engine& engine);

}  // namespace Zelvarra
