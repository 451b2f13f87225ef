#pragma once
// Fills a screen's texts in Brazilian Portuguese or English before its first frame:
// Portuguese when the system language is Portuguese, English otherwise (or when debugEN).
// An English entry left empty keeps the text written in the scene; a Portuguese one empties it.
#include <vector>

#include "Scripts/Globalization/LangData.h"
#include "platform/core/Behaviour.h"

namespace Zelvarra {

class SimpleGlobalization : public zel::Behaviour {
 public:
  std::vector<LangData> texts;
  /// Scene setting: English whatever the system language.
  bool debugEN = false;
  ZEL_FIELDS(texts, debugEN)

  void OnStart() override;
  /// Writes the texts of one language.
  void Apply(bool portuguese);
};

}  // namespace Zelvarra
