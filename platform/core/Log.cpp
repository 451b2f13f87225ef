/*
 * Sends each message to a coloured stderr logger and then to the registered listeners. The three
 * level functions funnel through Write, and the logger, listener table and id counter live in one
 * shared state. LogCapture is itself a listener, registered in its constructor and removed in its
 * destructor.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <map>

namespace zel {
namespace {
struct LogState {
  std::shared_ptr<spdlog::logger> logger;
  std::map<int, std::function<void(LogLevel, const std::string&)>> listeners;
  int nextId = 1;
  LogState() {
    logger = spdlog::stderr_color_mt("zelvarra");
    logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    logger->set_level(spdlog::level::info);
  }
};
// Built on the first call, so logging from another file's static initialiser also finds a ready
// logger.
LogState& State() {
  static LogState s;
  return s;
}
}  // namespace

void Log::Info(std::string_view msg) { Write(LogLevel::Info, msg); }
void Log::Warning(std::string_view msg) { Write(LogLevel::Warning, msg); }
void Log::Error(std::string_view msg) { Write(LogLevel::Error, msg); }

void Log::Write(LogLevel level, std::string_view msg) {
  auto& s = State();
  switch (level) {
    case LogLevel::Info: s.logger->info("{}", msg); break;
    case LogLevel::Warning: s.logger->warn("{}", msg); break;
    case LogLevel::Error: s.logger->error("{}", msg); break;
  }
  if (s.listeners.empty()) return;
  std::string line(msg);
  auto copy = s.listeners;  // a listener may remove itself
  // A listener removed by an earlier one during this pass still receives the current line, because
  // the copy keeps it.
  for (auto& [id, fn] : copy) fn(level, line);
}

void Log::SetConsoleLevel(LogLevel level) {
  // Indexed by the numeric value of LogLevel, so the order here must match the enum.
  static const spdlog::level::level_enum map[] = {spdlog::level::info, spdlog::level::warn, spdlog::level::err};
  State().logger->set_level(map[static_cast<int>(level)]);
}

int Log::AddListener(std::function<void(LogLevel, const std::string&)> fn) {
  auto& s = State();
  int id = s.nextId++;
  s.listeners[id] = std::move(fn);
  return id;
}

void Log::RemoveListener(int id) { State().listeners.erase(id); }

LogCapture::LogCapture() {
  id_ = Log::AddListener([this](LogLevel l, const std::string& m) { lines.emplace_back(l, m); });
}
LogCapture::~LogCapture() { Log::RemoveListener(id_); }
bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }
// Counts lines, not occurrences: a line holding the text twice adds one.
int LogCapture::Count(std::string_view text) const {
  int n = 0;
  for (auto& [l, m] : lines)
    if (m.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace zel
