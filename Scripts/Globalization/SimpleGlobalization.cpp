/*
 * Picks one language at start and writes its texts into the labels; entries without a label are
 * skipped, and debugEN settles the choice before the device is asked.
 */
#include "Scripts/Globalization/SimpleGlobalization.h"

#include "platform/core/Engine.h"
#include "platform/device/Device.h"

namespace Zelvarra {

void SimpleGlobalization::OnStart() {
  Apply(!debugEN && engine().GetSystem<zel::Device>().SystemLanguageIsPortuguese());
}

void SimpleGlobalization::Apply(bool portuguese) {
  for (const LangData& t : texts) {
    if (!t.label) continue;
    if (portuguese) t.label->text = t.ptbr;
    else if (!t.enus.empty()) t.label->text = t.enus;
  }
}

}  // namespace Zelvarra
