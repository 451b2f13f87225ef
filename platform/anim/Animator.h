#pragma once
/// Plays an AnimatorController on the bones below its node: parameters, state machine,
/// cross-fades, 1D blends and clip curves. Evaluated by the AnimationSystem after the frame
/// updates; every bone a layer animates is rewritten from the clips each frame.
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"

namespace zel {

class Node;

struct AnimatorStateInfo {
  /// Id of the state's name (AnimHash).
  int nameHash = 0;
  /// Cycles played: the integer part counts loops, the fraction is the place in the clip.
  float normalizedTime = 0;
  /// Seconds of one cycle.
  float length = 0;
  /// The state's playback rate multiplier.
  float speed = 1;
  bool loop = false;
  bool IsName(std::string_view name) const { return AnimHash(name) == nameHash; }
};

struct AnimatorTransitionInfo {
  /// Id of "Source -> Destination" ("any state -> Destination" for any-state transitions).
  int nameHash = 0;
  /// Progress 0..1 of the running cross-fade; exactly 0 when none runs.
  float normalizedTime = 0;
  /// Seconds of the cross-fade.
  float duration = 0;
  bool anyState = false;
};

class Animator : public Component {
 public:
  /// The state machine to play (a controller asset path in templates).
  AnimatorController* controller = nullptr;
  /// Playback rate multiplier of every layer, 0 or more; 0 freezes the animator (its pose is still written).
  float speed = 1;
  ZEL_FIELDS(controller, speed)
  /// Set by the game while nobody can see the bones: the state machines and the clips' curve
  /// parameters run on as ever, the bones are not sampled or written. The first evaluation after
  /// it is cleared writes exactly the pose an animator never culled would.
  bool culled = false;

  static int StringToHash(std::string_view name) { return AnimHash(name); }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

  /// Replaces the controller and starts it from its default states (assigning `controller`
  /// directly takes effect at the next evaluation).
  void SetController(AnimatorController* c);
  /// True when a prepared controller is bound.
  bool ready() const { return ready_; }

  // Parameters by name or by id (AnimHash). Unknown names and wrong kinds are logged once and
  // change nothing; getters then read 0 / false.
  void SetFloat(std::string_view name, float v) { SetFloat(AnimHash(name), v, name); }
  void SetFloat(int id, float v) { SetFloat(id, v, {}); }
  float GetFloat(std::string_view name) const { return GetFloat(AnimHash(name), name); }
  float GetFloat(int id) const { return GetFloat(id, {}); }
  void SetBool(std::string_view name, bool v) { SetFlag(AnimHash(name), v, ParameterKind::Bool, name); }
  void SetBool(int id, bool v) { SetFlag(id, v, ParameterKind::Bool, {}); }
  bool GetBool(std::string_view name) const { return GetFlag(AnimHash(name), ParameterKind::Bool, name); }
  bool GetBool(int id) const { return GetFlag(id, ParameterKind::Bool, {}); }
  void SetInteger(std::string_view name, int v) { SetInteger(AnimHash(name), v, name); }
  void SetInteger(int id, int v) { SetInteger(id, v, {}); }
  int GetInteger(std::string_view name) const { return GetInteger(AnimHash(name), name); }
  int GetInteger(int id) const { return GetInteger(id, {}); }
  /// A trigger stays set until a transition that tests it fires, or ResetTrigger.
  void SetTrigger(std::string_view name) { SetFlag(AnimHash(name), true, ParameterKind::Trigger, name); }
  void SetTrigger(int id) { SetFlag(id, true, ParameterKind::Trigger, {}); }
  void ResetTrigger(std::string_view name) { SetFlag(AnimHash(name), false, ParameterKind::Trigger, name); }
  void ResetTrigger(int id) { SetFlag(id, false, ParameterKind::Trigger, {}); }
  bool GetTrigger(std::string_view name) const { return GetFlag(AnimHash(name), ParameterKind::Trigger, name); }
  bool HasParameter(std::string_view name) const;

  int layerCount() const;
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  /// The destination of the running transition (all zero when none runs).
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer) const;
  bool IsInTransition(int layer) const;
  /// Jumps to a state at once (no cross-fade), cancelling any transition on that layer.
  void Play(std::string_view state, int layer = 0, float normalizedTime = 0);

  /// Finds the bones again and takes their current local pose as the rest pose (call it after
  /// changing the hierarchy below the animator).
  void Rebind();
  /// Advances the state machines by dt seconds (scaled by speed) and writes the pose (unless culled).
  void Evaluate(float dt);
  /// Writes the pose of the states as they stand, advancing nothing (a culled animator's bones
  /// brought up to date at once).
  void WritePose();

 private:
  struct Value {
    float f = 0;
    int i = 0;
  };
  struct Motion {
    const AnimationClip* clip = nullptr;
    std::vector<int> trackBone;   // per track: index into bones_, -1 when the bone is missing
    std::vector<int> curveParam;  // per curve: index of the float parameter, -1 when none
  };
  struct LayerState {
    int current = 0;
    float time = 0;
    int next = -1;
    float nextTime = 0;
    float progress = 0;
    float seconds = 0;
    const AnimatorTransition* transition = nullptr;
    bool fromAny = false;
    std::vector<std::vector<int>> stateMotions;  // per state: motion indices
    std::vector<int> rotBones, posBones, params;  // what this layer writes
  };

  void Reset();
  int Param(int id, ParameterKind kind, std::string_view name) const;
  void Warn(int id, std::string_view name, const char* what) const;
  void SetFloat(int id, float v, std::string_view name);
  float GetFloat(int id, std::string_view name) const;
  void SetFlag(int id, bool v, ParameterKind kind, std::string_view name);
  bool GetFlag(int id, ParameterKind kind, std::string_view name) const;
  void SetInteger(int id, int v, std::string_view name);
  int GetInteger(int id, std::string_view name) const;
  float StateLength(int layer, int state) const;
  bool ConditionsHold(const AnimatorTransition& t) const;
  const AnimatorTransition* FindTransition(int layer, float prev, float now, bool& fromAny) const;
  void Advance(int layer, float dt);
  void AddMotion(int motion, float normalizedTime, float weight, bool bones);
  void AddState(int layer, int state, float normalizedTime, float weight, bool bones);
  void EvaluateLayer(int layer, bool bones, bool curves);
  void WriteBones();

  bool ready_ = false;
  bool registered_ = false;
  const AnimatorController* bound_ = nullptr;
  std::vector<Value> values_;
  std::vector<LayerState> layers_;
  std::vector<Motion> motions_;
  std::vector<Node*> bones_;
  std::vector<Quat> restRot_, accRot_, outRot_;
  std::vector<Vec3> restPos_, accPos_, outPos_;
  std::vector<float> wRot_, wPos_, accCurve_, wCurve_;
  std::vector<char> writesRot_, writesPos_;
  mutable std::vector<int> warned_;
};

}  // namespace zel
