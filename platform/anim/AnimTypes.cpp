/*
 * Makes the animator, the skeleton, the constraint rig and the constraints known to TypeRegistry,
 * each under a name equal to its class name. RegisterAnimTypes has to run before one of them is
 * looked up by that name.
 */
#include "platform/anim/AnimTypes.h"

#include "platform/anim/AimConstraint.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ParentConstraint.h"
#include "platform/anim/RotationConstraint.h"
#include "platform/anim/Skeleton.h"
#include "platform/anim/TwoBoneIKConstraint.h"
#include "platform/core/TypeRegistry.h"

namespace zel {

void RegisterAnimTypes() {
  TypeRegistry::Register<Animator>("Animator");
  TypeRegistry::Register<Skeleton>("Skeleton");
  TypeRegistry::Register<ConstraintRig>("ConstraintRig");
  TypeRegistry::Register<TwoBoneIKConstraint>("TwoBoneIKConstraint");
  TypeRegistry::Register<AimConstraint>("AimConstraint");
  TypeRegistry::Register<ParentConstraint>("ParentConstraint");
  TypeRegistry::Register<RotationConstraint>("RotationConstraint");
}

}  // namespace zel
