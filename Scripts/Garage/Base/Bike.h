#pragma once
// One entry of the bike list.
#include <string>

#include "platform/core/Reflect.h"

namespace Zelvarra {

struct Bike {
  /// Display name.
  std::string nomeMoto;
  /// Path of the bike's template (the whole bike: controller, bodies, rider, extras).
  std::string prefabGame;
  /// Chosen through the advert path.
  bool mostrarAd = false;
  /// Engine and kind of bike as the showroom names them, Portuguese and English ("125 cc, urbana").
  std::string engineClassPt;
  std::string engineClassEn;

  ZEL_FIELDS(nomeMoto, prefabGame, mostrarAd, engineClassPt, engineClassEn)
};

}  // namespace Zelvarra
