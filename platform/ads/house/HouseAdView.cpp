#include "platform/ads/house/HouseAdView.h"

#include <cmath>

#include "platform/ads/AdServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Weak.h"
#include "platform/ui/UiImage.h"
#include "platform/core/Node.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiText.h"

namespace zel {

void HouseAdView::OnStart() {
  if (closeButton) closeButton->onClick.Add([this] { Close(); }, this);
  ShowState();
}

void HouseAdView::OnDestroy() {
  if (closeButton) closeButton->onClick.RemoveOwner(this);
}

void HouseAdView::OnUpdate() {
  if (earned_ || closed_) return;
  // Unscaled: a paused game must not stop the countdown of an advert shown over it.
  remaining -= time().unscaledDeltaTime;
  if (remaining <= 0.0f) {
    remaining = 0.0f;
    earned_ = true;
    ShowState();
    if (onEarned) onEarned();
    return;
  }
  ShowState();
}

void HouseAdView::ShowState() {
  if (countdown)
    countdown->SetText(earned_ ? texts.Get("rewardEarned")
                               : texts.Get("rewardIn", std::to_string(static_cast<int>(std::ceil(remaining)))));
  if (closeLabel) closeLabel->SetText(texts.Get(earned_ ? "close" : "skip"));
}

void HouseAdView::Close() {
  if (closed_) return;
  closed_ = true;
  auto done = std::move(onClosed);
  onClosed = nullptr;
  onEarned = nullptr;
  if (picture) picture->texture = nullptr;
  // Gone from the screen now, destroyed in the next frame: the close button is still raising its click.
  node()->SetActive(false);
  Engine& e = engine();
  Weak<Node> self = node();
  e.GetSystem<AdServices>().RunOnMainThread([&e, self] {
    if (Node* n = self.get()) e.Destroy(n);
  });
  if (done) done();
}

}  // namespace zel
