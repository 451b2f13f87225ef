// mapview SCENE X Y Z YAW PITCH OUT.png [BIKE_TEMPLATE BX BZ BYAW]
// Loads a scene, places a camera at (X, Y, Z) turned YAW degrees right and PITCH degrees down,
// optionally stands a bike template on the ground, renders one frame and writes it as PNG.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Scripts/GameTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"

int main(int argc, char** argv) {
  if (argc != 8 && argc != 12) {
    std::fprintf(stderr, "usage: mapview SCENE X Y Z YAW PITCH OUT.png [BIKE X Z YAW]\n");
    return 2;
  }
  Zelvarra::RegisterGameTypes();
  zel::EngineSettings settings;
  settings.headless = false;
  zel::Engine engine(settings);
  Zelvarra::RegisterGameLoaders(engine);
  auto& rs = engine.GetSystem<zel::RenderSystem>();
  zel::WindowSettings ws;
  ws.width = 1280;
  ws.height = 720;
  ws.hidden = true;
  if (auto r = rs.OpenWindow(ws); !r) {
    std::fprintf(stderr, "no window: %s\n", r.error().c_str());
    return 1;
  }
  auto scene = engine.scenes().LoadSceneNow(argv[1]);
  if (!scene) {
    std::fprintf(stderr, "%s\n", scene.error().c_str());
    return 1;
  }
  if (argc == 12) {
    float bx = std::atof(argv[9]), bz = std::atof(argv[10]);
    zel::RaycastHit hit;
    float y = engine.GetSystem<zel::PhysicsWorld>().Raycast({bx, 200, bz}, {0, -1, 0}, hit, 400) ? hit.point.y : 0;
    auto bike = engine.Instantiate(argv[8], nullptr, {bx, y + 0.02f, bz}, zel::Euler(0, std::atof(argv[11]), 0));
    if (!bike) {
      std::fprintf(stderr, "%s\n", bike.error().c_str());
      return 1;
    }
  }
  zel::Node* cam = engine.CreateNode("Camera");
  cam->AddComponent<zel::Camera>();
  cam->SetPosition({std::atof(argv[2]), std::atof(argv[3]), std::atof(argv[4])});
  cam->SetRotation(zel::Euler(std::atof(argv[6]), std::atof(argv[5]), 0));
  rs.BuildStaticBatches();
  engine.Frame(1.0f / 60.0f);
  rs.present = false;
  rs.RequestCapture();
  engine.Frame(1.0f / 60.0f);
  auto img = rs.TakeCapture();
  if (!img) {
    std::fprintf(stderr, "no picture\n");
    return 1;
  }
  auto png = img->EncodeToPNG();
  std::ofstream(argv[7], std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                  static_cast<std::streamsize>(png.size()));
  return 0;
}
