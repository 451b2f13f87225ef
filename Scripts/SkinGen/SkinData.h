#pragma once
// One downloaded shirt or helmet: the link as the player typed it and the name of its cached file.
#include <string>

#include "platform/core/Reflect.h"

namespace Zelvarra {

struct SkinData {
  /// The address the image came from, exactly as typed.
  std::string link;
  /// 32 lower-case hex digits of the link's XXH3-128: the cached file's name.
  std::string hash;
  ZEL_FIELDS(link, hash)

  /// The hash of a link as stored: stable across runs and versions (lists and file names depend on it).
  static std::string HashOf(const std::string& link);
};

}  // namespace Zelvarra
