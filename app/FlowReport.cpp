#include "app/FlowReport.h"

#include <cstdio>

#include "Scripts/Multiplayer/New/LocalRideSpawner.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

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
  if (zel::Scene* game = scenes.GetScene("GAME"))
    for (zel::Node* root : game->RootNodes())
      if (auto* s = root->GetComponentInChildren<Zelvarra::LocalRideSpawner>(); s && s->bike) {
        bike = s->bike;
        index = s->bikeIndex;
      }
  if (bike && bike != bike_ && active)
    std::printf("bike on %s at t=%.2fs: bike %d\n", name.c_str(), time().time, index);
  bike_ = bike;
  std::fflush(stdout);
}

}  // namespace zelapp
