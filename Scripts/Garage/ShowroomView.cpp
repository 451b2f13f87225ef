/*
 * Each late update sizes a render texture to the picture element's rectangle on screen, points the
 * stage camera and the picture at it, and switches the camera off while the picture is hidden.
 */
#include "Scripts/Garage/ShowroomView.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiRect.h"

namespace Zelvarra {

void ShowroomView::OnLateUpdate() {
  if (!stageCamera || !picture) return;
  const bool shown = !engine().headless() && picture->node()->ActiveInHierarchy();
  const zel::UiRect* rect = picture->node()->GetComponent<zel::UiRect>();
  int w = 0, h = 0;
  if (shown && rect) {
    const zel::Rect2D r = rect->ScreenRect();
    w = static_cast<int>(std::lround(r.w));
    h = static_cast<int>(std::lround(r.h));
  }
  // A hidden picture or one without a rectangle leaves both sizes at 0 and ends here too; the
  // texture is kept for the next showing.
  if (w < 1 || h < 1 || w > 8192 || h > 8192) {
    stageCamera->SetEnabled(false);
    return;
  }
  if (!target_ || target_->width() != w || target_->height() != h) {
    Release();
    target_ = engine().GetSystem<zel::RenderSystem>().GetTemporary(w, h, 24);
  }
  stageCamera->targetTexture = target_;
  picture->texture = target_;
  stageCamera->SetEnabled(true);
}

void ShowroomView::Release() {
  if (!target_) return;
  // Both users let go before the texture is returned.
  if (stageCamera) stageCamera->targetTexture = nullptr;
  if (picture) picture->texture = nullptr;
  engine().GetSystem<zel::RenderSystem>().ReleaseTemporary(target_);
  target_ = nullptr;
}

void ShowroomView::OnDestroy() { Release(); }

}  // namespace Zelvarra
