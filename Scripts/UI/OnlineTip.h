#pragma once
// A tip banner whose text and width come from a JSON document on a web server. The address is
// a setting (the stored "tipurl", else the scene's `url`); with none, nothing is requested.
// The request never holds the frame: the engine's HTTP client polls it.
#include <memory>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Routine.h"
#include "platform/ui/UiText.h"

namespace Zelvarra {

class OnlineTip : public zel::Behaviour {
 public:
  std::string url;
  /// The banner panel, hidden in the scene.
  zel::Node* tipUI = nullptr;
  zel::UiText* label = nullptr;
  ZEL_FIELDS(url, tipUI, label)

  /// Height of the banner, canvas units.
  static constexpr float kBannerHeight = 100.0f;

  void OnStart() override;
  /// The request ended (or none was made).
  bool done = false;

 private:
  zel::Routine GetTip();
};

}  // namespace Zelvarra
