#pragma once
// The rider's animation state. The numbers travel over the network and index the stored poses,
// so they never change.
#include <cstdint>
#include <string_view>

namespace Zelvarra {

enum class AnimState : int32_t {
  Idle = 0,
  Reversing = 1,
  Riding = 2,
  RidingStanding = 3,
  wheelie = 4,
  wheelieStanding = 5,
  TrickA = 6,
  TrickB = 7,
};

inline constexpr int kAnimStateCount = 8;

/// The enumeration name of a state ("" for a value outside 0..7).
inline std::string_view AnimStateName(AnimState s) {
  switch (s) {
    case AnimState::Idle: return "Idle";
    case AnimState::Reversing: return "Reversing";
    case AnimState::Riding: return "Riding";
    case AnimState::RidingStanding: return "RidingStanding";
    case AnimState::wheelie: return "wheelie";
    case AnimState::wheelieStanding: return "wheelieStanding";
    case AnimState::TrickA: return "TrickA";
    case AnimState::TrickB: return "TrickB";
  }
  return "";
}

}  // namespace Zelvarra
