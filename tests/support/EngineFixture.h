#pragma once
// A headless engine with the test assets folder in front of the game's own.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"

namespace zeltest {

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() { engine.assets().roots.insert(engine.assets().roots.begin(), ZEL_TEST_ASSET_DIR); }
  /// Advances the loop by frames of dt until `seconds` of game time have passed.
  void Simulate(float seconds, float dt = 1.0f / 60.0f) { engine.Simulate(seconds, dt); }
  zel::Engine engine;
};

}  // namespace zeltest
