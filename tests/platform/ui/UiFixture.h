#pragma once
// A headless engine with a 1920 x 1080 screen (canvas scale 1) and helpers that build small
// interface trees in code.
#include <string>
#include <vector>

#include "platform/core/TypeRegistry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {

/// A hold button as the ride's controls use it: pressed from down to up.
class HoldButton : public zel::Behaviour, public zel::PointerDownHandler, public zel::PointerUpHandler {
 public:
  bool pressed = false;
  int downs = 0, ups = 0;
  void OnPointerDown(const zel::PointerEvent&) override { pressed = true; ++downs; }
  void OnPointerUp(const zel::PointerEvent&) override { pressed = false; ++ups; }
};

/// A look area: remembers each drag step.
class LookArea : public zel::Behaviour,
                 public zel::PointerDownHandler,
                 public zel::DragHandler,
                 public zel::PointerUpHandler {
 public:
  zel::Vec2 lastPos{0.0f};
  float camerax = 0.0f;
  std::vector<zel::Vec2> steps;
  int downs = 0;
  void OnPointerDown(const zel::PointerEvent& e) override { lastPos = e.position; ++downs; }
  void OnDrag(const zel::PointerEvent& e) override {
    camerax = e.position.x - lastPos.x;
    lastPos = e.position;
    steps.push_back(e.delta);
  }
  void OnPointerUp(const zel::PointerEvent&) override { camerax = 0.0f; }
};

class UiTest : public EngineTest {
 protected:
  UiTest() : ui(engine.GetSystem<zel::UiSystem>()) {
    zel::RegisterUiTypes();
    ui.SetScreen({1920, 1080}, 160);
  }

  zel::Node* MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
    zel::Node* n = engine.CreateNode(name);
    auto* c = n->AddComponent<zel::Canvas>();
    c->referenceResolution = {1920, 1080};
    c->sortOrder = sortOrder;
    return n;
  }
  /// A fixed-size element centred at `centre` (canvas units from the parent's lower-left corner).
  zel::Node* MakeBox(zel::Node* parent, const std::string& name, zel::Vec2 centre, zel::Vec2 size,
                     bool image = true) {
    zel::Node* n = parent->CreateChild(name);
    auto* r = n->AddComponent<zel::UiRect>();
    r->anchorMin = r->anchorMax = {0, 0};
    r->anchoredPosition = centre;
    r->sizeDelta = size;
    if (image) n->AddComponent<zel::UiImage>();
    return n;
  }
  /// An element filling its parent.
  zel::Node* MakeFill(zel::Node* parent, const std::string& name, bool image = true) {
    zel::Node* n = parent->CreateChild(name);
    n->AddComponent<zel::UiRect>()->SetAnchors({0, 0}, {1, 1});
    if (image) n->AddComponent<zel::UiImage>();
    return n;
  }
  void Down(int id, zel::Vec2 p) { ui.InjectPointer(id, zel::PointerPhase::Down, p); }
  void Move(int id, zel::Vec2 p) { ui.InjectPointer(id, zel::PointerPhase::Move, p); }
  void Up(int id, zel::Vec2 p) { ui.InjectPointer(id, zel::PointerPhase::Up, p); }
  void Tap(int id, zel::Vec2 p) {
    Down(id, p);
    Up(id, p);
  }

  zel::UiSystem& ui;
};

}  // namespace zeltest
