// `zelvarra ad-server`: the house-ad server on its own, on loopback, and its bad command lines.
#include <gtest/gtest.h>

#include "tests/app/BinaryRun.h"

namespace {

class AdServerCommandTest : public zeltest::BinaryRunTest {};

TEST_F(AdServerCommandTest, ServesOnLoopbackForItsTimeAndStops) {
  ASSERT_EQ(RunBinary("", "ad-server --seconds 0.3"), 0) << err;
  EXPECT_EQ(out.rfind("serving http://127.0.0.1:", 0), 0u) << out;
}

TEST_F(AdServerCommandTest, BadCommandLines) {
  struct Case {
    const char* args;
    int rc;
  } cases[] = {
      {"ad-server --port 70000", 2},       // not a port
      {"ad-server --seconds nan", 2},      // numbers are finite
      {"ad-server --host 203.0.113.9", 7},  // an address this machine does not have: nothing bound
      {"ad-server --help", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(RunBinary("", c.args), c.rc) << err;
  }
}

}  // namespace
