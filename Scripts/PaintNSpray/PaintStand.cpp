/*
 * Puts a still copy of the stored bike in front of the paint camera and takes it away again. Open
 * swaps the two node lists, spawns the garage entry picked by the stored index and switches off
 * what would make it move; Close destroys the bike and swaps the lists back. The `bike` handle is
 * the state they share: while it is set, Open does nothing.
 */
#include "Scripts/PaintNSpray/PaintStand.h"

#include <string>

#include "Scripts/SaveGame/SettingKeys.h"
#include "Scripts/Zelvarra/Bike/ZelBikeSound.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/device/Settings.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/UiActions.h"

namespace Zelvarra {

void PaintStand::Swap(bool painting) {
  for (auto& n : hide)
    if (zel::Node* node = n.get()) node->SetActive(!painting);
  for (auto& n : show)
    if (zel::Node* node = n.get()) node->SetActive(painting);
}

void PaintStand::Open() {
  // These returns come before Swap, so without a garage or a bike in it the menu stays as it was.
  if (bike || !garage || garage->bikes.empty()) return;
  // The paint screen first: its painter must exist when the bike starts and registers.
  Swap(true);
  int index = engine().GetSystem<zel::Settings>().store().GetInt(SettingKeys::kBikeIndex, 0);
  // The stored index may not fit the present list: with 3 bikes, both -1 and 3 fall back to 0,
  // which exists because an empty list was ruled out above.
  if (index < 0 || static_cast<size_t>(index) >= garage->bikes.size()) {
    zel::Log::Warning("Moto " + std::to_string(index) + " fora da lista de motos");
    index = 0;
  }
  zel::Node* at = pivot.get();
  auto made = engine().Instantiate(garage->bikes[static_cast<size_t>(index)].prefabGame, nullptr,
                                   at ? at->Position() : zel::Vec3(0), at ? at->Rotation() : zel::Quat(1, 0, 0, 0));
  // A failed spawn leaves the paint screen up with `bike` still null; Close then only swaps the
  // menu back.
  if (!made) {
    zel::Log::Error("Moto " + std::to_string(index) + " não criada: " + made.error());
    return;
  }
  zel::Node* b = made.value();
  // A still model: no riding, no engine, no physics, no rider.
  if (auto* c = b->GetComponent<ZelController>()) c->SetEnabled(false);
  if (auto* s = b->GetComponent<ZelBikeSound>()) s->SetEnabled(false);
  // Gravity and collisions do not move a kinematic body, so the model keeps the pivot's pose.
  for (auto* rb : b->GetComponentsInChildren<zel::RigidBody>(true)) rb->SetKinematic(true);
  if (zel::Node* rider = b->Find("PlayerZel"))
    rider->SetActive(false);
  else
    zel::Log::Info("Boneco não encontrado");
  if (zel::Node* extras = b->Find("Extras")) extras->SetActive(false);
  bike = b;
}

void PaintStand::Close() {
  if (zel::Node* b = bike.get()) engine().Destroy(b);
  bike = nullptr;
  Swap(false);
}

void PaintStand::OnDestroy() {
  // The nodes are not swapped here, only the bike is removed; the check keeps one that is already
  // being torn down from being destroyed twice.
  if (zel::Node* b = bike.get(); b && !b->IsDestroying()) engine().Destroy(b);
}

void PaintStand::RegisterActions() {
  using zel::UiCallArgs;
  zel::UiActions::Register<PaintStand>("PaintStand", "Open", [](PaintStand& p, const UiCallArgs&) { p.Open(); });
  zel::UiActions::Register<PaintStand>("PaintStand", "Close", [](PaintStand& p, const UiCallArgs&) { p.Close(); });
}

}  // namespace Zelvarra
