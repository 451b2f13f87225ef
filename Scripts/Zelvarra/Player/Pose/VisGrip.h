#pragma once
// Marks a grip node so posing tools can show it; no fields, no actions.
#include "platform/core/Behaviour.h"

namespace Zelvarra {

class VisGrip : public zel::Behaviour {};

}  // namespace Zelvarra
