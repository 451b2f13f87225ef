// Name lookups off the frame: the hosts file's names (no datagram leaves the machine), a lookup
// that fails, one abandoned while it runs.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/net/HostResolver.h"

namespace zel {
namespace {

// Polls as a frame would, for at most 10 s of real time; false if still pending.
bool Answered(const HostResolver& r) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (r.Pending() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  return !r.Pending();
}

TEST(HostResolver, AnswersWithTheAddressOrTheLookupsErrorWithoutBlockingTheCaller) {
  HostResolver r;
  EXPECT_FALSE(r.Pending());
  EXPECT_FALSE(r.Answer()) << "nothing asked";
  r.Start("localhost");
  ASSERT_TRUE(Answered(r));
  ASSERT_TRUE(r.Answer()) << r.Answer().error();
  EXPECT_EQ(r.Answer().value(), "127.0.0.1");

  r.lookup = [](const std::string& name) -> Result<std::string> { return Error{"no " + name}; };
  r.Start("garagem.lan");
  ASSERT_TRUE(Answered(r));
  ASSERT_FALSE(r.Answer());
  EXPECT_EQ(r.Answer().error(), "no garagem.lan");
}

TEST(HostResolver, AnAbandonedLookupsLateAnswerGoesNowhere) {
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::promise<void> finished;
  auto done = finished.get_future();
  HostResolver r;
  r.lookup = [gate, &finished](const std::string&) -> Result<std::string> {
    gate.wait();
    finished.set_value();
    return std::string("10.0.0.1");
  };
  r.Start("slow.lan");
  EXPECT_TRUE(r.Pending()) << "the caller goes on while the lookup runs";
  r.lookup = [](const std::string&) -> Result<std::string> { return std::string("10.0.0.2"); };
  r.Start("fast.lan");  // the slow one is abandoned
  ASSERT_TRUE(Answered(r));
  release.set_value();
  ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(r.Answer().value(), "10.0.0.2");
}

}  // namespace
}  // namespace zel
