/*
 * Looks at the scenes, the local player and the networked players on every late update and prints
 * only what differs from the previous look. Each check compares a fresh value with the one kept in
 * a member and then stores it, so a lasting state is printed once.
 */
#include "app/FlowReport.h"

#include <cstdio>

#include "Scripts/Multiplayer/New/LocalServer.h"
#include "Scripts/Multiplayer/New/NetPlayer.h"
#include "Scripts/UI/ScreenNotice.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/net/NetworkManager.h"

namespace zelapp {

void FlowReport::OnLateUpdate() {
  auto& scenes = engine().scenes();
  zel::Scene* active = scenes.ActiveScene();
  const std::string name = active ? active->name() : "";
  if (name != scene_) {
    scene_ = name;
    std::printf("scene %s at t=%.2fs\n", name.c_str(), time().time);
  }
  const void* bike = nullptr;
  int index = -1;
  if (auto* local = Zelvarra::LocalServer::LocalPlayer(engine())) {
    bike = local->bike.get();
    index = local->bike_index.get();
  }
  // The pointer serves only as an identity and is never read through, so a bike that has since
  // been destroyed does no harm here.
  if (bike && bike != bike_ && active)
    std::printf("bike on %s at t=%.2fs: bike %d\n", name.c_str(), time().time, index);
  // Stored even when null, so a bike that goes away and comes back is reported again.
  bike_ = bike;
  // Riders on this screen (bikes of the networked players, this one's included).
  int riders = 0;
  if (auto* server = Zelvarra::LocalServer::OfRide(engine()); server && server->networkManager)
    for (uint32_t id : server->networkManager->ObjectIds())
      if (zel::Node* n = server->networkManager->FindObject(id))
        if (auto* p = n->GetComponent<Zelvarra::NetPlayer>(); p && p->bike) ++riders;
  if (riders != riders_ && active)
    std::printf("riders %d on %s at t=%.2fs\n", riders, name.c_str(), time().time);
  // Also stored while no scene is active: a change seen then is not printed later.
  riders_ = riders;
  // Notices (a joined host went away) are said here too: a headless run has no screen.
  const Zelvarra::ScreenNotice* notice = nullptr;
  for (size_t i = 0; i < scenes.SceneCount() && !notice; ++i)
    if (zel::Scene* s = scenes.SceneAt(i))
      for (zel::Node* root : s->RootNodes())
        if (auto* n = root->GetComponent<Zelvarra::ScreenNotice>()) notice = n;
  if (notice && notice != notice_) std::printf("notice \"%s\" at t=%.2fs\n", notice->text.c_str(), time().time);
  notice_ = notice;
  std::fflush(stdout);
}

}  // namespace zelapp
