#pragma once
/// The game log: three levels (information, warning, error). Game diagnostics are Portuguese.
/// Tests can capture every line to check what was written.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  static void Info(std::string_view msg);
  static void Warning(std::string_view msg);
  static void Error(std::string_view msg);
  static void Write(LogLevel level, std::string_view msg);
  /// Only lines at or above this level reach the console (all lines reach the capture).
  static void SetConsoleLevel(LogLevel level);
  /// A listener that receives every line; returns an id for RemoveListener.
  static int AddListener(std::function<void(LogLevel, const std::string&)> fn);
  static void RemoveListener(int id);
};

/// Collects every log line while it lives (for tests).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  /// True when some captured line contains `text`.
  bool Contains(std::string_view text) const;
  /// How many captured lines contain `text`.
  int Count(std::string_view text) const;
  std::vector<std::pair<LogLevel, std::string>> lines;

 private:
  int id_;
};

}  // namespace zel
