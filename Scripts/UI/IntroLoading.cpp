#include "Scripts/UI/IntroLoading.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"

namespace Zelvarra {

void IntroLoading::OnStart() { StartRoutine(Intro()); }

zel::Routine IntroLoading::Intro() {
  co_await wait;
  // The menu is the second scene of the build; it replaces the intro.
  auto& scenes = engine().scenes();
  if (scenes.BuildList().size() < 2) co_return;
  scenes.LoadSceneAsync(scenes.BuildList()[1], zel::LoadMode::Single);
}

}  // namespace Zelvarra
