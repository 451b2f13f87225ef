/*
 * Shows a loaded advert in a view made from a template, and takes that view down again. Show fills
 * the template's nodes by path, adds a HouseAdView and connects its two callbacks, through which
 * the view reports the reward and the close. The advert owns the texture and the view only borrows
 * it, so the view must let go before the advert dies.
 */
#include "platform/ads/house/HouseRewardedAd.h"

#include "platform/ads/house/HouseAdView.h"
#include "platform/ads/house/HouseTexts.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace zel {

HouseRewardedAd::HouseRewardedAd(Engine& engine, const HouseAdSettings& settings, HouseAdManifest manifest,
                                 std::unique_ptr<Texture> picture, bool test)
    : engine_(engine), settings_(settings), manifest_(std::move(manifest)), picture_(std::move(picture)), test_(test) {}

HouseRewardedAd::~HouseRewardedAd() { RemoveView(); }

void HouseRewardedAd::RemoveView() {
  HouseAdView* v = view_.get();
  if (!v) return;
  // Cleared first, so that taking the view down from here reports neither a reward nor a close.
  v->onEarned = nullptr;
  v->onClosed = nullptr;
  if (v->picture) v->picture->texture = nullptr;
  engine_.Destroy(v->node());
  view_ = nullptr;
}

void HouseRewardedAd::Destroy() {
  destroyed_ = true;
  RemoveView();
}

void HouseRewardedAd::Show(std::function<void(const AdReward&)> onReward) {
  if (!CanShowAd()) {
    onAdFullScreenContentFailed.Invoke(AdError{AdErrorCode::kInternal, "the advert was shown already"});
    return;
  }
  auto made = engine_.Instantiate(settings_.advertTemplate);
  if (!made) {
    Log::Error("Anúncio não pôde abrir: " + made.error());
    onAdFullScreenContentFailed.Invoke(AdError{AdErrorCode::kInternal, made.error()});
    return;
  }
  // Set only once the template has opened: after a failed Instantiate the advert can still be
  // shown.
  shown_ = true;
  Node* root = made.value();
  // Over the game and past any scene change, like a system view over the app.
  engine_.scenes().KeepAlive(root);
  HouseTexts texts = HouseTexts::Load(engine_, settings_.textsPath);
  auto text = [root](const char* path) -> UiText* {
    Node* n = root->Find(path);
    return n ? n->GetComponent<UiText>() : nullptr;
  };
  if (UiText* t = text("Panel/Title")) t->SetText(manifest_.title);
  if (UiText* t = text("Panel/Text")) t->SetText(manifest_.text);
  if (Node* badge = root->Find("Panel/Badge")) {
    badge->SetActive(test_);
    if (UiText* t = badge->GetComponent<UiText>()) t->SetText(texts.Get("testBadge"));
  }
  // The fields below must be filled before the view's OnStart, which connects the close button and
  // writes the first texts.
  auto* view = root->AddComponent<HouseAdView>();
  if (Node* pic = root->Find("Panel/Picture"))
    if ((view->picture = pic->GetComponent<UiImage>())) view->picture->texture = picture_.get();
  view->remaining = test_ ? settings_.testSeconds : settings_.productionSeconds;
  view->texts = std::move(texts);
  view->countdown = text("Panel/Countdown");
  view->closeLabel = text("Panel/Close/Label");
  if (Node* c = root->Find("Panel/Close")) view->closeButton = c->GetComponent<UiButton>();
  // A weak pointer, so an open view does not keep the advert alive. Once the last owner lets go,
  // the destructor removes the view, and a late callback finds nothing to lock and does nothing.
  std::weak_ptr<HouseRewardedAd> self = weak_from_this();
  view->onEarned = [self, onReward = std::move(onReward)] {
    if (auto ad = self.lock(); ad && onReward) onReward(AdReward{});
  };
  view->onClosed = [self] {
    auto ad = self.lock();
    if (!ad) return;
    // Forgotten before the event goes out, so a handler that destroys the advert does not destroy
    // a view that is already removing itself.
    ad->view_ = nullptr;
    ad->onAdFullScreenContentClosed.Invoke();
  };
  view_ = view;
}

}  // namespace zel
