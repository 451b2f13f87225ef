#pragma once
// The gear texts of the speed displays, by the gear index of the speed event: "(N)", "(1)".."(7)".
#include <array>
#include <string>

namespace Zelvarra {

inline std::array<std::string, 8> GearLabels() {
  return {"(N)", "(1)", "(2)", "(3)", "(4)", "(5)", "(6)", "(7)"};
}

/// The label of gear g, or null (logged once per call) when the table has no such gear.
const std::string* GearLabelFor(const std::array<std::string, 8>& table, int g);

}  // namespace Zelvarra
