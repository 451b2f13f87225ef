#pragma once
// A stand-in rider for posing: holds an animator and reports pose requests.
#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"

namespace Zelvarra {

class PlayerDummy : public zel::Behaviour {
 public:
  zel::Animator* anim = nullptr;
  ZEL_FIELDS(anim)

  void SetPose(float t);
};

}  // namespace Zelvarra
