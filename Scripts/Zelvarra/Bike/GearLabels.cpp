#include "Scripts/Zelvarra/Bike/GearLabels.h"

#include "platform/core/Log.h"

namespace Zelvarra {

const std::string* GearLabelFor(const std::array<std::string, 8>& table, int g) {
  // A bike with more gears than the table would read past its end.
  if (g < 0 || g >= static_cast<int>(table.size())) {
    zel::Log::Warning("Marcha fora da tabela de rótulos: " + std::to_string(g));
    return nullptr;
  }
  return &table[static_cast<size_t>(g)];
}

}  // namespace Zelvarra
