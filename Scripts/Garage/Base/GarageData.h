#pragma once
// The bike list, a shared data asset. Its index is the bike index everywhere.
#include <string>
#include <vector>

#include <vector>

#include "Scripts/Garage/Base/Bike.h"
#include "platform/core/AssetStore.h"
#include "platform/core/Reflect.h"

namespace Zelvarra {

class GarageData : public zel::Asset {
 public:
  /// In showroom order.
  std::vector<Bike> bikes;

  ZEL_FIELDS(bikes)
};

}  // namespace Zelvarra
