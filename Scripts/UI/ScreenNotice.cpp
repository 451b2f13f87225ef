/*
 * Builds a notice from nodes in code: a canvas root, a dark panel and a centred label. The
 * component sits on the root and destroys that node once its time is up.
 */
#include "Scripts/UI/ScreenNotice.h"

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace Zelvarra {

ScreenNotice* ScreenNotice::Show(zel::Engine& engine, const std::string& text) {
  zel::Node* root = engine.CreateNode("ScreenNotice");
  // Needed for the notice to outlast the scene it was raised in.
  engine.scenes().KeepAlive(root);
  root->AddComponent<zel::UiRect>();
  root->AddComponent<zel::Canvas>()->sortOrder = 1000;
  zel::Node* panel = engine.CreateNode("Panel", root);
  auto* rect = panel->AddComponent<zel::UiRect>();
  // Anchors are fractions of the parent: 40% of its width and 10% of its height, centred.
  rect->SetAnchors({0.3f, 0.45f}, {0.7f, 0.55f});
  rect->SetOffsets({0, 0}, {0, 0});
  panel->AddComponent<zel::UiImage>()->color = zel::Color(0.0f, 0.0f, 0.0f, 0.75f);
  zel::Node* label = engine.CreateNode("Text", panel);
  auto* lr = label->AddComponent<zel::UiRect>();
  lr->SetAnchors({0, 0}, {1, 1});
  lr->SetOffsets({10, 5}, {-10, -5});
  auto* t = label->AddComponent<zel::UiText>();
  t->text = text;
  t->fontSize = 36.0f;
  t->alignment = zel::TextAnchor::MiddleCenter;
  t->color = zel::Color(1, 1, 1, 1);
  auto* notice = root->AddComponent<ScreenNotice>();
  notice->text = text;
  return notice;
}

void ScreenNotice::OnUpdate() {
  // Unscaled time, so a slowed or stopped game clock does not hold the notice up.
  shownFor_ += time().unscaledDeltaTime;
  if (shownFor_ >= seconds && !node()->IsDestroying()) engine().Destroy(node());
}

}  // namespace Zelvarra
