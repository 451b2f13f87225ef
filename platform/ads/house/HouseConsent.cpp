/*
 * Keeps the player's answer about adverts as one integer in the settings store and runs the form
 * that sets it. CanRequestAds reads the store on each call, so a changed answer counts from the
 * next question. ShowForm opens the form and its buttons lead to Answer, while form_ marks it as
 * open so that a second one is refused. Callers get their result through RunOnMainThread, with
 * nullopt meaning success.
 */
#include "platform/ads/house/HouseConsent.h"

#include "platform/ads/AdServices.h"
#include "platform/ads/house/HouseTexts.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/SceneManager.h"
#include "platform/device/Settings.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiText.h"

namespace zel {

HouseConsent::HouseConsent(Engine& engine, AdServices& services) : engine_(engine), services_(services) {}

void HouseConsent::Update(const ConsentRequestParameters&, Callback done) {
  // The answer is on this device: nothing to fetch, nothing that can fail.
  services_.RunOnMainThread([done = std::move(done)] {
    if (done) done(std::nullopt);
  });
}

bool HouseConsent::CanRequestAds() const {
  // With no answer stored the default 0 reads the same as a refusal.
  return engine_.GetSystem<Settings>().store().GetInt(kKey, 0) == 1;
}

void HouseConsent::LoadAndShowConsentFormIfRequired(Callback done) {
  // Asks whether a key exists, not what it holds: a stored 0 is an answer too, and a player who
  // declined is not asked again at start-up.
  if (engine_.GetSystem<Settings>().store().HasKey(kKey)) {
    services_.RunOnMainThread([done = std::move(done)] {
      if (done) done(std::nullopt);
    });
    return;
  }
  ShowForm(std::move(done));
}

void HouseConsent::ShowPrivacyOptionsForm(Callback done) { ShowForm(std::move(done)); }

void HouseConsent::ShowForm(Callback done) {
  auto fail = [this](Callback d, std::string msg) {
    services_.RunOnMainThread([d = std::move(d), msg] {
      if (d) d(FormError{1, msg});
    });
  };
  if (form_) return fail(std::move(done), "the consent form is open already");
  const HouseAdSettings& s = services_.house;
  auto made = engine_.Instantiate(s.consentTemplate);
  if (!made) return fail(std::move(done), made.error());
  Node* root = made.value();
  engine_.scenes().KeepAlive(root);
  form_ = root;
  HouseTexts texts = HouseTexts::Load(engine_, s.textsPath);
  auto setText = [root](const char* path, const std::string& t) {
    if (Node* n = root->Find(path))
      if (auto* label = n->GetComponent<UiText>()) label->SetText(t);
  };
  setText("Panel/Title", texts.Get("consentTitle"));
  setText("Panel/Text", texts.Get("consentText"));
  setText("Panel/Allow/Label", texts.Get("allow"));
  setText("Panel/Decline/Label", texts.Get("decline"));
  for (auto [path, allow] : {std::pair{"Panel/Allow", true}, std::pair{"Panel/Decline", false}}) {
    Node* n = root->Find(path);
    auto* b = n ? n->GetComponent<UiButton>() : nullptr;
    if (!b) {
      Log::Error(std::string("Formulário de consentimento sem o botão ") + path);
      continue;
    }
    // Each button keeps its own copy of done, as either may be the one pressed.
    b->onClick.Add([this, allow, done] { Answer(allow, done); });
  }
}

void HouseConsent::Answer(bool allow, Callback done) {
  Node* root = form_.get();
  // The first press clears form_, so another press before the node is destroyed stops here and
  // neither stores an answer nor calls done again.
  if (!root) return;
  form_ = nullptr;
  auto& store = engine_.GetSystem<Settings>().store();
  store.SetInt(kKey, allow ? 1 : 0);
  auto flushed = store.Flush();
  // The button that called is still raising its click: off the screen now, destroyed next frame.
  root->SetActive(false);
  // The node may be gone before the task runs, so the task looks it up again through a weak
  // handle.
  Weak<Node> self = root;
  Engine* e = &engine_;
  services_.RunOnMainThread([e, self, done, flushed] {
    if (Node* n = self.get()) e->Destroy(n);
    if (!done) return;
    if (!flushed) done(FormError{2, "the answer was not saved: " + flushed.error()});
    else done(std::nullopt);
  });
}

}  // namespace zel
