#include "Scripts/UI/OnlineTip.h"

#include "Scripts/SaveGame/SettingKeys.h"
#include "Scripts/UI/TipData.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/device/Settings.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/UiRect.h"

namespace Zelvarra {

void OnlineTip::OnStart() {
  const std::string stored = engine().GetSystem<zel::Settings>().store().GetString(SettingKeys::kTipUrl, "");
  if (!stored.empty()) url = stored;
  if (url.empty()) {
    done = true;
    return;
  }
  StartRoutine(GetTip());
}

zel::Routine OnlineTip::GetTip() {
  zel::HttpOptions limits;
  limits.maxBytes = 64 * 1024;
  request_ = engine().GetSystem<zel::HttpClient>().Get(url, limits);
  auto req = request_;
  while (!req->isDone) co_await zel::NextFrame();
  if (!req->ok()) {
    zel::Log::Warning("Erro ao baixar");
    zel::Log::Info("dica: " + req->error);
  } else if (auto tip = TipData::Parse(req->body); !tip) {
    zel::Log::Warning("Dica inválida: " + url);
  } else if (tip->width != 0 && tipUI) {
    if (auto* rect = tipUI->GetComponent<zel::UiRect>())
      rect->sizeDelta = zel::Vec2(static_cast<float>(tip->width), kBannerHeight);
    tipUI->SetActive(true);
    if (label) label->text = tip->message;
  }
  request_.reset();
  done = true;
}

}  // namespace Zelvarra
