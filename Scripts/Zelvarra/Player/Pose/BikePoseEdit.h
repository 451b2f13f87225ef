#pragma once
// Marks the bike of a posing stand; no fields, no actions.
#include "platform/core/Behaviour.h"

namespace Zelvarra {

class BikePoseEdit : public zel::Behaviour {};

}  // namespace Zelvarra
