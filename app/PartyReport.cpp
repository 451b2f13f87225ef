/*
 * Watches a networked ride from the late update and prints what changed. Each call looks up the
 * ride's server and network manager afresh, handles the reasons to end the run, and then, while
 * this machine is a client, walks the network objects once for both the CSV rows and the list of
 * remote players. Joins and leaves are the differences between that list and the previous one.
 */
#include "app/PartyReport.h"

#include <chrono>

#include "Scripts/Multiplayer/New/LocalServer.h"
#include "Scripts/Multiplayer/New/NetPlayer.h"
#include "app/ExitCode.h"
#include "app/RunStop.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/net/NetworkManager.h"

namespace zelapp {

bool PartyReport::OpenRiderLog(const std::string& path) {
  log_.reset(std::fopen(path.c_str(), "w"));
  if (!log_) return false;
  std::fprintf(log_.get(), "wall_ms,name,own,x,y,z\n");
  return true;
}

void PartyReport::OnLateUpdate() {
  zel::Scene* active = engine().scenes().ActiveScene();
  // rode_ keeps a run that passes through the menu before its ride from stopping there.
  if (stopInMenu && rode_ && active && active->name() == "MENU") RunStop::Stop();
  Zelvarra::LocalServer* server = Zelvarra::LocalServer::OfRide(engine());
  zel::NetworkManager* m = server ? server->networkManager.get() : nullptr;
  if (mustHost && server && server->started() && m && !m->isServer() && !failed_) {
    failed_ = true;
    Fail(ExitCode::Network, "--host: cannot listen on port " + std::to_string(m->networkPort));
    RunStop::Fail(ExitCode::Network);
    RunStop::Stop();
  }
  if (!m || !m->isClient()) return;
  rode_ = true;
  if (report && m->isServer() && !portSaid_) {
    portSaid_ = true;
    std::printf("hosting on port %u\n", static_cast<unsigned>(m->ListenPort()));
  }
  // Taken once, so all rows of one update share a time stamp.
  const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
  std::map<uint32_t, std::string> seen;
  for (uint32_t id : m->ObjectIds()) {
    zel::Node* n = m->FindObject(id);
    auto* p = n ? n->GetComponent<Zelvarra::NetPlayer>() : nullptr;
    if (!p) continue;
    const std::string name = Zelvarra::NetPlayer::ShownName(p->player_name.get());
    // A remote player without a name is left out, so the join is printed only once there is a name
    // to show.
    if (!p->isLocalPlayer() && p->player_name.get()) seen[id] = name;
    if (log_ && p->bike) {
      const zel::Vec3 at = p->bike->Position();
      std::fprintf(log_.get(), "%lld,%s,%d,%.3f,%.3f,%.3f\n", static_cast<long long>(wall), name.c_str(),
                   p->isLocalPlayer() ? 1 : 0, at.x, at.y, at.z);
    }
  }
  // Compared by id: with 3 known before and 3 and 5 seen now, only 5 is announced.
  if (report && m->isServer()) {
    for (auto& [id, name] : seen)
      if (!joined_.count(id)) std::printf("player joined: %s\n", name.c_str());
    for (auto& [id, name] : joined_)
      if (!seen.count(id)) std::printf("player left: %s\n", name.c_str());
  }
  joined_ = std::move(seen);
  if (log_) std::fflush(log_.get());
  std::fflush(stdout);
}

}  // namespace zelapp
