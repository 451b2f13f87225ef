/*
 * Sets up a ride and, for runs without a window, steps it to its end. StartRide checks the
 * options, loads the scene LOADING and leaves the map, bike and server choice as overrides on its
 * GameLoading routine, which does the rest of the loading. A RideDirector on a node of its own
 * carries the pilot's plan. RunHeadlessRide belongs after a StartRide that returned 0, since it
 * looks that director up for the status lines.
 */
#include "app/RideStart.h"

#include <cstdio>
#include <string>

#include "app/ExitCode.h"
#include "app/HeadlessLoop.h"
#include "app/MapArgument.h"
#include "app/MixRecorder.h"
#include "app/RideDirector.h"
#include "Scripts/Garage/Base/GarageData.h"
#include "Scripts/Multiplayer/New/LocalServer.h"
#include "Scripts/UI/GameLoading.h"
#include "app/PartyReport.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace zelapp {

namespace {

// Searches the roots in order and returns the first match; null when the scene is null or has no
// such component.
template <class T>
T* FindInScene(zel::Scene* scene) {
  if (!scene) return nullptr;
  for (zel::Node* root : scene->RootNodes())
    if (T* c = root->GetComponentInChildren<T>()) return c;
  return nullptr;
}

constexpr const char* kGarageList = "garage/GarageData.json";

}  // namespace

int StartRide(zel::Engine& engine, RideOptions& o) {
  const bool headless = engine.headless();
  // The default is filled in before anything reads the option, because the hub and the pilot are
  // switched by whether this string is empty.
  if (headless && o.autopilot.empty()) o.autopilot = "wheelie";
  // A negative value means never, so autoResetGiven tells a never that was asked for from an
  // option left out.
  if (headless && o.autoReset < 0 && !o.autoResetGiven) o.autoReset = 2.0f;
  Zelvarra::BikeAutopilot pilot;
  if (!o.autopilot.empty()) {
    auto p = Zelvarra::BikeAutopilot::Parse(o.autopilot);
    if (!p) return Fail(ExitCode::Usage, "--autopilot: " + p.error());
    pilot = p.value();
  }

  if (!o.audioOut.empty() && !engine.GetSystem<MixRecorder>().Start(o.audioOut))
    return Fail(ExitCode::File, "--audio-out: cannot write " + o.audioOut);

  auto& scenes = engine.scenes();
  auto mapName = MapScene(scenes, o.map);
  if (!mapName) return Fail(ExitCode::Usage, "--map: " + mapName.error());
  auto garage = engine.assets().Load<Zelvarra::GarageData>(kGarageList);
  if (!garage) return Fail(ExitCode::Content, std::string(kGarageList) + ": " + garage.error());
  const auto& bikes = garage.value()->bikes;
  if (o.bike < 0 || static_cast<size_t>(o.bike) >= bikes.size())
    return Fail(ExitCode::Usage, "--bike: no bike " + std::to_string(o.bike) + " in the list (0.." +
                                     std::to_string(bikes.size() - 1) + ")");

  // The same loading routine as a ride from the menu, with this map and bike.
  auto loading = scenes.LoadSceneNow("LOADING");
  if (!loading) return Fail(ExitCode::Content, "scene LOADING: " + loading.error());
  auto* routine = FindInScene<Zelvarra::GameLoading>(loading.value());
  if (!routine) return Fail(ExitCode::Content, "scene LOADING has no GameLoading");
  // For the game record below, "MAP12" sets currentMap to 12, while "MAP" or "MAP1b" leaves it as
  // it was.
  routine->mapSceneOverride = mapName.value();
  // A numbered map is the game record's map too: a host advertises the map it rides.
  if (const std::string& m = mapName.value(); routine->gameData && m.size() > 3 && m.compare(0, 3, "MAP") == 0 &&
                                              m.find_first_not_of("0123456789", 3) == std::string::npos)
    routine->gameData->currentMap = std::stoi(m.substr(3));
  routine->bikeOverride = o.bike;
  // The options are captured by copy, so the callback does not depend on the caller's object still
  // being there when it runs.
  routine->configureServer = [o](Zelvarra::LocalServer& server) {
    using Start = Zelvarra::LocalServer::Start;
    server.start = o.net == RideOptions::Net::Host ? Start::Host : o.net == RideOptions::Net::Join ? Start::Join : Start::Private;
    server.joinAddress = o.joinAddress;
    // A negative port leaves the server's own in place; 0 is a real choice and has to get through.
    if (o.port >= 0) {
      server.port = o.port;
      if (o.port == 0 && server.networkManager) server.networkManager->networkPort = 0;
    }
    if (o.nameGiven) server.nameOverride = o.name;
  };

  zel::Node* node = engine.CreateNode("RideDirector");
  // The director has to outlast the LOADING scene it is created beside.
  scenes.KeepAlive(node);
  auto* director = node->AddComponent<RideDirector>();
  director->disableHub = !o.autopilot.empty();
  director->pilot.usePilot = !o.autopilot.empty();
  director->pilot.pilot = pilot;
  // A plan that is refused takes the node with it, so no half-configured director stays in the
  // engine.
  if (auto c = director->pilot.Configure(o.pilot); !c) {
    engine.Destroy(node);
    return Fail(ExitCode::Usage, c.error());
  }
  director->pilot.report = headless;
  director->autoReset = o.autoReset;
  director->firstPerson = o.firstPerson;
  director->report = headless;
  // A private ride gets the party report too when a rider log is asked for.
  if (o.net != RideOptions::Net::Private || !o.riderLog.empty()) {
    auto* party = node->AddComponent<PartyReport>();
    party->report = headless;
    party->stopInMenu = headless && o.net == RideOptions::Net::Join;
    party->mustHost = o.net == RideOptions::Net::Host;
    if (!o.riderLog.empty() && !party->OpenRiderLog(o.riderLog))
      return Fail(ExitCode::File, "--rider-log: cannot write " + o.riderLog);
  }
  return 0;
}

int RunHeadlessRide(zel::Engine& engine, float seconds, bool paced) {
  RideDirector* director = nullptr;
  // The kept node may sit in any loaded scene, so all are searched until one has it. Without a
  // director the ride still runs, but prints no status.
  for (size_t i = 0; i < engine.scenes().SceneCount() && !director; ++i)
    director = FindInScene<RideDirector>(engine.scenes().SceneAt(i));
  return RunHeadless(engine, seconds, kHeadlessFrame, EverySecond(engine, [director] {
                       if (director) director->PrintStatus();
                     }),
                     paced);
}

}  // namespace zelapp
