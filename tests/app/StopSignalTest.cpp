// SIGINT and SIGTERM end a run at the end of its frame, headless and windowed, with the exit
// status 128 + the signal's number (a run that never ends by itself still stops).
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/app/BinaryRun.h"

namespace {

class StopSignal : public zeltest::BinaryRunTest {
 protected:
  /// Starts zelvarra with `args` (and `env` NAME=VALUE pairs); `fd` reads its stdout (stream 1)
  /// or stderr (stream 2).
  pid_t Start(const std::vector<std::string>& env, const std::vector<std::string>& args, int stream, int& fd) {
    int p[2];
    if (pipe(p) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(p[1], stream);
      close(p[0]);
      close(p[1]);
      setenv("HOME", dir.c_str(), 1);
      setenv("XDG_DATA_HOME", dir.c_str(), 1);
      setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> argv{const_cast<char*>(exe.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    close(p[1]);
    fd = p[0];
    return pid;
  }
  /// Reads `fd` until `text` has come (true) or `seconds` pass or the stream ends (false).
  static bool WaitFor(int fd, const std::string& text, double seconds, std::string& seen) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (seen.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd pfd{fd, POLLIN, 0};
      if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) return false;
      char buf[4096];
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) return false;
      seen.append(buf, static_cast<size_t>(n));
    }
    return true;
  }
};

TEST_F(StopSignal, RunStopsWithTheSignalsStatus) {
  struct Case {
    const char* name;
    std::vector<std::string> env, args;
    int stream;
    const char* running;  // printed once the loop runs
  };
  const Case cases[] = {
      {"headless ride", {}, {"--headless", "--map", "0", "--duration", "3600"}, 1, "t= 1s"},
      {"window", {"SDL_VIDEODRIVER=offscreen"}, {"--width", "320", "--height", "200"}, 2, "Janela aberta"},
  };
  for (const Case& c : cases)
    for (int sig : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(std::string(c.name) + " signal " + std::to_string(sig));
      int fd = -1;
      const pid_t pid = Start(c.env, c.args, c.stream, fd);
      ASSERT_GT(pid, 0);
      std::string seen;
      const bool running = WaitFor(fd, c.running, 120, seen);
      if (running) kill(pid, sig);
      else kill(pid, SIGKILL);
      // The pipe ends when the process does.
      std::string rest;
      EXPECT_FALSE(WaitFor(fd, "\x01never", 120, rest)) << "still running";
      close(fd);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(running) << seen;
      ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal instead of stopping";
      EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    }
}

}  // namespace
