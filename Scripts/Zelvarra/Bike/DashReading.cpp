#include "Scripts/Zelvarra/Bike/DashReading.h"

#include <cmath>

#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/UI/FallManager.h"
#include "platform/core/Node.h"
#include "platform/physics/RigidBody.h"

namespace Zelvarra {

float DashReading::Speed(const ZelController& moto) {
  if (!moto.crashed) return moto.bikeSpeed;
  // The fall screen comes up once the crash wait is over (the bike at rest, or its time out).
  const FallManager* fm = FallManager::Instance;
  if (fm && fm->fallScreenFor.get() == &moto && fm->fallUI && fm->fallUI->ActiveInHierarchy()) return 0.0f;
  const zel::RigidBody* body = moto.rb ? moto.rb : moto.node()->GetComponent<zel::RigidBody>();
  if (!body) return 0.0f;
  const zel::Vec3 v = body->velocity();
  if (!(glm::length(v) >= kRestMs)) return 0.0f;
  return glm::dot(v, body->node()->Forward()) * 3.6f;
}

bool DashReading::Readable(const ZelController& moto) { return moto.localplayer || !moto.lightPhysics(); }

float DashReading::Throttle(const ZelController& moto) { return moto.crashed ? 0.0f : moto.smtThrottle; }

}  // namespace Zelvarra
