#pragma once
// A zelvarra process the test talks to while it runs: its stdout read line by line, waits
// bounded by time-outs, killed with SIGKILL if it outlives the test.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace zeltest {

// One running zelvarra with its stdout read line by line.
class Proc {
 public:
  /// `exe args` with HOME and XDG_DATA_HOME in `home`, its stderr in home/stderr.txt; in the network
  /// namespace `netns` when one is named, with the extra environment `env` ("NAME=value").
  Proc(const std::string& exe, const std::filesystem::path& home, const std::vector<std::string>& args,
       const std::string& netns = "", const std::vector<std::string>& env = {}) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      const int err = open((home / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) dup2(err, 2);
      close(fds[0]);
      setenv("HOME", home.c_str(), 1);
      setenv("XDG_DATA_HOME", home.c_str(), 1);
      for (const std::string& e : env)
        if (const size_t eq = e.find('='); eq != std::string::npos) setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
      if (!netns.empty()) {
        const int ns = open(("/var/run/netns/" + netns).c_str(), O_RDONLY | O_CLOEXEC);
        if (ns < 0 || setns(ns, CLONE_NEWNET) != 0) _exit(126);
      }
      std::vector<char*> argv{const_cast<char*>(exe.c_str())};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    close(fds[1]);
    fd_ = fds[0];
  }
  ~Proc() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  /// Reads until a line matching `re` arrives (its match), or `seconds` pass, or the output ends.
  std::optional<std::smatch> WaitFor(const std::regex& re, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      for (; scanned_ < lines.size(); ++scanned_) {
        std::smatch m;
        if (std::regex_search(lines[scanned_], m, re)) {
          ++scanned_;
          return m;
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return std::nullopt;
    }
  }
  /// Exit status after at most `seconds` (nullopt: still running).
  std::optional<int> Wait(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      int st = 0;
      if (waitpid(pid_, &st, WNOHANG) == pid_) {
        exited_ = true;
        while (ReadSome(100)) {
        }
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
      }
      ReadSome(50);
    }
    return std::nullopt;
  }
  void Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    exited_ = true;
  }
  bool started() const { return pid_ > 0 && fd_ >= 0; }
  std::vector<std::string> lines;

 private:
  // Waits up to `ms` for output; false once it has ended (or nothing came in time).
  bool ReadSome(int ms) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buf[4096];
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return false;
    partial_.append(buf, static_cast<size_t>(n));
    for (size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
      lines.push_back(partial_.substr(0, nl));
      partial_.erase(0, nl + 1);
    }
    return true;
  }
  pid_t pid_ = -1;
  int fd_ = -1;
  bool exited_ = false;
  size_t scanned_ = 0;
  std::string partial_;
};

}  // namespace zeltest
