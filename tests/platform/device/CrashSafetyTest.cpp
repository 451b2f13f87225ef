// A writer killed with SIGKILL at random moments: the settings store and the whole-file write
// must afterwards hold a value the writer had finished writing (the last one it reported, or the
// one it was writing), never a torn or an older one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "platform/device/DataFolder.h"
#include "platform/device/SqliteSettingsStore.h"
#include "tests/platform/device/TempFolder.h"

namespace zeltest {
namespace {

constexpr int kKills = 60;

// The payload of write number i: its number repeated, so any mix of two writes shows.
std::string Payload(int i) {
  std::string one = std::to_string(i) + ";";
  std::string s;
  while (s.size() < 20000) s += one;
  return s;
}

// Parses a payload back into its number; -1 when it is not exactly one write's payload.
int PayloadNumber(const std::string& s) {
  size_t semi = s.find(';');
  if (semi == std::string::npos) return -1;
  int i = std::atoi(s.substr(0, semi).c_str());
  return Payload(i) == s ? i : -1;
}

class CrashSafetyTest : public TempFolderTest {
 protected:
  // Forks a child that runs `step(i)` for i = 1, 2, ... and reports each finished i down a pipe;
  // kills it after a random number of reports plus a random spin; returns the last reported i.
  int RunAndKill(std::mt19937& rng, const std::function<void(int)>& step, int start) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      for (int i = start;; ++i) {
        step(i);
        if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(3);
      }
    }
    ::close(fds[1]);
    const int wanted = std::uniform_int_distribution<int>(1, 6)(rng);
    int last = start - 1, got = 0, v = 0;
    while (got < wanted && ::read(fds[0], &v, sizeof v) == sizeof v) {
      last = v;
      ++got;
    }
    // Somewhere inside the next write: a busy spin of random length, no sleeping.
    volatile unsigned spin = 0;
    const unsigned n = std::uniform_int_distribution<unsigned>(0, 400000)(rng);
    for (unsigned k = 0; k < n; ++k) spin = spin + 1;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer died on its own";
    // Reports already in the pipe were finished writes too.
    while (::read(fds[0], &v, sizeof v) == sizeof v) last = v;
    ::close(fds[0]);
    return last;
  }
};

TEST_F(CrashSafetyTest, SettingsStoreKeepsAFlushedCounterThroughKills) {
  std::mt19937 rng(12345);
  const std::string path = File("settings.db");
  int next = 1;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    const int flushed = RunAndKill(
        rng,
        [&path](int i) {
          // Each round opens anew: opening after a kill is part of what must work.
          static std::unique_ptr<zel::SqliteSettingsStore> s;
          if (!s) s = zel::SqliteSettingsStore::Open(path);
          if (!s) ::_exit(4);
          s->SetInt("counter", i);
          s->SetString("payload", Payload(i));
          if (!s->Flush()) ::_exit(5);
        },
        next);
    auto s = zel::SqliteSettingsStore::Open(path);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->movedAside().empty()) << "a kill damaged the store";
    const int counter = s->GetInt("counter", -1);
    // The last flush that returned, or the one that was committing when the kill came.
    EXPECT_GE(counter, flushed);
    EXPECT_LE(counter, flushed + 1);
    // Both keys of one flush, never one from each.
    EXPECT_EQ(PayloadNumber(s->GetString("payload")), counter);
    next = counter + 1;
  }
}

TEST_F(CrashSafetyTest, WholeFileWriteLeavesTheOldOrTheNewFileThroughKills) {
  std::mt19937 rng(777);
  const std::string path = File("newsave.bin");
  ASSERT_TRUE(zel::WriteFileAtomic(path, Payload(0)));
  int next = 1;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    const int written = RunAndKill(
        rng,
        [&path](int i) {
          if (!zel::WriteFileAtomic(path, Payload(i))) ::_exit(5);
        },
        next);
    auto data = zel::ReadWholeFile(path);
    ASSERT_TRUE(data) << data.error();
    const int found = PayloadNumber(data.value());
    ASSERT_NE(found, -1) << "a torn file";
    EXPECT_GE(found, written);
    EXPECT_LE(found, written + 1);
    next = found + 1;
  }
  // The next write clears what the killed writers left behind.
  ASSERT_TRUE(zel::WriteFileAtomic(path, Payload(next)));
  EXPECT_EQ(CountFiles(".tmp-"), 0);
}

}  // namespace
}  // namespace zeltest
