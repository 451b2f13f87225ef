#include "platform/ads/house/AdServer.h"

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace zel {

bool IsAdName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

namespace {

// Files up to this size are served; an advert is a small manifest and one picture.
constexpr std::streamoff kMaxFileBytes = 4 * 1024 * 1024;

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxFileBytes) return false;
  out.resize(static_cast<size_t>(size));
  in.seekg(0);
  return static_cast<bool>(in.read(out.data(), size));
}

}  // namespace

AdServer::AdServer(AdServerSettings settings) : settings_(std::move(settings)) {}

AdServer::~AdServer() { Stop(); }

std::string AdServer::RootUrl() const {
  const bool v6 = settings_.host.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + settings_.host + "]" : settings_.host) + ":" + std::to_string(port_) + "/";
}

Result<int> AdServer::Start() {
  if (running()) return port_;
  server_ = std::make_unique<httplib::Server>();
  httplib::Server& s = *server_;
  s.set_payload_max_length(settings_.maxRequestBytes);
  s.set_read_timeout(settings_.readTimeoutSeconds, 0);
  s.set_write_timeout(settings_.readTimeoutSeconds, 0);
  s.set_keep_alive_max_count(20);
  // Address reuse only: a shared port (SO_REUSEPORT, the library's default) would let another
  // program bind the same port and take some of the game's requests.
  s.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  std::string folder = settings_.folder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  auto hold = [this] {
    if (beforeAnswer) beforeAnswer();
  };
  // The probe: any answer of 2xx means the ad network can be reached.
  s.Get("/", [hold](const httplib::Request&, httplib::Response& res) {
    hold();
    res.set_content("zelvarra house adverts\n", "text/plain");
  });
  // The names are checked by the patterns themselves: no dots, no slashes, nothing outside the folder.
  s.Get(R"(/rewarded/([A-Za-z0-9_-]{1,64})\.json)", [hold, folder](const httplib::Request& req, httplib::Response& res) {
    hold();
    std::string body;
    if (!ReadFile(folder + "rewarded/" + req.matches[1].str() + ".json", body)) {
      res.status = 404;
      return;
    }
    res.set_content(body, "application/json");
  });
  s.Get(R"(/images/([A-Za-z0-9_-]{1,64})\.png)", [hold, folder](const httplib::Request& req, httplib::Response& res) {
    hold();
    std::string body;
    if (!ReadFile(folder + "images/" + req.matches[1].str() + ".png", body)) {
      res.status = 404;
      return;
    }
    res.set_content(body, "image/png");
  });
  if (settings_.port == 0) {
    port_ = s.bind_to_any_port(settings_.host);
    if (port_ <= 0) return Error{"cannot bind " + settings_.host};
  } else {
    if (settings_.port < 0 || settings_.port > 65535) return Error{"port out of range: " + std::to_string(settings_.port)};
    if (!s.bind_to_port(settings_.host, settings_.port))
      return Error{"cannot bind " + settings_.host + ":" + std::to_string(settings_.port)};
    port_ = settings_.port;
  }
  thread_ = std::thread([&s] { s.listen_after_bind(); });
  // A stop that came before the thread listens would be lost, and the join would wait forever.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!s.is_running() && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return port_;
}

void AdServer::Stop() {
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

}  // namespace zel
