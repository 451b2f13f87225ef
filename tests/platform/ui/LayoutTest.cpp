#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "tests/platform/ui/UiFixture.h"

using namespace zel;

namespace {

void ExpectRect(const Rect2D& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.w, w, 1e-3f);
  EXPECT_NEAR(r.h, h, 1e-3f);
}

TEST(UiRectLayout, AnchorsPivotAndOffsetsInsideTheParent) {
  const Rect2D parent{100, 50, 400, 200};
  struct Case {
    const char* what;
    Vec2 aMin, aMax, pivot, pos, size;
    Rect2D expect;
  } cases[] = {
      {"centred fixed size", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {250, 130, 100, 40}},
      {"bottom-left corner, pivot at its corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 50}, {110, 70, 50, 50}},
      {"top-right corner, pivot top-right", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50}, {440, 190, 50, 50}},
      {"stretched with a 10-unit inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {110, 60, 380, 180}},
      {"a bar along the bottom, 30 high", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 30}, {100, 50, 400, 30}},
      {"anchored at a quarter, moved", {0.25f, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.5f}, {5, -5}, {20, 20}, {195, 135, 20, 20}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    UiRect r;
    r.anchorMin = c.aMin;
    r.anchorMax = c.aMax;
    r.pivot = c.pivot;
    r.anchoredPosition = c.pos;
    r.sizeDelta = c.size;
    ExpectRect(r.Layout(parent), c.expect.x, c.expect.y, c.expect.w, c.expect.h);
  }
}

TEST(UiRectLayout, OffsetsRoundTrip) {
  UiRect r;
  r.anchorMin = {0.2f, 0.1f};
  r.anchorMax = {0.8f, 0.9f};
  r.pivot = {0.3f, 0.7f};
  r.SetOffsets({10, -4}, {-6, 12});
  EXPECT_NEAR(r.OffsetMin().x, 10, 1e-4f);
  EXPECT_NEAR(r.OffsetMin().y, -4, 1e-4f);
  EXPECT_NEAR(r.OffsetMax().x, -6, 1e-4f);
  EXPECT_NEAR(r.OffsetMax().y, 12, 1e-4f);
  // The corners sit at anchor + offset whatever the pivot.
  ExpectRect(r.Layout({0, 0, 100, 100}), 30, 6, 44, 96);
}

class CanvasScaling : public zeltest::UiTest {};

TEST_F(CanvasScaling, ReferenceLayoutScalesToTheScreen) {
  Node* canvas = MakeCanvas();
  auto* c = canvas->GetComponent<Canvas>();
  Node* box = MakeBox(canvas, "Box", {1820, 100}, {200, 100});  // near the lower-right corner
  auto* r = box->GetComponent<UiRect>();
  // Same aspect, half size: everything halves.
  ui.SetScreen({960, 540});
  EXPECT_FLOAT_EQ(c->ScaleFactor(), 0.5f);
  ExpectRect(r->ScreenRect(), 860, 25, 100, 50);
  // Wider screen, matching the height: the canvas grows wider in canvas units instead.
  c->matchWidthOrHeight = 1.0f;
  ui.SetScreen({2400, 1080});
  EXPECT_FLOAT_EQ(c->ScaleFactor(), 1.0f);
  EXPECT_FLOAT_EQ(c->Size().x, 2400.0f);
  // Halfway blend is geometric: 2x wider and 1x high gives sqrt(2).
  c->matchWidthOrHeight = 0.5f;
  ui.SetScreen({3840, 1080});
  EXPECT_NEAR(c->ScaleFactor(), std::sqrt(2.0f), 1e-5f);
  // A stretched child stays glued to the screen's edges.
  Node* full = MakeFill(canvas, "Full");
  ExpectRect(full->GetComponent<UiRect>()->ScreenRect(), 0, 0, 3840, 1080);
}

TEST_F(CanvasScaling, BadScreenSizeIsIgnored) {
  LogCapture log;
  ui.SetScreen({0, 720});
  ui.SetScreen({NAN, 720});
  EXPECT_EQ(ui.screenSize(), Vec2(1920, 1080));
  EXPECT_EQ(log.Count("Tamanho de tela"), 2);
}

// The safe-area fit written the way the game's screen code does it: anchors from the safe area
// with a horizontal margin, zero offsets.
void FitToSafeArea(UiRect& r, const UiSystem& ui, float marginPx) {
  Rect2D s = ui.safeArea();
  Vec2 size = ui.screenSize();
  float m = marginPx / size.x;
  r.SetAnchors({std::max(s.x / size.x, m), s.y / size.y}, {std::min((s.x + s.w) / size.x, 1 - m), (s.y + s.h) / size.y});
}

TEST_F(CanvasScaling, AnchorsFollowASafeAreaChange) {
  Node* canvas = MakeCanvas();
  Node* safe = canvas->CreateChild("Safe");
  auto* safeRect = safe->AddComponent<UiRect>();
  Node* pause = MakeBox(safe, "Pause", {0, 0}, {100, 100});
  auto* pauseRect = pause->GetComponent<UiRect>();
  pauseRect->anchorMin = pauseRect->anchorMax = pauseRect->pivot = {1, 1};  // top-right of the safe area

  ui.SetScreen({1000, 500});
  FitToSafeArea(*safeRect, ui, 50);
  EXPECT_NEAR(safeRect->anchorMin.x, 0.05f, 1e-6f);
  EXPECT_NEAR(safeRect->anchorMax.x, 0.95f, 1e-6f);
  ExpectRect(safeRect->ScreenRect(), 50, 0, 900, 500);
  float scale = canvas->GetComponent<Canvas>()->ScaleFactor();
  ExpectRect(pauseRect->ScreenRect(), 950 - 100 * scale, 500 - 100 * scale, 100 * scale, 100 * scale);

  // A notch of 120 px on the left and a 60 px home bar at the bottom.
  ui.SetScreen({1000, 500}, 300, {120, 60, 880, 440});
  FitToSafeArea(*safeRect, ui, 50);
  EXPECT_NEAR(safeRect->anchorMin.x, 0.12f, 1e-6f);  // the notch beats the margin
  EXPECT_NEAR(safeRect->anchorMin.y, 0.12f, 1e-6f);
  EXPECT_NEAR(safeRect->anchorMax.x, 0.95f, 1e-6f);  // the margin beats the full-width edge
  ExpectRect(safeRect->ScreenRect(), 120, 60, 830, 440);
  // The child keeps its place relative to the safe area's corner.
  Rect2D p = pauseRect->ScreenRect();
  EXPECT_NEAR(p.x + p.w, 950, 1e-3f);
  EXPECT_NEAR(p.y + p.h, 500, 1e-3f);
}

TEST_F(CanvasScaling, ScreenCentreMovesAnElementUnderAPoint) {
  Node* canvas = MakeCanvas();
  ui.SetScreen({960, 540});  // scale 0.5: one pixel is two canvas units
  Node* parent = MakeBox(canvas, "Parent", {600, 600}, {400, 400}, false);
  Node* child = MakeBox(parent, "Child", {0, 0}, {50, 50});
  auto* r = child->GetComponent<UiRect>();
  r->SetScreenCenter({300, 250});
  Rect2D s = r->ScreenRect();
  EXPECT_NEAR(s.x + s.w * 0.5f, 300, 1e-3f);
  EXPECT_NEAR(s.y + s.h * 0.5f, 250, 1e-3f);
}

}  // namespace
