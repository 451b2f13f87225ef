/*
 * Records what the game asks for and answers from the test's script, posting each completion to
 * the AdServices queue so that it never runs inside the call.
 */
#include "platform/ads/FakeAdNetwork.h"

#include "platform/ads/AdServices.h"

namespace zel {

void FakeAdNetwork::Initialize(InitCallback done) {
  ++initializeCalls;
  // The status is copied now, so changing initStatus afterwards does not alter an answer already
  // queued.
  services_.RunOnMainThread([status = initStatus, done = std::move(done)] {
    if (done) done(status);
  });
}

void FakeAdNetwork::LoadRewardedAd(const std::string& unitId, const AdRequest&, LoadCallback done) {
  loadedUnits.push_back(unitId);
  Load load;
  // The script is consumed at request time; an empty one leaves the default Load, a ready advert.
  if (!script.empty()) {
    load = script.front();
    script.pop_front();
  }
  std::shared_ptr<FakeRewardedAd> ad;
  if (load.kind == Load::Kind::Advert) {
    ad = std::make_shared<FakeRewardedAd>();
    ad->ready = load.ready;
    adverts.push_back(ad);
  }
  services_.RunOnMainThread([load, ad, done = std::move(done)] {
    if (!done) return;
    if (load.kind == Load::Kind::Advert) done(ad, std::nullopt);
    else if (load.kind == Load::Kind::Error) done(nullptr, AdError{load.errorCode, "scripted error"});
    else done(nullptr, std::nullopt);
  });
}

}  // namespace zel
