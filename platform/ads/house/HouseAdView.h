#pragma once
/// The full-screen view of a house advert: a countdown on unscaled time, then the reward; a
/// close control from the first moment (closing before the end earns nothing).
#include <functional>
#include <string>

#include "platform/ads/house/HouseTexts.h"
#include "platform/core/Behaviour.h"

namespace zel {

class UiText;
class UiButton;
class UiImage;

class HouseAdView : public Behaviour {
 public:
  /// Seconds left before the reward is earned.
  float remaining = 5.0f;
  UiText* countdown = nullptr;
  UiText* closeLabel = nullptr;
  UiButton* closeButton = nullptr;
  /// Shows the advert's picture; let go of it on close (the advert owns the texture).
  UiImage* picture = nullptr;
  HouseTexts texts;
  /// Called once when the countdown ends.
  std::function<void()> onEarned;
  /// Called once when the viewer closes the view (the view then destroys itself).
  std::function<void()> onClosed;

  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;
  /// The close control, as a press on it.
  void Close();
  bool earned() const { return earned_; }

 private:
  void ShowState();
  bool earned_ = false;
  bool closed_ = false;
};

}  // namespace zel
