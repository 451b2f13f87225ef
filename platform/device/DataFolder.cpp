/*
 * Finds and creates the private data folder, and reads and writes whole files in it.
 * WriteFileAtomic writes a temporary file beside the target, flushes it and renames it over the
 * target, so a reader sees the old content or the new, not a mixture. Failures come back as Result
 * errors, except that ResolveDataFolder logs them and returns an empty string.
 */
#include "platform/device/DataFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/core/Log.h"

namespace zel {

namespace {

// Reads errno, so it must be called before any other call can change it.
std::string Errno(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// write may take only part of the data, so the loop goes on from done; a call interrupted by a
// signal is simply repeated.
bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A rename is only durable once the folder's own entry list is on disk.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Best effort: the rename has already happened, so a failure here is not reported.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A writer killed between creating its temporary file and the rename leaves it behind. Those of
// `path` whose writer process is gone are removed; a live writer's file is left alone.
void RemoveDeadWritersFiles(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  const std::string prefix = path.filename().string() + ".tmp-";
  std::error_code ec;
  for (fs::directory_iterator it(path.parent_path().empty() ? "." : path.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    // For "save.json.tmp-412-99" rest is "412-99" and dash is 3. The name counts only if the
    // number ends exactly at the dash.
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos) continue;
    char* stop = nullptr;
    const long pid = std::strtol(rest.c_str(), &stop, 10);
    if (stop != rest.c_str() + dash || pid <= 0) continue;
    // Signal 0 sends nothing and only tests for the process. Just ESRCH proves it gone; EPERM
    // means it exists under another user.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code removeEc;
    fs::remove(it->path(), removeEc);
  }
}

}  // namespace

Result<void> CreateFolder(const std::string& path) {
  if (path.empty()) return Error{"pasta vazia"};
  std::string p;
  std::string_view rest = path;
  // One level at a time, so new folders get 0700 and a file in the way is reported.
  while (!rest.empty()) {
    // Searching from 1 keeps the leading slash with its level: "/a/b" makes "/a", then "/a/b".
    size_t slash = rest.find('/', 1);
    p += std::string(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    if (::mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) return Error{Errno("Falha ao criar a pasta", p)};
  }
  // mkdir reports EEXIST for a plain file as well, so the last level still has to be checked.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Error{"Não é uma pasta: " + path};
  return {};
}

std::string ResolveDataFolder(const std::string& override) {
  std::string dir = override;
  if (dir.empty()) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (xdg && xdg[0] == '/') dir = std::string(xdg) + "/zelvarra";
    else if (home && home[0]) dir = std::string(home) + "/.local/share/zelvarra";
    else {
      Log::Error("Pasta de dados indisponível: nem XDG_DATA_HOME nem HOME");
      return "";
    }
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (auto r = CreateFolder(dir); !r) {
    Log::Error("Pasta de dados indisponível: " + r.error());
    return "";
  }
  return dir + "/";
}

Result<void> WriteFileAtomic(const std::string& path, std::string_view bytes) {
  const std::filesystem::path target(path);
  const std::string folder = target.parent_path().string();
  // A unique name per writer: two writers never share a temporary file.
  std::random_device rd;
  const std::string tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(rd());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Error{Errno("Falha ao criar", tmp)};
  // The data must be on disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  std::string err = ok ? "" : Errno("Falha ao gravar", tmp);
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = Errno("Falha ao fechar", tmp);
  }
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = Errno("Falha ao renomear para", path);
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return Error{err};
  }
  SyncFolder(folder);
  RemoveDeadWritersFiles(target);
  return {};
}

Result<std::string> ReadWholeFile(const std::string& path, size_t maxBytes) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return Error{"Arquivo não encontrado: " + path};
  std::string data;
  char buf[65536];
  // The last read usually falls short and fails, yet gcount still holds its bytes. A file of
  // exactly maxBytes passes.
  while (f.read(buf, sizeof buf) || f.gcount() > 0) {
    data.append(buf, static_cast<size_t>(f.gcount()));
    if (data.size() > maxBytes) return Error{"Arquivo grande demais: " + path};
  }
  if (f.bad()) return Error{"Falha ao ler: " + path};
  return data;
}

}  // namespace zel
