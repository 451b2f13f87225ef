/*
 * Loads a rewarded advert in two chained HTTP requests: the unit's manifest first, then the
 * picture that the manifest names. Each outcome, good or bad, reaches the caller as one callback
 * passed to AdServices::RunOnMainThread. Initialize has to run before a load can succeed, and
 * consent is asked again at the start of each load. What the server sends goes through the
 * manifest and picture checks before a HouseRewardedAd is built from it.
 */
#include "platform/ads/house/HouseAdNetwork.h"

#include <stb/stb_image.h>

#include <nlohmann/json.hpp>

#include "platform/ads/AdServices.h"
#include "platform/ads/house/AdServer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/http/Http.h"

namespace zel {

namespace {

// Limits in bytes, not letters: an accented letter takes two bytes in UTF-8, so a Portuguese title
// reaches 120 sooner than its letter count suggests.
constexpr size_t kMaxTitle = 120, kMaxText = 600;

// A missing, non-string, empty or over-long value comes back as nullopt, with no way to tell which
// it was; a text of exactly max bytes passes.
std::optional<std::string> TextField(const nlohmann::json& doc, const char* key, size_t max) {
  auto it = doc.find(key);
  if (it == doc.end() || !it->is_string()) return std::nullopt;
  std::string s = it->get<std::string>();
  if (s.empty() || s.size() > max) return std::nullopt;
  return s;
}

}  // namespace

Result<HouseAdManifest> ParseHouseAdManifest(const std::string& json, bool portuguese) {
  // The false turns parse exceptions off, so broken JSON comes back as a discarded value for the
  // next line to catch.
  const auto doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return Error{"the manifest is not a JSON object"};
  HouseAdManifest m;
  auto title = TextField(doc, "title", kMaxTitle), text = TextField(doc, "text", kMaxText);
  auto image = TextField(doc, "image", 64);
  if (!title || !text || !image) return Error{"the manifest needs \"title\", \"text\" and \"image\" texts of sensible length"};
  // LoadRewardedAd puts this name into the picture's URL, so it must not carry slashes or other
  // path parts.
  if (!IsAdName(*image)) return Error{"the manifest's picture name is not a plain name: " + *image};
  m.title = *title;
  m.text = *text;
  m.image = *image;
  // Each translation falls back on its own: a manifest with a valid title_pt but no text_pt gives
  // a Portuguese title over the default text.
  if (portuguese) {
    if (auto t = TextField(doc, "title_pt", kMaxTitle)) m.title = *t;
    if (auto t = TextField(doc, "text_pt", kMaxText)) m.text = *t;
  }
  return m;
}

Result<std::unique_ptr<Texture>> DecodeHouseAdPicture(const std::vector<uint8_t>& bytes, int maxSide) {
  // The PNG signature is tested first because stb_image would accept other picture formats too.
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 8 || !std::equal(kPng, kPng + 8, bytes.begin())) return Error{"the picture is not a PNG"};
  int w = 0, h = 0, n = 0;
  // Reads the header without decoding, so an oversized picture is refused before memory is taken
  // for its pixels.
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n))
    return Error{"the picture cannot be read"};
  if (w <= 0 || h <= 0 || w > maxSide || h > maxSide)
    return Error{"the picture is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, over " + std::to_string(maxSide)};
  return Texture::Decode(bytes);
}

HouseAdNetwork::HouseAdNetwork(Engine& engine, AdServices& services) : engine_(engine), services_(services) {}

void HouseAdNetwork::Initialize(InitCallback done) {
  initialized_ = true;
  services_.RunOnMainThread([done = std::move(done)] {
    if (done) done(InitializationStatus{"house", true});
  });
}

bool HouseAdNetwork::IsTestDevice() const {
  const std::string model = engine_.GetSystem<Device>().DeviceModel();
  // Ids are compared with the device model, so one id covers each device of that model.
  for (const auto& id : config_.testDeviceIds)
    if (!id.empty() && id == model) return true;
  return false;
}

namespace {

// A free function, so the HTTP callbacks below can answer without keeping a pointer to the network
// object.
void Post(AdServices& services, AdNetwork::LoadCallback done, std::shared_ptr<RewardedAd> ad, std::optional<AdError> e) {
  services.RunOnMainThread([done = std::move(done), ad = std::move(ad), e = std::move(e)] {
    if (done) done(ad, e);
  });
}

}  // namespace

void HouseAdNetwork::Answer(LoadCallback done, std::shared_ptr<RewardedAd> ad, std::optional<AdError> e) {
  Post(services_, std::move(done), std::move(ad), std::move(e));
}

void HouseAdNetwork::LoadRewardedAd(const std::string& unitId, const AdRequest&, LoadCallback done) {
  // Declined adverts mean no advert at all, even when the network had started earlier in the run.
  if (!initialized_ || !services_.consent().CanRequestAds()) return Answer(std::move(done), nullptr, AdError{AdErrorCode::kNoFill, "adverts are off"});
  if (!IsAdName(unitId)) return Answer(std::move(done), nullptr, AdError{AdErrorCode::kInvalidRequest, "bad unit id"});
  // Copied, because the callbacks run later and must see the same limits and times as the request
  // that started them.
  const HouseAdSettings s = services_.house;
  std::string root = s.servingRoot;
  if (root.empty()) return Answer(std::move(done), nullptr, AdError{AdErrorCode::kInvalidRequest, "no ad server"});
  if (root.back() != '/') root += '/';
  const bool test = unitId == s.testUnitId || IsTestDevice();
  const bool pt = engine_.GetSystem<Device>().SystemLanguageIsPortuguese();
  HttpRequest req;
  req.url = root + "rewarded/" + unitId + ".json";
  req.timeoutSeconds = s.requestTimeoutSeconds;
  req.maxBodyBytes = s.maxManifestBytes;
  req.maxRedirects = 0;
  // The callbacks hold these as plain pointers, so the engine and the services must outlive a
  // request in flight.
  Engine* engine = &engine_;
  AdServices* services = &services_;
  engine_.GetSystem<Http>().Send(req, [engine, services, s, root, test, pt, done](const HttpResult& r) {
    // Tested ahead of the general failure check, so that a unit without an advert reports no fill
    // and not an internal error.
    if (r.status == 404) return Post(*services, done, nullptr, AdError{AdErrorCode::kNoFill, "no advert for this unit"});
    if (r.outcome == HttpOutcome::ConnectionError)
      return Post(*services, done, nullptr, AdError{AdErrorCode::kNetwork, r.error});
    if (!r.ok()) return Post(*services, done, nullptr, AdError{AdErrorCode::kInternal, r.error});
    auto manifest = ParseHouseAdManifest(std::string(r.body.begin(), r.body.end()), pt);
    if (!manifest) return Post(*services, done, nullptr, AdError{AdErrorCode::kInternal, manifest.error()});
    HttpRequest img;
    img.url = root + "images/" + manifest.value().image + ".png";
    img.timeoutSeconds = s.requestTimeoutSeconds;
    img.maxBodyBytes = s.maxImageBytes;
    img.maxRedirects = 0;
    // The manifest goes into the closure by value, since the local one is gone when the picture
    // arrives.
    engine->GetSystem<Http>().Send(img, [engine, services, s, test, m = manifest.value(), done](const HttpResult& ri) {
      if (ri.outcome == HttpOutcome::ConnectionError)
        return Post(*services, done, nullptr, AdError{AdErrorCode::kNetwork, ri.error});
      if (!ri.ok()) return Post(*services, done, nullptr, AdError{AdErrorCode::kInternal, ri.error});
      auto pic = DecodeHouseAdPicture(ri.body, s.maxImageSide);
      if (!pic) return Post(*services, done, nullptr, AdError{AdErrorCode::kInternal, pic.error()});
      // The advert must live in a shared_ptr: its Show calls weak_from_this.
      auto ad = std::make_shared<HouseRewardedAd>(*engine, s, m, std::move(pic.value()), test);
      Post(*services, done, std::move(ad), std::nullopt);
    });
  });
}

}  // namespace zel
