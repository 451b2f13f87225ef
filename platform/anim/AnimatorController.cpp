/*
 * Checks controller data and resolves its names into the indices, kinds and hashes that Animator
 * runs on. Prepare works in dependency order: parameters first, because blends and conditions look
 * them up, then the names of a layer's states, then their clips and transitions. The first problem
 * stops it with a message that says where it is, and prepared_ stays false. The loaders at the end
 * run Prepare as part of loading, so a bad asset shows up as a load error.
 */
#include "platform/anim/AnimatorController.h"

#include <set>

#include "platform/core/FieldReader.h"

namespace zel {

// This is 32-bit FNV-1a, where the unsigned multiply wraps by design.
int AnimHash(std::string_view name) {
  uint32_t h = 2166136261u;
  // Reading bytes as unsigned char avoids sign extension, so names with non-ASCII letters hash the
  // same whether or not char is signed.
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  // Ids may come out negative, so compare them only for equality and do not treat -1 as "no id".
  return static_cast<int>(h);
}

namespace {

Result<ParameterKind> KindOf(const std::string& type) {
  if (type == "float") return ParameterKind::Float;
  if (type == "int") return ParameterKind::Int;
  if (type == "bool") return ParameterKind::Bool;
  if (type == "trigger") return ParameterKind::Trigger;
  return Error{"type '" + type + "' is not float, int, bool or trigger"};
}

// An empty mode means "if" for bools and triggers, while floats and ints must name a comparison.
// Triggers refuse "ifNot", and floats refuse "equals" and "notEqual".
Result<ConditionMode> ModeOf(const std::string& mode, ParameterKind kind) {
  const bool flag = kind == ParameterKind::Bool || kind == ParameterKind::Trigger;
  if (mode.empty() && flag) return ConditionMode::If;
  if (mode == "if" && flag) return ConditionMode::If;
  if (mode == "ifNot" && kind == ParameterKind::Bool) return ConditionMode::IfNot;
  if (mode == "greater" && !flag) return ConditionMode::Greater;
  if (mode == "less" && !flag) return ConditionMode::Less;
  if (mode == "equals" && kind == ParameterKind::Int) return ConditionMode::Equals;
  if (mode == "notEqual" && kind == ParameterKind::Int) return ConditionMode::NotEqual;
  // Must follow the order of ParameterKind, whose value is the index.
  static const char* names[] = {"float", "int", "bool", "trigger"};
  return Error{"mode '" + mode + "' does not apply to a " + names[static_cast<int>(kind)] + " parameter"};
}

Result<void> PrepareClip(AnimationClip* clip, const std::string& where) {
  if (!clip) return Error{where + ": no clip"};
  if (auto r = clip->Prepare(); !r) return Error{where + " (" + clip->assetPath + "): " + r.error()};
  return {};
}

}  // namespace

int AnimatorController::FindParameter(int hash) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].hash == hash) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindState(int layer, int hash) const {
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
  auto& states = layers[layer].states;
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].hash == hash) return static_cast<int>(i);
  return -1;
}

Result<void> AnimatorController::PrepareTransition(AnimatorLayer& layer, AnimatorTransition& t, const std::string& from) {
  std::string where = from + " -> '" + t.to + "'";
  // Cleared first so that a repeated run cannot keep a target from an earlier attempt.
  t.target = -1;
  for (size_t i = 0; i < layer.states.size(); ++i)
    if (layer.states[i].name == t.to) t.target = static_cast<int>(i);
  if (t.target < 0) return Error{where + ": no state named '" + t.to + "'"};
  // Written as a negated comparison so that NaN is refused as well.
  if (!(t.duration >= 0.0f)) return Error{where + ": duration must be 0 or more"};
  // With neither, the transition would fire on the first step its source state plays.
  if (t.conditions.empty() && !t.hasExitTime) return Error{where + ": a transition needs a condition or an exit time"};
  t.hash = AnimHash(from + " -> " + t.to);
  for (auto& c : t.conditions) {
    c.param = FindParameter(AnimHash(c.parameter));
    if (c.param < 0) return Error{where + ": no parameter named '" + c.parameter + "'"};
    auto mode = ModeOf(c.mode, parameters[c.param].kind);
    if (!mode) return Error{where + ", condition on '" + c.parameter + "': " + mode.error()};
    c.op = mode.value();
  }
  return {};
}

Result<void> AnimatorController::Prepare() {
  // Only full success sets the flag: a failed controller is checked from the start on the next
  // call, and changes made after success are not looked at.
  if (prepared_) return {};
  std::set<std::string> names;
  for (auto& p : parameters) {
    if (p.name.empty()) return Error{"a parameter needs a name"};
    // Lookups return the first match, so a second parameter of the same name could not be reached.
    if (!names.insert(p.name).second) return Error{"parameter '" + p.name + "' is declared twice"};
    auto k = KindOf(p.type);
    if (!k) return Error{"parameter '" + p.name + "': " + k.error()};
    p.kind = k.value();
    p.hash = AnimHash(p.name);
  }
  if (layers.empty()) return Error{"a controller needs at least one layer"};
  for (size_t li = 0; li < layers.size(); ++li) {
    AnimatorLayer& layer = layers[li];
    std::string lw = "layer '" + (layer.name.empty() ? std::to_string(li) : layer.name) + "'";
    if (layer.states.empty()) return Error{lw + ": a layer needs at least one state"};
    if (!(layer.weight >= 0.0f && layer.weight <= 1.0f)) return Error{lw + ": weight must be 0..1"};
    // Names must be unique within one layer only; two layers may both have an "Idle".
    std::set<std::string> stateNames;
    for (auto& s : layer.states) {
      if (s.name.empty()) return Error{lw + ": a state needs a name"};
      if (!stateNames.insert(s.name).second) return Error{lw + ": state '" + s.name + "' is declared twice"};
      // All hashes are set before the default state is looked up, since FindState compares hashes
      // and the default may be any state in the list.
      s.hash = AnimHash(s.name);
    }
    layer.defaultIndex = 0;
    if (!layer.defaultState.empty()) {
      layer.defaultIndex = FindState(static_cast<int>(li), AnimHash(layer.defaultState));
      if (layer.defaultIndex < 0) return Error{lw + ": no default state named '" + layer.defaultState + "'"};
    }
    for (auto& s : layer.states) {
      std::string sw = lw + ", state '" + s.name + "'";
      // Animator stores one motion list per state and reads it either as a single clip or as blend
      // children, so the two cannot mix.
      if (s.clip && !s.blend.empty()) return Error{sw + ": a state plays a clip or a blend, not both"};
      if (s.clip) {
        if (auto r = PrepareClip(s.clip, sw); !r) return r;
        s.length = s.clip->length;
        s.loop = s.clip->loop;
      } else if (!s.blend.empty()) {
        s.blendParam = FindParameter(AnimHash(s.blendParameter));
        if (s.blendParam < 0 || parameters[s.blendParam].kind != ParameterKind::Float)
          return Error{sw + ": the blend needs a float parameter, '" + s.blendParameter + "' is none"};
        s.length = 0;
        s.loop = false;
        for (size_t i = 0; i < s.blend.size(); ++i) {
          if (auto r = PrepareClip(s.blend[i].clip, sw + ", blend[" + std::to_string(i) + "]"); !r) return r;
          // Equal thresholds would make Animator divide by zero between two children. The negated
          // test also refuses NaN.
          if (i > 0 && !(s.blend[i].threshold > s.blend[i - 1].threshold))
            return Error{sw + ": blend thresholds must increase"};
          // A blend lasts as long as its longest child and loops if one child does: clips of 0.8
          // and 1.2 seconds give a cycle of 1.2, whatever the blend parameter says.
          s.length = std::max(s.length, s.blend[i].clip->length);
          s.loop = s.loop || s.blend[i].clip->loop;
        }
      }
      // A state with neither is empty: it holds the rest pose.
      for (auto& t : s.transitions)
        if (auto r = PrepareTransition(layer, t, "'" + s.name + "'"); !r) return Error{lw + ": " + r.error()};
    }
    for (auto& t : layer.anyState)
      if (auto r = PrepareTransition(layer, t, "any state"); !r) return Error{lw + ": " + r.error()};
  }
  prepared_ = true;
  return {};
}

namespace {

// Shared loader for clips and controllers. On a Prepare error the loaded asset is released with r,
// and only the message, prefixed with the path, goes back.
template <class A>
Result<std::unique_ptr<A>> LoadPrepared(Engine& engine, const std::string& path) {
  auto r = FieldReader::LoadDataAsset<A>(engine, path);
  if (!r) return r;
  if (auto p = r.value()->Prepare(); !p) return Error{path + ": " + p.error()};
  return r;
}

}  // namespace

void RegisterAnimLoaders(AssetStore& store) {
  store.RegisterLoader<AnimationClip>(&LoadPrepared<AnimationClip>);
  store.RegisterLoader<AnimatorController>(&LoadPrepared<AnimatorController>);
}

Result<AnimatorController*> AnimatorController::Load(AssetStore& store, const std::string& path) {
  // Registers on first use, so callers need no setup; a controller loader already in place counts
  // as setup done and is not replaced.
  if (!store.HasLoader(typeid(AnimatorController))) RegisterAnimLoaders(store);
  auto r = store.Load<AnimatorController>(path);
  if (!r) return Error{r.error()};
  // Returns at once after LoadPrepared, but still covers a controller that came through some other
  // registered loader.
  if (auto p = r.value()->Prepare(); !p) return Error{path + ": " + p.error()};
  return r.value();
}

}  // namespace zel
