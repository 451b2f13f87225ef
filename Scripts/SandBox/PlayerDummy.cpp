/*
 * Logs each requested pose number and leaves the animator untouched.
 */
#include "Scripts/SandBox/PlayerDummy.h"

#include <sstream>

#include "platform/core/Log.h"

namespace Zelvarra {

void PlayerDummy::SetPose(float t) {
  std::ostringstream s;
  s << "Change Pose" << t;
  zel::Log::Info(s.str());
}

}  // namespace Zelvarra
