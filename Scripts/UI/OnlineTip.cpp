/*
 * Downloads one JSON tip at start and shows it in a banner. OnStart settles the address and starts
 * a routine, which checks a shared result once a frame, then parses the body and fills the panel.
 */
#include "Scripts/UI/OnlineTip.h"

#include <optional>

#include "Scripts/SaveGame/SettingKeys.h"
#include "Scripts/UI/TipData.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/device/Settings.h"
#include "platform/http/Http.h"
#include "platform/ui/UiRect.h"

namespace Zelvarra {

void OnlineTip::OnStart() {
  const std::string stored = engine().GetSystem<zel::Settings>().store().GetString(SettingKeys::kTipUrl, "");
  // A stored address wins over the scene's; an empty one leaves the scene's in place.
  if (!stored.empty()) url = stored;
  if (url.empty()) {
    done = true;
    return;
  }
  StartRoutine(GetTip());
}

zel::Routine OnlineTip::GetTip() {
  zel::HttpRequest request;
  request.url = url;
  request.maxBodyBytes = 64 * 1024;
  // The answer lands in a record the routine shares with the callback, so neither outlives it.
  auto answer = std::make_shared<std::optional<zel::HttpResult>>();
  engine().GetSystem<zel::Http>().Send(request, [answer](const zel::HttpResult& r) { *answer = r; });
  while (!*answer) co_await zel::NextFrame();
  // The reference stays valid to the end because the routine's own `answer` keeps the record
  // alive.
  const zel::HttpResult& r = **answer;
  if (!r.ok()) {
    zel::Log::Warning("Erro ao baixar");
    zel::Log::Info("dica: " + r.error);
  } else if (auto tip = TipData::Parse(std::string(r.body.begin(), r.body.end())); !tip) {
    zel::Log::Warning("Dica inválida: " + url);
  } else if (tip->width != 0 && tipUI) {
    if (auto* rect = tipUI->GetComponent<zel::UiRect>())
      rect->sizeDelta = zel::Vec2(static_cast<float>(tip->width), kBannerHeight);
    tipUI->SetActive(true);
    if (label) label->text = tip->message;
  }
  // Reached after a failed request, an invalid document or a width of 0 too.
  done = true;
}

}  // namespace Zelvarra
