// Cost of the interface per frame on a ride screen: routing pointer events and building the
// draw list of a canvas with the ride's controls, a HUD and a hidden pause panel.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiTypes.h"

using namespace zel;

namespace {

class Hold : public Behaviour, public PointerDownHandler, public PointerUpHandler {
 public:
  bool pressed = false;
  void OnPointerDown(const PointerEvent&) override { pressed = true; }
  void OnPointerUp(const PointerEvent&) override { pressed = false; }
};

// Both anchors sit on the parent's (0, 0) corner, so centre is measured from there and sizeDelta
// is the whole size, whatever the parent's size.
Node* Box(Node* parent, const char* name, Vec2 centre, Vec2 size) {
  Node* n = parent->CreateChild(name);
  auto* r = n->AddComponent<UiRect>();
  r->anchorMin = r->anchorMax = {0, 0};
  r->anchoredPosition = centre;
  r->sizeDelta = size;
  n->AddComponent<UiImage>()->cornerRadius = 20;
  return n;
}

/// About 60 elements: six hold buttons, a look area, gauges, a HUD panel and a pause menu.
struct RideScreen {
  Engine engine;
  // Must stay declared after engine, since members are initialised in order and this one asks the
  // engine for its system.
  UiSystem& ui = engine.GetSystem<UiSystem>();
  RideScreen() {
    RegisterUiTypes();
    ui.SetScreen({2340, 1080}, 400);
    Node* canvas = engine.CreateNode("Canvas");
    canvas->AddComponent<Canvas>();
    Node* look = canvas->CreateChild("Look");
    look->AddComponent<UiRect>()->SetAnchors({0, 0}, {1, 1});
    // Alpha 0 keeps the full-screen look area invisible while it remains an element of the canvas.
    look->AddComponent<UiImage>()->color = Color(0, 0, 0, 0);
    Node* controls = canvas->CreateChild("Controls");
    controls->AddComponent<UiRect>()->SetAnchors({0, 0}, {1, 1});
    controls->AddComponent<UiGroup>()->alpha = 0.3f;
    for (int i = 0; i < 6; ++i) {
      // Centres run from 200 to 1500 in steps of 260, leaving 60 between buttons 200 wide.
      Node* b = Box(controls, "Hold", {200.0f + 260.0f * static_cast<float>(i), 200}, {200, 200});
      b->AddComponent<Hold>();
      // The position is relative to the button, so (100, 100) is the middle of its 200 by 200
      // square.
      Box(b, "Icon", {100, 100}, {90, 90});
    }
    for (int i = 0; i < 20; ++i) {
      Node* g = Box(canvas, "Gauge", {1500.0f + 20.0f * static_cast<float>(i), 900}, {300, 40});
      auto* img = g->GetComponent<UiImage>();
      // Alternates the two fill methods, so a draw list has ten gauges of each.
      img->fillMethod = i % 2 ? FillMethod::Horizontal : FillMethod::Radial;
      img->fillAmount = 0.6f;
    }
    Node* pause = Box(canvas, "Pause", {960, 540}, {900, 600});
    for (int i = 0; i < 20; ++i) Box(pause, "Row", {450, 50.0f + 25.0f * static_cast<float>(i)}, {800, 20});
    // Switched off after its rows are built: the panel and its 20 rows stay in the tree as hidden
    // elements.
    pause->SetActive(false);
  }
};

void BM_PointerDragStep(benchmark::State& state) {
  RideScreen s;
  // Pressed once and not released, so every timed move is a drag step. The path at y 700 keeps
  // clear of the buttons around 200 and the gauges around 900.
  s.ui.InjectPointer(0, PointerPhase::Down, {1200, 700});
  float x = 1200;
  for (auto _ : state) {
    // Steps by 3 from 1200 up to 1803, then jumps back, so the pointer moves in every iteration.
    x = x > 1800 ? 1200 : x + 3;
    s.ui.InjectPointer(0, PointerPhase::Move, {x, 700});
  }
}
BENCHMARK(BM_PointerDragStep);

void BM_PointerTapOnButton(benchmark::State& state) {
  RideScreen s;
  for (auto _ : state) {
    // The centre of the first hold button. Each iteration is a full press and release, so the next
    // one starts from the same state.
    s.ui.InjectPointer(1, PointerPhase::Down, {200, 200});
    s.ui.InjectPointer(1, PointerPhase::Up, {200, 200});
  }
}
BENCHMARK(BM_PointerTapOnButton);

void BM_BuildDrawList(benchmark::State& state) {
  RideScreen s;
  DrawList2D list;
  for (auto _ : state) {
    // The list is reused between iterations; without clearing, quads would pile up and the counter
    // below would show their sum instead of one build's.
    list.Clear();
    s.ui.BuildDrawList(list);
    benchmark::DoNotOptimize(list.quads().data());
  }
  state.counters["quads"] = static_cast<double>(list.quads().size());
}
BENCHMARK(BM_BuildDrawList);

}  // namespace
