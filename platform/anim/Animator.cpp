/*
 * Turns an AnimatorController into bone poses. Reset prepares the controller and seeds parameters
 * and layer states; Rebind then resolves clip tracks and curves to indices into bones_ and
 * values_. Each evaluation goes layer by layer: Advance moves the state machine, EvaluateLayer
 * sums weighted samples and folds them into outRot_ and outPos_, and WriteBones hands the result
 * to the nodes at the end. The acc and w arrays are scratch shared by the layers, and each layer
 * builds on the output of those before it, so layers must run in index order.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"

namespace zel {

namespace {
// Indexed by the numeric value of ParameterKind, so the order must match that enum.
const char* kKindNames[] = {"float", "int", "bool", "trigger"};
}

void Animator::OnCreate() { Reset(); }

void Animator::OnEnable() {
  if (!registered_) engine().GetSystem<AnimationSystem>().Add(this);
  registered_ = true;
}

void Animator::OnDisable() {
  // The system is looked up without assuming it still exists; if it is gone there is no list to
  // leave.
  if (registered_)
    if (auto* s = engine().FindSystem<AnimationSystem>()) s->Remove(this);
  registered_ = false;
}

void Animator::SetController(AnimatorController* c) {
  controller = c;
  Reset();
}

void Animator::Reset() {
  ready_ = false;
  // Recorded even when preparing fails below, so Evaluate does not retry and log the same error
  // every frame.
  bound_ = controller;
  values_.clear();
  layers_.clear();
  motions_.clear();
  if (!controller) return;
  if (auto r = controller->Prepare(); !r) {
    Log::Error("Animator '" + (node() ? node()->Path() : std::string()) + "': controlador '" + controller->assetPath +
               "' inválido: " + r.error());
    return;
  }
  values_.resize(controller->parameters.size());
  for (size_t i = 0; i < values_.size(); ++i) {
    const auto& p = controller->parameters[i];
    values_[i].f = p.defaultValue;
    // An int default is rounded, so 2.6 gives i = 3; for the other kinds a nonzero default gives i
    // = 1, which is how bools and triggers start set.
    values_[i].i = p.kind == ParameterKind::Int ? static_cast<int>(std::lround(p.defaultValue)) : (p.defaultValue != 0.0f);
  }
  layers_.resize(controller->layers.size());
  for (size_t li = 0; li < layers_.size(); ++li) {
    layers_[li].current = controller->layers[li].defaultIndex;
    layers_[li].time = 0;
  }
  ready_ = true;
  // Must come after ready_ is set, because Rebind returns at once without it.
  Rebind();
}

void Animator::Rebind() {
  if (!ready_) return;
  bones_.clear();
  motions_.clear();
  // These maps give each distinct bone one slot and each distinct clip one Motion, however many
  // states and layers use them. Samples from different clips for one bone therefore meet in the
  // same accumulator.
  std::unordered_map<Node*, int> boneIndex;
  std::unordered_map<const AnimationClip*, int> motionIndex;
  auto motionOf = [&](const AnimationClip* clip) {
    auto it = motionIndex.find(clip);
    if (it != motionIndex.end()) return it->second;
    Motion m;
    m.clip = clip;
    for (const BoneTrack& tr : clip->tracks) {
      Node* bone = node()->Find(tr.bone);
      if (!bone) {
        Log::Warning("Animator '" + node()->Path() + "': osso '" + tr.bone + "' do clipe '" + clip->assetPath +
                     "' não encontrado");
        // The placeholder keeps trackBone parallel to clip->tracks, so AddMotion can index both
        // with the same i.
        m.trackBone.push_back(-1);
        continue;
      }
      auto [bi, added] = boneIndex.try_emplace(bone, static_cast<int>(bones_.size()));
      if (added) bones_.push_back(bone);
      m.trackBone.push_back(bi->second);
    }
    for (const ParameterCurve& c : clip->curves) {
      int p = controller->FindParameter(AnimHash(c.parameter));
      // A curve can drive only a float parameter; for an unknown name or another kind the curve is
      // kept as -1 and skipped when sampling.
      m.curveParam.push_back(p >= 0 && controller->parameters[p].kind == ParameterKind::Float ? p : -1);
    }
    motions_.push_back(std::move(m));
    return motionIndex[clip] = static_cast<int>(motions_.size()) - 1;
  };

  const size_t nparams = values_.size();
  for (size_t li = 0; li < layers_.size(); ++li) {
    const AnimatorLayer& layer = controller->layers[li];
    LayerState& ls = layers_[li];
    ls.stateMotions.assign(layer.states.size(), {});
    for (size_t si = 0; si < layer.states.size(); ++si) {
      const AnimatorState& s = layer.states[si];
      // Entries follow the order of the blend list, so stateMotions[si][k] belongs to blend[k].
      // AddState relies on this, and on a clip state having its one motion at index 0.
      if (s.clip) ls.stateMotions[si].push_back(motionOf(s.clip));
      for (const BlendChild& c : s.blend) ls.stateMotions[si].push_back(motionOf(c.clip));
    }
  }
  const size_t nb = bones_.size();
  restRot_.resize(nb);
  restPos_.resize(nb);
  for (size_t b = 0; b < nb; ++b) {
    restRot_[b] = bones_[b]->LocalRotation();
    restPos_[b] = bones_[b]->LocalPosition();
  }
  // All zeros is an empty sum here, not a rotation; EvaluateLayer normalizes after the samples and
  // rest pose are added.
  accRot_.assign(nb, Quat(0, 0, 0, 0));
  outRot_ = restRot_;
  accPos_.assign(nb, Vec3(0.0f));
  outPos_ = restPos_;
  wRot_.assign(nb, 0.0f);
  wPos_.assign(nb, 0.0f);
  writesRot_.assign(nb, 0);
  writesPos_.assign(nb, 0);
  accCurve_.assign(nparams, 0.0f);
  wCurve_.assign(nparams, 0.0f);

  // What each layer writes: every channel some clip of the layer animates.
  for (size_t li = 0; li < layers_.size(); ++li) {
    LayerState& ls = layers_[li];
    // Flags are collected first so that a channel animated by several motions is listed once per
    // layer. Listing it twice would blend a partly weighted layer in twice.
    std::vector<char> rot(nb, 0), pos(nb, 0), par(nparams, 0);
    for (auto& motions : ls.stateMotions)
      for (int mi : motions) {
        const Motion& m = motions_[mi];
        for (size_t t = 0; t < m.trackBone.size(); ++t) {
          if (m.trackBone[t] < 0) continue;
          if (!m.clip->tracks[t].rotation.empty()) rot[m.trackBone[t]] = 1;
          if (!m.clip->tracks[t].position.empty()) pos[m.trackBone[t]] = 1;
        }
        for (int p : m.curveParam)
          if (p >= 0) par[p] = 1;
      }
    ls.rotBones.clear();
    ls.posBones.clear();
    ls.params.clear();
    for (size_t b = 0; b < nb; ++b) {
      // writesRot_ and writesPos_ are the union over all layers. WriteBones leaves channels
      // outside it untouched, so a clip with only rotations does not overwrite a bone's position.
      if (rot[b]) ls.rotBones.push_back(static_cast<int>(b)), writesRot_[b] = 1;
      if (pos[b]) ls.posBones.push_back(static_cast<int>(b)), writesPos_[b] = 1;
    }
    for (size_t p = 0; p < nparams; ++p)
      if (par[p]) ls.params.push_back(static_cast<int>(p));
  }
}

// ---- parameters ----

void Animator::Warn(int id, std::string_view name, const char* what) const {
  // One warning per id: a missing name and a later wrong kind on the same id share it, and Reset
  // does not clear the list. warned_ is mutable because the const getters log through here too.
  if (std::find(warned_.begin(), warned_.end(), id) != warned_.end()) return;
  warned_.push_back(id);
  std::string label = name.empty() ? "#" + std::to_string(id) : "'" + std::string(name) + "'";
  Log::Warning("Animator '" + (node() ? node()->Path() : std::string()) + "': parâmetro " + label + " " + what);
}

// Gate for the typed setters and getters: returns an index into values_, or -1 after a warning.
// The kind must match exactly, so SetBool on a trigger changes nothing.
int Animator::Param(int id, ParameterKind kind, std::string_view name) const {
  if (!ready_) {
    Warn(id, name, "ignorado: sem controlador");
    return -1;
  }
  int p = controller->FindParameter(id);
  if (p < 0) {
    Warn(id, name, "não existe");
    return -1;
  }
  if (controller->parameters[p].kind != kind) {
    Warn(id, name, (std::string("não é do tipo ") + kKindNames[static_cast<int>(kind)]).c_str());
    return -1;
  }
  return p;
}

bool Animator::HasParameter(std::string_view name) const {
  return ready_ && controller->FindParameter(AnimHash(name)) >= 0;
}

void Animator::SetFloat(int id, float v, std::string_view name) {
  if (int p = Param(id, ParameterKind::Float, name); p >= 0) values_[p].f = v;
}
float Animator::GetFloat(int id, std::string_view name) const {
  int p = Param(id, ParameterKind::Float, name);
  return p >= 0 ? values_[p].f : 0.0f;
}
// Bools and triggers share the integer half of Value, which is what the If and IfNot conditions
// read.
void Animator::SetFlag(int id, bool v, ParameterKind kind, std::string_view name) {
  if (int p = Param(id, kind, name); p >= 0) values_[p].i = v ? 1 : 0;
}
bool Animator::GetFlag(int id, ParameterKind kind, std::string_view name) const {
  int p = Param(id, kind, name);
  return p >= 0 && values_[p].i != 0;
}
void Animator::SetInteger(int id, int v, std::string_view name) {
  if (int p = Param(id, ParameterKind::Int, name); p >= 0) values_[p].i = v;
}
int Animator::GetInteger(int id, std::string_view name) const {
  int p = Param(id, ParameterKind::Int, name);
  return p >= 0 ? values_[p].i : 0;
}

// ---- state machine ----

int Animator::layerCount() const { return ready_ ? static_cast<int>(layers_.size()) : 0; }

// Advance divides by this, so it must stay above 0. The state info structs report the raw length
// instead.
float Animator::StateLength(int layer, int state) const {
  float len = controller->layers[layer].states[state].length;
  return len > 0.0f ? len : 1.0f;  // empty and single-key states count as one second
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  AnimatorStateInfo info;
  // layerCount is 0 while no controller is ready, so this test also covers that case and returns
  // the default info.
  if (layer < 0 || layer >= layerCount()) return info;
  const LayerState& ls = layers_[layer];
  const AnimatorState& s = controller->layers[layer].states[ls.current];
  info.nameHash = s.hash;
  info.normalizedTime = ls.time;
  info.length = s.length;
  info.speed = s.speed;
  info.loop = s.loop;
  return info;
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  AnimatorStateInfo info;
  if (!IsInTransition(layer)) return info;
  const LayerState& ls = layers_[layer];
  const AnimatorState& s = controller->layers[layer].states[ls.next];
  info.nameHash = s.hash;
  info.normalizedTime = ls.nextTime;
  info.length = s.length;
  info.speed = s.speed;
  info.loop = s.loop;
  return info;
}

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int layer) const {
  AnimatorTransitionInfo info;
  if (!IsInTransition(layer)) return info;
  const LayerState& ls = layers_[layer];
  info.nameHash = ls.transition->hash;
  info.normalizedTime = ls.progress;
  info.duration = ls.seconds;
  info.anyState = ls.fromAny;
  return info;
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < layerCount() && layers_[layer].next >= 0;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  if (layer < 0 || layer >= layerCount()) return;
  int s = controller->FindState(layer, AnimHash(state));
  if (s < 0) {
    Log::Warning("Animator '" + node()->Path() + "': estado '" + std::string(state) + "' não existe");
    return;
  }
  LayerState& ls = layers_[layer];
  ls.current = s;
  ls.time = normalizedTime;
  // A next of -1 is what marks the layer as not fading. Triggers used up when the cancelled
  // transition began stay used up.
  ls.next = -1;
  ls.progress = 0;
  ls.transition = nullptr;
}

// Every condition must hold, and an empty list holds, which lets a transition depend on its exit
// time alone.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const Value& v = values_[c.param];
    const bool isInt = controller->parameters[c.param].kind == ParameterKind::Int;
    const float x = isInt ? static_cast<float>(v.i) : v.f;
    bool ok = false;
    switch (c.op) {
      case ConditionMode::If: ok = v.i != 0; break;
      case ConditionMode::IfNot: ok = v.i == 0; break;
      case ConditionMode::Greater: ok = x > c.threshold; break;
      case ConditionMode::Less: ok = x < c.threshold; break;
      // Equality rounds the threshold to the nearest integer, so 2.7 matches 3, whereas Greater
      // and Less compare against the unrounded value.
      case ConditionMode::Equals: ok = v.i == static_cast<int>(std::lround(c.threshold)); break;
      case ConditionMode::NotEqual: ok = v.i != static_cast<int>(std::lround(c.threshold)); break;
    }
    if (!ok) return false;
  }
  return true;
}

namespace {
// Did normalised time pass the exit time during (prev, now]? Below 1 it repeats every cycle.
bool PassedExit(float prev, float now, float exit) {
  if (exit < 1.0f) {
    // k is the latest cycle whose exit point lies at or before now. With exit 0.75, a step from
    // 1.7 to 1.8 gives k = 1 and 1.7 < 1.75, so it passed; a step from 0.8 to 0.9 gives k = 0 and
    // 0.8 is already beyond 0.75, so it did not.
    float k = std::floor(now - exit);
    if (k < 0.0f) return false;
    return prev < exit + k;
  }
  // From 1 up the exit point does not repeat: 2.5 is passed halfway through the third cycle, and
  // conditions that fail on that step do not get another chance in later cycles.
  return prev < exit && exit <= now;
}
}  // namespace

const AnimatorTransition* Animator::FindTransition(int layer, float prev, float now, bool& fromAny) const {
  const AnimatorLayer& l = controller->layers[layer];
  const int current = layers_[layer].current;
  auto usable = [&](const AnimatorTransition& t) {
    if (t.hasExitTime && !PassedExit(prev, now, t.exitTime)) return false;
    return ConditionsHold(t);
  };
  // Any-state transitions take precedence over the state's own, and within each list the first
  // usable one wins, so list order is priority.
  for (const AnimatorTransition& t : l.anyState) {
    // Without this skip, a bool condition that stays true would keep restarting the state it leads
    // to.
    if (t.target == current && !t.canTransitionToSelf) continue;
    if (usable(t)) return fromAny = true, &t;
  }
  for (const AnimatorTransition& t : l.states[current].transitions)
    if (usable(t)) return fromAny = false, &t;
  return nullptr;
}

void Animator::Advance(int layer, float dt) {
  LayerState& ls = layers_[layer];
  const auto& states = controller->layers[layer].states;
  // Converts seconds to cycles: dt 0.1 at speed 2 in a state of 0.5 seconds moves 0.4 cycles.
  auto step = [&](int s) { return dt * states[s].speed / StateLength(layer, s); };

  // Transitions are searched only while none is running, so one fade cannot interrupt another.
  if (ls.next < 0) {
    // now only looks ahead for the exit test; ls.time itself moves further down, after the choice
    // is made.
    const float prev = ls.time, now = prev + step(ls.current);
    bool fromAny = false;
    if (const AnimatorTransition* t = FindTransition(layer, prev, now, fromAny)) {
      // Only triggers tested by the transition that fires are consumed; others stay set for a
      // later one.
      for (const AnimatorCondition& c : t->conditions)
        if (controller->parameters[c.param].kind == ParameterKind::Trigger) values_[c.param].i = 0;
      // A duration that is not fixed counts in lengths of the source state: 0.25 of a 2 second
      // state fades for 0.5 seconds.
      const float seconds = t->fixedDuration ? t->duration : t->duration * StateLength(layer, ls.current);
      // A cut without a fade. Returning here avoids dividing by zero seconds below and stepping
      // the new state twice, since its time already includes this dt.
      if (seconds <= 0.0f) {
        ls.current = t->target;
        ls.time = t->offset + step(ls.current);
        return;
      }
      ls.next = t->target;
      ls.nextTime = t->offset;
      ls.progress = 0;
      ls.seconds = seconds;
      ls.transition = t;
      ls.fromAny = fromAny;
    }
  }
  // The source keeps playing under the fade, and a fade found above already progresses on this
  // same step.
  ls.time += step(ls.current);
  if (ls.next >= 0) {
    ls.nextTime += step(ls.next);
    ls.progress += dt / ls.seconds;
    if (ls.progress >= 1.0f) {
      // nextTime has moved by the whole dt even if progress overshot 1, so the new state loses no
      // time when the fade ends.
      ls.current = ls.next;
      ls.time = ls.nextTime;
      ls.next = -1;
      ls.progress = 0;
      ls.transition = nullptr;
    }
  }
}

// ---- pose ----

void Animator::AddMotion(int mi, float normalizedTime, float weight, bool bones) {
  const Motion& m = motions_[mi];
  const AnimationClip& clip = *m.clip;
  // Clips in a blend receive the same cycle position rather than the same seconds, which keeps
  // clips of different lengths in step.
  const float t = clip.TimeAt(normalizedTime);
  for (size_t i = 0; bones && i < m.trackBone.size(); ++i) {
    const int b = m.trackBone[i];
    if (b < 0) continue;
    const BoneTrack& tr = clip.tracks[i];
    if (!tr.rotation.empty()) {
      Quat q = tr.SampleRotation(t);
      // q and -q are the same rotation but would cancel out in a weighted sum. Turning each sample
      // to the rest rotation's side lets them add up.
      if (glm::dot(q, restRot_[b]) < 0.0f) q = -q;
      accRot_[b] += q * weight;
      wRot_[b] += weight;
    }
    if (!tr.position.empty()) {
      accPos_[b] += tr.SamplePosition(t) * weight;
      wPos_[b] += weight;
    }
  }
  for (size_t i = 0; i < m.curveParam.size(); ++i) {
    const int p = m.curveParam[i];
    if (p < 0) continue;
    accCurve_[p] += clip.curves[i].curve.Evaluate(t) * weight;
    wCurve_[p] += weight;
  }
}

void Animator::AddState(int layer, int si, float normalizedTime, float weight, bool bones) {
  if (weight <= 0.0f) return;
  const AnimatorState& s = controller->layers[layer].states[si];
  const auto& motions = layers_[layer].stateMotions[si];
  if (s.clip) return AddMotion(motions[0], normalizedTime, weight, bones);
  if (s.blend.empty()) return;
  const float x = values_[s.blendParam].f;
  const size_t n = s.blend.size();
  // Beyond the first or last threshold the end child plays at full weight; nothing is
  // extrapolated.
  if (n == 1 || x <= s.blend.front().threshold) return AddMotion(motions.front(), normalizedTime, weight, bones);
  if (x >= s.blend.back().threshold) return AddMotion(motions.back(), normalizedTime, weight, bones);
  // Finds the pair of children around x. With thresholds 0, 2, 6 and x = 3, i stops at 1 and f =
  // (3 - 2) / (6 - 2) = 0.25, so child 1 gets 0.75 of the weight and child 2 gets 0.25.
  size_t i = 0;
  while (i + 2 < n && x > s.blend[i + 1].threshold) ++i;
  const float f = (x - s.blend[i].threshold) / (s.blend[i + 1].threshold - s.blend[i].threshold);
  if (f < 1.0f) AddMotion(motions[i], normalizedTime, weight * (1.0f - f), bones);
  if (f > 0.0f) AddMotion(motions[i + 1], normalizedTime, weight * f, bones);
}

void Animator::EvaluateLayer(int layer, bool bones, bool curves) {
  LayerState& ls = layers_[layer];
  if (bones) {
    // Only the sums are cleared; outRot_ and outPos_ still hold what the earlier layers produced.
    for (int b : ls.rotBones) accRot_[b] = Quat(0, 0, 0, 0), wRot_[b] = 0;
    for (int b : ls.posBones) accPos_[b] = Vec3(0.0f), wPos_[b] = 0;
  }
  for (int p : ls.params) accCurve_[p] = 0, wCurve_[p] = 0;

  const float blend = ls.next >= 0 ? Clamp01(ls.progress) : 0.0f;
  // Both states are sampled before any curve value is stored below, so a curve that drives a blend
  // parameter affects later layers and the next pass, not this sampling.
  AddState(layer, ls.current, ls.time, 1.0f - blend, bones);
  if (ls.next >= 0) AddState(layer, ls.next, ls.nextTime, blend, bones);

  // Channels a playing clip leaves out fall back to the rest pose; later layers override by weight.
  const float lw = layer == 0 ? 1.0f : controller->layers[layer].weight;
  for (size_t i = 0; curves && i < ls.params.size(); ++i) {
    const int p = ls.params[i];
    // The default fills the weight no clip covered: a curve at 10 with weight 0.25 and a default
    // of 2 gives 2.5 + 2 * 0.75 = 4.
    float v = accCurve_[p] + controller->parameters[p].defaultValue * std::max(0.0f, 1.0f - wCurve_[p]);
    values_[p].f = lw >= 1.0f ? v : values_[p].f + (v - values_[p].f) * lw;
  }
  if (!bones) return;
  for (int b : ls.rotBones) {
    // Rest fills the uncovered weight as above. A weighted sum is no longer of unit length, hence
    // the normalize that follows.
    Quat q = accRot_[b] + restRot_[b] * std::max(0.0f, 1.0f - wRot_[b]);
    q = glm::normalize(q);
    outRot_[b] = lw >= 1.0f ? q : glm::slerp(outRot_[b], q, lw);
  }
  for (int b : ls.posBones) {
    Vec3 p = accPos_[b] + restPos_[b] * std::max(0.0f, 1.0f - wPos_[b]);
    outPos_[b] = lw >= 1.0f ? p : outPos_[b] + (p - outPos_[b]) * lw;
  }
}

void Animator::Evaluate(float dt) {
  if (controller != bound_) Reset();
  if (!ready_) return;
  dt *= std::max(0.0f, speed);  // no playing backwards: exit times and fades only move forward
  if (culled) {
    for (int li = 0; li < static_cast<int>(layers_.size()); ++li) {
      // Curves run even while culled, because transitions may test the parameters they drive and
      // the state machine would otherwise take another path.
      Advance(li, dt);
      EvaluateLayer(li, false, true);
    }
    return;
  }
  // Starting from rest keeps a partly weighted layer from blending with the previous frame's
  // output on bones no lower layer writes.
  for (size_t b = 0; b < bones_.size(); ++b) outRot_[b] = restRot_[b], outPos_[b] = restPos_[b];
  for (int li = 0; li < static_cast<int>(layers_.size()); ++li) {
    // Advancing and evaluating one layer before the next lets later layers test parameters that
    // earlier layers' curves have just set.
    Advance(li, dt);
    EvaluateLayer(li, true, true);
  }
  WriteBones();
}

void Animator::WritePose() {
  if (controller != bound_) Reset();
  if (!ready_) return;
  for (size_t b = 0; b < bones_.size(); ++b) outRot_[b] = restRot_[b], outPos_[b] = restPos_[b];
  // Storing curves again would apply a partly weighted layer twice: from 0 toward 1 at weight 0.5,
  // a parameter would reach 0.75 instead of 0.5.
  for (int li = 0; li < static_cast<int>(layers_.size()); ++li) EvaluateLayer(li, true, false);  // parameters as they are
  WriteBones();
}

void Animator::WriteBones() {
  for (size_t b = 0; b < bones_.size(); ++b) {
    if (writesRot_[b]) bones_[b]->SetLocalRotation(outRot_[b]);
    if (writesPos_[b]) bones_[b]->SetLocalPosition(outPos_[b]);
  }
}

}  // namespace zel
