// Test entry point: quiet log (tests capture what they check), then every test.
#include <gtest/gtest.h>

#include "platform/core/Log.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  zel::Log::SetConsoleLevel(zel::LogLevel::Error);
  return RUN_ALL_TESTS();
}
