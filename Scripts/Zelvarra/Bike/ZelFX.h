#pragma once
// The bike's effects. Only the tail-scrape switch the controller calls is here; the particles
// and the scrape sound come with the effects feature.
#include "platform/core/Behaviour.h"

namespace Zelvarra {

class ZelFX : public zel::Behaviour {
 public:
  /// True starts the tail-scrape effect if it is not running, false stops it.
  void FXRabeta(bool playfx) { scraping = playfx; }
  /// The scrape effect is on.
  bool scraping = false;
};

}  // namespace Zelvarra
