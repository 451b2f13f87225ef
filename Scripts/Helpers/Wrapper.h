#pragma once
// Lets the record JSON handle a top-level array: {"Items": [...]}.
#include <vector>

#include "platform/core/Reflect.h"

namespace Zelvarra {

template <class T>
struct Wrapper {
  std::vector<T> Items;
  ZEL_FIELDS(Items)
};

}  // namespace Zelvarra
