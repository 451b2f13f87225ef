// Every scene of the build list loads on its own, headless, and runs for a second: every type a
// scene names is registered before the game starts.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/app/BinaryRun.h"

namespace {

class SceneRun : public zeltest::BinaryRunTest {};

TEST_F(SceneRun, EveryBuildListSceneLoadsAndRuns) {
  std::ifstream f(std::string(ZEL_TEST_ASSET_DIR) + "/../../assets/scenes/build.json");
  const auto list = nlohmann::json::parse(f, nullptr, false);
  ASSERT_TRUE(list.is_array() && !list.empty());
  for (const auto& name : list) {
    SCOPED_TRACE(name.get<std::string>());
    EXPECT_EQ(RunBinary("", "--headless --scene " + name.get<std::string>() + " --duration 1"), 0) << err;
    EXPECT_EQ(err.find("unknown component type"), std::string::npos) << err;
    EXPECT_EQ(LinesWith("t=1s frames=60").size(), 1u) << out;
  }
}

}  // namespace
