#pragma once
/// An animator controller: parameters, layers of states and the transitions between them.
/// Loaded from JSON under assets/anim/ (format in docs/anim.md). Prepare() resolves names to
/// indices once; the Animator reads only the prepared form.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/AssetStore.h"
#include "platform/core/Reflect.h"
#include "platform/core/Result.h"

namespace zel {

enum class ParameterKind { Float, Int, Bool, Trigger };
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

/// The id of a parameter or state name (32-bit FNV-1a), what Animator's id overloads take.
int AnimHash(std::string_view name);

struct AnimatorParameter {
  std::string name;
  /// "float", "int", "bool" or "trigger".
  std::string type = "float";
  /// Start value (bool and trigger: non-zero is set; int: a whole number).
  float defaultValue = 0;
  ZEL_FIELDS(name, type, defaultValue)

  ParameterKind kind = ParameterKind::Float;
  int hash = 0;
};

struct AnimatorCondition {
  std::string parameter;
  /// "if" / "ifNot" (bool, trigger), "greater" / "less" (float, int), "equals" / "notEqual" (int).
  /// Empty: "if" for bools and triggers.
  std::string mode;
  float threshold = 0;
  ZEL_FIELDS(parameter, mode, threshold)

  ConditionMode op = ConditionMode::If;
  int param = -1;
};

struct AnimatorTransition {
  /// Name of the destination state on the same layer.
  std::string to;
  /// All must hold; the triggers among them are consumed when the transition fires.
  std::vector<AnimatorCondition> conditions;
  /// Cross-fade length: seconds when fixedDuration, else a fraction of the source state's length.
  float duration = 0.25f;
  bool fixedDuration = true;
  /// When set, the transition may fire only as the source's normalised time passes exitTime
  /// (every loop when exitTime < 1).
  bool hasExitTime = false;
  float exitTime = 1.0f;
  /// Normalised time the destination starts at.
  float offset = 0;
  /// Any-state transitions only: may restart the state that is already playing.
  bool canTransitionToSelf = false;
  ZEL_FIELDS(to, conditions, duration, fixedDuration, hasExitTime, exitTime, offset, canTransitionToSelf)

  int target = -1;
  int hash = 0;
};

/// One clip of a 1D blend, placed at `threshold` of the blend parameter.
struct BlendChild {
  AnimationClip* clip = nullptr;
  float threshold = 0;
  ZEL_FIELDS(clip, threshold)
};

struct AnimatorState {
  std::string name;
  /// The clip this state plays, or null for a blend.
  AnimationClip* clip = nullptr;
  /// Float parameter of the blend (blend states only).
  std::string blendParameter;
  /// Children in increasing threshold (blend states only).
  std::vector<BlendChild> blend;
  /// Playback rate multiplier.
  float speed = 1;
  std::vector<AnimatorTransition> transitions;
  ZEL_FIELDS(name, clip, blendParameter, blend, speed, transitions)

  int hash = 0;
  int blendParam = -1;
  /// Seconds of one cycle (the longest child's for a blend).
  float length = 0;
  bool loop = true;
};

struct AnimatorLayer {
  std::string name;
  /// 0..1; the first layer always counts fully.
  float weight = 1;
  /// State entered at start ("" = the first).
  std::string defaultState;
  std::vector<AnimatorState> states;
  /// Transitions checked from whichever state plays, before the state's own.
  std::vector<AnimatorTransition> anyState;
  ZEL_FIELDS(name, weight, defaultState, states, anyState)

  int defaultIndex = 0;
};

class AnimatorController : public Asset {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;
  ZEL_FIELDS(parameters, layers)

  /// Resolves names (states, parameters, kinds) and prepares the clips; safe to call twice.
  Result<void> Prepare();
  bool prepared() const { return prepared_; }
  /// Index of the parameter with this id, or -1.
  int FindParameter(int hash) const;
  /// Index of the state with this id on `layer`, or -1.
  int FindState(int layer, int hash) const;
  /// The controller loaded from `path` and prepared (cached by the asset store).
  static Result<AnimatorController*> Load(AssetStore& store, const std::string& path);

 private:
  Result<void> PrepareTransition(AnimatorLayer& layer, AnimatorTransition& t, const std::string& from);
  bool prepared_ = false;
};

/// Registers the loaders that validate clips and controllers as they load.
void RegisterAnimLoaders(AssetStore& store);

}  // namespace zel
