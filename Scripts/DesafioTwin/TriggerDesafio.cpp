/*
 * Spins a marker that arms the twin challenge when the local player's bike touches it. Start
 * either deactivates the node or keeps it for spinning; arming only sets a flag and shows the
 * panel, and timing begins with the next DesafioTwin::OnWheelie.
 */
#include "Scripts/DesafioTwin/TriggerDesafio.h"

#include "Scripts/DesafioTwin/DesafioTwin.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"

namespace Zelvarra {

void TriggerDesafio::OnStart() {
  DesafioTwin* twin = DesafioTwin::instance;
  if (!twin || !twin->CanStartChallenge()) {
    node()->SetActive(false);
    return;
  }
  t = node();
}

void TriggerDesafio::OnUpdate() {
  // At 40 degrees per second a full turn takes 9 s, whatever the frame rate.
  if (t) t->Rotate({0.0f, kSpinRate * time().deltaTime, 0.0f}, true);
}

void TriggerDesafio::OnTrigger(zel::Collider& other) {
  // The bike's colliders sit on its frame and wheel nodes, below the controller.
  const ZelController* bike = other.node()->GetComponentInParent<ZelController>();
  // Other riders' bikes, and colliders with no controller above them, arm nothing.
  if (bike && bike->localplayer) StartChallenge();
}

void TriggerDesafio::StartChallenge() {
  DesafioTwin* twin = DesafioTwin::instance;
  if (!twin || !twin->CanStartChallenge()) return;
  twin->startChallenge = true;
  if (twin->panelChallenge) twin->panelChallenge->SetActive(true);
}

}  // namespace Zelvarra
