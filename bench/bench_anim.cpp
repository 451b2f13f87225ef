// One rider's animation pass: a 40-bone skeleton blending three lean clips with four IK curves,
// then seven constraints (four two-bone IK, a head aim, a hip parent and a chest rotation).
#include <benchmark/benchmark.h>

#include "platform/anim/AimConstraint.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ParentConstraint.h"
#include "platform/anim/RotationConstraint.h"
#include "platform/anim/TwoBoneIKConstraint.h"
#include "platform/core/Engine.h"

namespace {

using namespace zel;

// Handles to one built skeleton. The pointers are borrowed, while `paths` keeps each bone's path
// in creation order, which is also the track order of the clips.
struct Rider {
  Node* root = nullptr;
  std::vector<std::string> paths;
  Animator* anim = nullptr;
};

// Adds a bone and records its path from the root, with the root's own name left out. `parent` must
// be r.root or a node below it, since the walk up ends only at r.root.
Node* Bone(Rider& r, Node* parent, const std::string& name, Vec3 pos) {
  Node* n = parent->CreateChild(name);
  n->SetLocalPosition(pos);
  std::string path;
  // Names are put in front while climbing: for Spine under Hips the path is first "Spine", then
  // "Hips/Spine".
  for (Node* p = n; p != r.root; p = p->parent()) path = p->name + (path.empty() ? "" : "/" + path);
  r.paths.push_back(path);
  return n;
}

// Gives the clip one track for each path recorded so far, so it has to be called after the last
// bone is built.
std::unique_ptr<AnimationClip> MakeClip(const Rider& r, float lean) {
  auto clip = std::make_unique<AnimationClip>();
  clip->length = 1;
  for (size_t i = 0; i < r.paths.size(); ++i) {
    BoneTrack t;
    t.bone = r.paths[i];
    // Five keys at 0, 0.25, 0.5, 0.75 and 1 take the first angle from 0 to 20. The third stays
    // constant per bone: with lean -1, bone 3 gets -20 + 3 = -17.
    for (int k = 0; k <= 4; ++k)
      t.rotation.push_back({k * 0.25f, Euler(5.0f * k, 0.0f, lean * 20.0f + static_cast<float>(i))});
    // Index 0 is Hips, the first bone built, and the only one with position keys.
    if (i == 0) t.position = {{0, Vec3(0, 1, 0)}, {0.5f, Vec3(0, 1.05f, 0)}, {1, Vec3(0, 1, 0)}};
    clip->tracks.push_back(std::move(t));
  }
  for (const char* p : {"LeftHandIK", "RightHandIK", "LeftFootIK", "RightFootIK"})
    clip->curves.push_back({p, Curve::Linear(0, 0.5f, 1, 1)});
  return clip;
}

Rider BuildRider(Engine& engine) {
  Rider r;
  r.root = engine.CreateNode("PlayerZel");
  Node* hips = Bone(r, r.root, "Hips", {0, 1, 0});
  Node* spine = Bone(r, hips, "Spine", {0, 0.1f, 0});
  Node* chest = Bone(r, spine, "Chest", {0, 0.2f, 0});
  Node* neck = Bone(r, chest, "Neck", {0, 0.25f, 0});
  Node* head = Bone(r, neck, "Head", {0, 0.1f, 0});
  std::vector<Node*> tips;
  // Each side adds 18 bones: four for the arm, ten for the fingers, four for the leg. With the
  // five of the trunk that makes 41 paths.
  for (int side : {-1, 1}) {
    const std::string s = side < 0 ? "L" : "R";
    Node* shoulder = Bone(r, chest, "Shoulder" + s, {0.1f * side, 0.2f, 0});
    Node* upper = Bone(r, shoulder, "UpperArm" + s, {0.1f * side, 0, 0});
    Node* lower = Bone(r, upper, "LowerArm" + s, {0.28f * side, 0, 0});
    Node* hand = Bone(r, lower, "Hand" + s, {0.25f * side, 0, 0});
    for (int f = 0; f < 5; ++f) {
      Node* f1 = Bone(r, hand, "Finger" + s + std::to_string(f), {0.05f * side, 0, 0.02f * f});
      Bone(r, f1, "Tip" + s + std::to_string(f), {0.03f * side, 0, 0});
    }
    Node* thigh = Bone(r, hips, "UpperLeg" + s, {0.1f * side, -0.05f, 0});
    Node* shin = Bone(r, thigh, "LowerLeg" + s, {0, -0.42f, 0});
    Node* foot = Bone(r, shin, "Foot" + s, {0, -0.42f, 0});
    Bone(r, foot, "Toe" + s, {0, -0.05f, 0.12f});
    tips.push_back(hand);
    tips.push_back(foot);
  }
  (void)head;

  AssetStore& store = engine.assets();
  auto* left = store.Add("bench/lean_left.json", MakeClip(r, -1));
  auto* centre = store.Add("bench/lean_centre.json", MakeClip(r, 0));
  auto* right = store.Add("bench/lean_right.json", MakeClip(r, 1));
  auto ctrl = std::make_unique<AnimatorController>();
  for (const char* p : {"Lean", "LeftHandIK", "RightHandIK", "LeftFootIK", "RightFootIK"}) ctrl->parameters.push_back({p, "float", 0});
  ctrl->parameters.push_back({"Idle", "trigger", 0});
  AnimatorLayer layer;
  AnimatorState riding;
  riding.name = "Riding";
  riding.blendParameter = "Lean";
  // The clips sit at -1, 0 and 1, the range BM_RiderAnimationPass sweeps Lean over.
  riding.blend = {{left, -1}, {centre, 0}, {right, 1}};
  AnimatorState idle;
  idle.name = "Idle";
  idle.clip = centre;
  AnimatorTransition toIdle;
  toIdle.to = "Idle";
  toIdle.conditions = {{"Idle", "", 0}};
  riding.transitions.push_back(toIdle);
  // States are copied into the layer and the layer into the controller, so each must be complete
  // before it is handed on.
  layer.states = {riding, idle};
  ctrl->layers.push_back(layer);
  auto* controller = store.Add("bench/rider.json", std::move(ctrl));

  r.anim = r.root->AddComponent<Animator>();
  r.anim->SetController(controller);

  Node* rigNode = r.root->CreateChild("Rig");
  auto target = [&](const char* name, Vec3 p) {
    Node* t = r.root->CreateChild(name);
    t->SetLocalPosition(p);
    return t;
  };
  // Same order as `tips`, which the loop over the sides filled hand then foot, left first;
  // reordering one alone would mislabel the limbs.
  const char* limbNames[] = {"ArmL", "LegL", "ArmR", "LegR"};
  for (int i = 0; i < 4; ++i) {
    auto* ik = rigNode->CreateChild(limbNames[i])->AddComponent<TwoBoneIKConstraint>();
    ik->tip = tips[i];
    ik->target = target("Target", tips[i]->Position() + Vec3(0.05f, 0.1f, 0.2f));
    ik->hint = target("Hint", tips[i]->parent()->Position() + Vec3(0, 0, 0.5f));
  }
  auto* aim = rigNode->CreateChild("Head")->AddComponent<AimConstraint>();
  aim->constrained = head;
  aim->target = target("LookAim", {0, 0, 8});
  auto* hip = rigNode->CreateChild("Hip")->AddComponent<ParentConstraint>();
  hip->constrained = hips;
  hip->source = target("HipTarget", {0, 1.02f, -0.05f});
  auto* chestRot = rigNode->CreateChild("Chest")->AddComponent<RotationConstraint>();
  chestRot->constrained = chest;
  chestRot->source = target("ChestTarget", {0, 1.3f, 0});
  return r;
}

// Times the animation system alone, with no engine frame around it. Lean moves on every iteration,
// so the blend input keeps changing.
void BM_RiderAnimationPass(benchmark::State& state) {
  Engine engine;
  Rider r = BuildRider(engine);
  auto& sys = engine.GetSystem<AnimationSystem>();
  Node* head = r.root->Find("Hips/Spine/Chest/Neck/Head");
  float lean = 0;
  for (auto _ : state) {
    // Lean climbs by 0.01 until it has passed 1, then jumps back to -1, so a full sweep takes
    // about 200 iterations.
    lean = lean > 1 ? -1 : lean + 0.01f;
    r.anim->SetFloat("Lean", lean);
    sys.Evaluate(1.0f / 60.0f);
    benchmark::DoNotOptimize(head->Rotation());
  }
  state.counters["bones"] = static_cast<double>(r.paths.size());
  state.counters["constraints"] = static_cast<double>(sys.constraints().size());
}
BENCHMARK(BM_RiderAnimationPass);

// Times a whole engine frame with the same rider. Nothing sets Lean here, and the returned Rider
// can be dropped because it holds only borrowed pointers and path strings.
void BM_RiderFrame(benchmark::State& state) {
  Engine engine;
  BuildRider(engine);
  for (auto _ : state) engine.Frame(1.0f / 60.0f);
}
BENCHMARK(BM_RiderFrame);

}  // namespace
