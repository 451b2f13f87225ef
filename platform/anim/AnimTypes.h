#pragma once
/// Registration of the animation module's component types (Animator, Skeleton, the constraints).
namespace zel {

void RegisterAnimTypes();

}  // namespace zel
