// The painter: registration of the showroom bike, swatches, the picker's slot editing (alpha
// always stored as 1), reset, and how often a drag writes the store to disk. Keys through the
// showroom: tests/Scripts/Garage/GaragePaintTest.cpp.
#include "Scripts/PaintNSpray/ColorData.h"
#include "tests/Scripts/PaintNSpray/PaintFixture.h"

namespace zeltest {
namespace {

using Zelvarra::BikePaint;
using Zelvarra::BikePainter;
using Zelvarra::ColorData;

class PainterTest : public PaintTest {
 protected:
  void SetUp() override {
    painter = MakePainter();
    ASSERT_TRUE(painter);
    bike = MakeBike();
    ASSERT_TRUE(bike);
    Frame();  // both start: the bike registers itself
    picker = painter->colorPicker.get();
    ASSERT_TRUE(picker);
  }
  zel::UiImage* Swatch(int k) { return painter->previews[static_cast<size_t>(k)].get(); }
  std::optional<ColorData> StoredData() { return ColorData::FromJson(Stored()); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  BikePainter* painter = nullptr;
  BikePaint* bike = nullptr;
  zel::ColorPicker* picker = nullptr;
};

TEST_F(PainterTest, ANeverPaintedBikeShowsItsDefaultsUntilReset) {
  EXPECT_EQ(BikePainter::instance, painter);
  EXPECT_EQ(painter->currentBike.get(), bike);
  EXPECT_FALSE(store.HasKey("testbike_colordata"));
  EXPECT_EQ(bike->color_data_mp, "");
  EXPECT_EQ(Swatch(0)->color, bike->default0);
  EXPECT_EQ(Swatch(2)->color, bike->default2);
  ASSERT_TRUE(bike->Palette());
  ExpectNear8(bike->Palette()->GetPixel(0, 0), bike->default0, "row 0");
  // p1 is off: the second swatch's holder hides, the others show.
  EXPECT_TRUE(Swatch(0)->node()->parent()->ActiveSelf());
  EXPECT_FALSE(Swatch(1)->node()->parent()->ActiveSelf());
  EXPECT_TRUE(Swatch(2)->node()->parent()->ActiveSelf());
  EXPECT_FALSE(painter->PickerShown());

  painter->EditColor(0);
  picker->SetColor(zel::Color(0.1f, 0.2f, 0.3f, 1));
  const int flushes = store.FlushCount();
  painter->ResetPaint();
  EXPECT_FALSE(painter->PickerShown());
  EXPECT_EQ(bike->c0, bike->default0);
  EXPECT_EQ(Stored(), bike->color_data_mp);
  auto stored = StoredData();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->c0, bike->default0);
  EXPECT_EQ(stored->c1, bike->default1);
  EXPECT_EQ(stored->c2, bike->default2);
  EXPECT_GT(store.FlushCount(), flushes);
  EXPECT_FALSE(store.HasPendingChanges());
  EXPECT_EQ(Swatch(0)->color, bike->default0);
}

TEST_F(PainterTest, APickedColourIsStoredOpaque) {
  painter->EditColor(2);
  EXPECT_TRUE(painter->PickerShown());
  EXPECT_EQ(picker->CurrentColor(), bike->default2);
  // Opening the slot stored it already.
  ASSERT_TRUE(StoredData());
  picker->SetColor(zel::Color(0.2f, 0.4f, 0.6f, 0.3f));
  const zel::Color opaque(0.2f, 0.4f, 0.6f, 1.0f);
  EXPECT_EQ(bike->c2, opaque);
  EXPECT_EQ(StoredData()->c2, opaque);
  EXPECT_EQ(Swatch(2)->color, opaque);
  EXPECT_EQ(bike->c0, bike->default0);  // the other slots stay
  ExpectNear8(bike->Palette()->GetPixel(0, 2), opaque, "row 2");
}

TEST_F(PainterTest, ASlotOutsideTheThreeChangesNothing) {
  painter->EditColor(3);
  picker->SetColor(zel::Color(0, 0, 1, 1));
  EXPECT_EQ(bike->c0, bike->default0);
  EXPECT_EQ(bike->c1, bike->default1);
  EXPECT_EQ(bike->c2, bike->default2);
  EXPECT_FALSE(store.HasKey("testbike_colordata"));
  EXPECT_EQ(Swatch(0)->color, bike->default0);
}

TEST_F(PainterTest, TheNextShowroomBikeTakesOver) {
  painter->EditColor(0);
  engine.Destroy(bike->node());
  BikePaint* next = MakeBike();
  next->p1 = true;
  store.SetString("testbike_colordata",
                  R"({"c0":{"r":0.0,"g":0.0,"b":1.0,"a":1.0},"c1":{"r":0.0,"g":1.0,"b":0.0,"a":1.0},"c2":{"r":1.0,"g":0.0,"b":0.0,"a":1.0}})");
  painter->PreviewColor();  // the garage's call after a swap: the old bike is still registered
  Frame();
  EXPECT_EQ(painter->currentBike.get(), next);
  EXPECT_EQ(Swatch(0)->color, zel::Color(0, 0, 1, 1));
  EXPECT_TRUE(Swatch(1)->node()->parent()->ActiveSelf());
  // The picker showed the old bike's slot: put away.
  EXPECT_FALSE(painter->PickerShown());
}

TEST_F(PainterTest, APickerSlidesInAndOut) {
  auto* rt = painter->colorPickerRT.get();
  ASSERT_TRUE(rt);
  EXPECT_FALSE(rt->node()->ActiveSelf());
  painter->EditColor(0);
  EXPECT_TRUE(rt->node()->ActiveSelf());
  Frames(3);
  EXPECT_NE(rt->anchoredPosition, painter->shownPosition);  // on its way
  Frames(20);
  EXPECT_EQ(rt->anchoredPosition, painter->shownPosition);
  painter->HideColorPicker();
  Frames(20);
  EXPECT_EQ(rt->anchoredPosition, painter->hiddenPosition);
  EXPECT_FALSE(rt->node()->ActiveSelf());
}

// A drag notifies every frame: the store's text follows every step, the disk write at most four
// times a second, and the last colour is on disk once the finger lifts.
TEST_F(PainterTest, ADragKeepsTheTextCurrentAndWritesTheDiskAFewTimesASecond) {
  painter->EditColor(0);
  Frames(20);
  auto& ui = engine.GetSystem<zel::UiSystem>();
  const zel::Rect2D sv = picker->svArea->ScreenRect();
  const int before = store.FlushCount();
  ui.InjectPointer(0, zel::PointerPhase::Down, {sv.x + 5, sv.y + 5});
  const int steps = 60;  // one second at 60 frames a second
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / steps;
    ui.InjectPointer(0, zel::PointerPhase::Move, {sv.x + sv.w * t, sv.y + sv.h * (1 - t * 0.5f)});
    auto stored = StoredData();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->c0, bike->c0) << "step " << i;
    EXPECT_EQ(bike->c0.a, 1.0f);
    Frame();
  }
  const int during = store.FlushCount() - before;
  EXPECT_GE(during, 3);
  EXPECT_LE(during, 5);
  ui.InjectPointer(0, zel::PointerPhase::Up, {sv.x + sv.w, sv.y + sv.h * 0.5f});
  EXPECT_FALSE(store.HasPendingChanges());
  EXPECT_FALSE(painter->HasUncommittedPaint());
  EXPECT_EQ(StoredData()->c0, bike->c0);
}

}  // namespace
}  // namespace zeltest
