#pragma once
// The paint screen of the menu while the garage's showroom is not there: opening it shows the
// stored bike, still, on a stand in front of its own camera, with the painter beside it; closing
// it takes the bike away and brings the menu back.
#include <vector>

#include "Scripts/Garage/Base/GarageData.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Weak.h"

namespace Zelvarra {

class PaintStand : public zel::Behaviour {
 public:
  /// The bike list ("bikeindex" picks the entry).
  GarageData* garage = nullptr;
  /// Where the bike stands (position and rotation).
  zel::Weak<zel::Node> pivot;
  /// Shown while painting: the stand's camera and the paint screen.
  std::vector<zel::Weak<zel::Node>> show;
  /// Hidden while painting: the menu's background and panels.
  std::vector<zel::Weak<zel::Node>> hide;
  ZEL_FIELDS(garage, pivot, show, hide)

  /// The bike on the stand (null while closed).
  zel::Weak<zel::Node> bike;

  void Open();
  void Close();
  void OnDestroy() override;

  static void RegisterActions();

 private:
  void Swap(bool painting);
};

}  // namespace Zelvarra
