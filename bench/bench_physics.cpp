// One physics step of 1, 8 and 64 test bikes on a plane: a box frame and two sphere wheels on
// hinges, rolling forward with their rear wheels driven. Reports the time per bike-step.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"

namespace {

using namespace zel;

struct TestBike {
  RigidBody* frame;
  RigidBody* rear;
};

TestBike MakeBike(Engine& engine, Vec3 at) {
  Node* root = engine.CreateNode("Bike");
  root->SetPosition(at + Vec3(0, 0.6f, 0));
  auto* frame = root->AddComponent<RigidBody>();
  frame->mass = 160;
  frame->maxAngularVelocity = 10;
  root->AddComponent<BoxCollider>()->size = {0.3f, 0.4f, 1.4f};
  RigidBody* rear = nullptr;
  for (float z : {0.7f, -0.7f}) {
    Node* w = engine.CreateNode("Wheel", root);
    w->SetPosition(at + Vec3(0, 0.3f, z));
    auto* rb = w->AddComponent<RigidBody>();
    rb->mass = 15;
    rb->maxAngularVelocity = 300;
    rb->solverIterations = 20;
    w->AddComponent<SphereCollider>()->radius = 0.3f;
    auto* j = w->AddComponent<HingeJoint>();
    j->connectedBody = frame;
    rear = rb;
  }
  return {frame, rear};
}

void BM_PhysicsStepPerBike(benchmark::State& state) {
  const int bikes = static_cast<int>(state.range(0));
  Engine engine;
  Node* floor = engine.CreateNode("Floor");
  floor->SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->size = {2000, 1, 2000};
  std::vector<TestBike> all;
  for (int i = 0; i < bikes; ++i) all.push_back(MakeBike(engine, Vec3((i % 8) * 4.0f, 0, (i / 8) * 6.0f)));
  auto& world = engine.GetSystem<PhysicsWorld>();
  const float dt = engine.time.fixedDeltaTime;
  // Settle on the ground and get rolling.
  for (int i = 0; i < 50; ++i) {
    for (auto& b : all) b.rear->AddTorque(b.frame->node()->Right() * 40.0f);
    world.FixedStep(engine, dt);
  }
  for (auto _ : state) {
    for (auto& b : all) b.rear->AddTorque(b.frame->node()->Right() * 40.0f);
    world.FixedStep(engine, dt);
  }
  state.counters["per_bike_step"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * bikes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsStepPerBike)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepAtRest(benchmark::State& state) {
  // 64 boxes asleep on the floor: the layer's cost when nothing moves.
  Engine engine;
  Node* floor = engine.CreateNode("Floor");
  floor->SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->size = {2000, 1, 2000};
  for (int i = 0; i < 64; ++i) {
    Node* n = engine.CreateNode("Box");
    n->SetPosition({(i % 8) * 2.0f, 0.5f, (i / 8) * 2.0f});
    n->AddComponent<RigidBody>();
    n->AddComponent<BoxCollider>();
  }
  auto& world = engine.GetSystem<PhysicsWorld>();
  for (int i = 0; i < 300; ++i) world.FixedStep(engine, engine.time.fixedDeltaTime);
  for (auto _ : state) world.FixedStep(engine, engine.time.fixedDeltaTime);
}
BENCHMARK(BM_PhysicsStepAtRest)->Unit(benchmark::kMicrosecond);

void BM_GroundProbeRay(benchmark::State& state) {
  // One wheel's ground probe: a short ray down onto the flat map's slab among 64 bodies of a box
  // and two spheres each (range 0), or onto a height field (range 1).
  Engine engine;
  Node* ground = engine.CreateNode("Ground");
  if (state.range(0) == 0) {
    auto* box = ground->AddComponent<BoxCollider>();
    box->size = {6000, 1, 6000};
    box->center = {0, -0.5f, 0};
  } else {
    auto* terrain = ground->AddComponent<TerrainCollider>();
    terrain->width = terrain->depth = 129;
    terrain->size = {256, 10, 256};
    terrain->heights.assign(129 * 129, 0.0f);
    ground->SetPosition({-128, 0, -128});
  }
  for (int i = 0; i < 64; ++i) MakeBike(engine, Vec3((i % 8) * 4.0f - 16, 0, (i / 8) * 6.0f - 24));
  auto& world = engine.GetSystem<PhysicsWorld>();
  world.FixedStep(engine, engine.time.fixedDeltaTime);
  int i = 0;
  for (auto _ : state) {
    RaycastHit hit;
    const Vec3 from(0.37f * (i % 50) - 9.0f, 0.5f, 0.53f * (i / 50 % 50) - 13.0f);
    benchmark::DoNotOptimize(world.Raycast(from, {0, -1, 0}, hit, 0.8f));
    ++i;
  }
}
BENCHMARK(BM_GroundProbeRay)->Arg(0)->Arg(1);

}  // namespace
