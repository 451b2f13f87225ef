/*
 * Connects the colour picker to the registered bike's paint. A picker change goes through
 * ChangedColor to the swatch, the bike and the settings store, and Commit flushes the store later.
 * dirty_ marks colours not yet flushed and lastCommit_ spaces the flushes out. shown_ says where
 * the picker should be, and OnUpdate slides it there. Both run on unscaled time, so the game's
 * time scale does not affect them.
 */
#include "Scripts/PaintNSpray/BikePainter.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/device/Settings.h"
#include "platform/ui/ColorPicker.h"
#include "platform/ui/UiActions.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"

namespace Zelvarra {

// Set here rather than in OnStart because BikePaint::OnStart reads it to decide whether to load,
// paint and register its bike.
void BikePainter::OnCreate() { instance = this; }

void BikePainter::OnStart() {
  zel::ColorPicker* picker = colorPicker.get();
  if (!picker) {
    zel::Log::Warning("BikePainter sem seletor de cores");
    return;
  }
  if (!colorPickerRT) colorPickerRT = picker->node()->GetComponent<zel::UiRect>();
  Subscribe();
  // Put away until a swatch is chosen.
  shown_ = false;
  if (zel::UiRect* rt = colorPickerRT.get()) rt->anchoredPosition = hiddenPosition;
  SetPickerActive(false);
}

void BikePainter::SetPickerActive(bool on) {
  // Off screen it is also switched off, so keys and pointers never reach it there.
  zel::Node* n = colorPickerRT ? colorPickerRT->node() : colorPicker ? colorPicker->node() : nullptr;
  if (n) n->SetActive(on);
}

void BikePainter::Subscribe() {
  zel::ColorPicker* picker = colorPicker.get();
  // An id of 0 or more means already subscribed; a second pair of handlers would paint and store
  // every change twice.
  if (!picker || changedId_ >= 0) return;
  changedId_ = picker->onColorChanged.Add([this](zel::Color c) { ChangedColor(c); }, this);
  endedId_ = picker->onEditEnded.Add([this](zel::Color) { Commit(); }, this);
}

// The handlers capture this, so they must be gone before the painter is. Resetting the ids lets
// Subscribe run again.
void BikePainter::Unsubscribe() {
  if (zel::ColorPicker* picker = colorPicker.get()) {
    picker->onColorChanged.RemoveOwner(this);
    picker->onEditEnded.RemoveOwner(this);
  }
  changedId_ = endedId_ = -1;
}

// Flushes waiting colours now instead of leaving them to a later OnUpdate.
void BikePainter::OnDisable() { Commit(); }

void BikePainter::OnDestroy() {
  Commit();
  Unsubscribe();
  // Another painter may have taken over the pointer since; it is left alone then.
  if (instance == this) instance = nullptr;
}

// A null bike hides every swatch's parent. The list may hold fewer than three swatches or empty
// entries.
void BikePainter::RegisterBike(BikePaint* bike) {
  currentBike = bike;
  for (int k = 0; k < 3 && k < static_cast<int>(previews.size()); ++k) {
    zel::UiImage* swatch = previews[static_cast<size_t>(k)].get();
    if (!swatch) continue;
    if (zel::Node* holder = swatch->node()->parent()) holder->SetActive(bike && bike->Offers(k));
  }
  // The picker showed the old bike's slot.
  if (shown_) HideColorPicker();
  PreviewColor();
}

void BikePainter::PreviewColor() {
  BikePaint* bike = currentBike.get();
  if (!bike) return;
  for (int k = 0; k < 3 && k < static_cast<int>(previews.size()); ++k)
    if (zel::UiImage* swatch = previews[static_cast<size_t>(k)].get()) swatch->color = bike->SlotColor(k);
}

void BikePainter::EditColor(int index) {
  // Set before SetColor, whose notification reaches ChangedColor and paints slot paintIndex. The
  // other way round, the new slot's colour would land on the slot edited before.
  paintIndex = index;
  zel::ColorPicker* picker = colorPicker.get();
  BikePaint* bike = currentBike.get();
  // Setting the picker notifies: the slot is painted and stored again, opaque.
  if (picker && bike && index >= 0 && index <= 2) picker->SetColor(bike->SlotColor(index));
  ShowColorPicker();
}

void BikePainter::ChangedColor(const zel::Color& colour) {
  if (paintIndex < 0 || paintIndex > 2) return;
  const zel::Color opaque(colour.r, colour.g, colour.b, 1.0f);
  if (paintIndex < static_cast<int>(previews.size()))
    if (zel::UiImage* swatch = previews[static_cast<size_t>(paintIndex)].get()) swatch->color = opaque;
  BikePaint* bike = currentBike.get();
  if (!bike) return;
  bike->SetSlotColor(paintIndex, opaque);
  bike->PaintBike();
  // The text is in the store at once; the disk write waits for the interval or the drag's end.
  bike->StoreColors();
  dirty_ = true;
  // With the default 0.25 s, changes at 10.0, 10.1, 10.2 and 10.3 s flush at 10.0 and 10.3.
  // lastCommit_ starts far in the past, so the first change is flushed at once.
  if (time().unscaledTime - lastCommit_ >= commitInterval) Commit();
}

void BikePainter::Commit() {
  if (!dirty_) return;
  dirty_ = false;
  lastCommit_ = time().unscaledTime;
  engine().GetSystem<zel::Settings>().store().Flush();
}

void BikePainter::ShowColorPicker() {
  shown_ = true;
  SetPickerActive(true);
  if (slideTime <= 0.0f)
    if (zel::UiRect* rt = colorPickerRT.get()) rt->anchoredPosition = shownPosition;
}

// When sliding, only the target changes here: the node stays active until OnUpdate has brought it
// to hiddenPosition.
void BikePainter::HideColorPicker() {
  shown_ = false;
  if (slideTime > 0.0f) return;
  if (zel::UiRect* rt = colorPickerRT.get()) rt->anchoredPosition = hiddenPosition;
  SetPickerActive(false);
}

void BikePainter::ResetPaint() {
  HideColorPicker();
  BikePaint* bike = currentBike.get();
  if (!bike) return;
  bike->ResetColors();
  bike->PaintBike();
  // Stored as text, so the bike counts as painted with its defaults.
  bike->SaveColors();
  // SaveColors has flushed the store itself, so nothing is left for Commit.
  dirty_ = false;
  PreviewColor();
}

void BikePainter::OnUpdate() {
  // Colours left waiting by a drag that paused.
  if (dirty_ && time().unscaledTime - lastCommit_ >= commitInterval) Commit();

  zel::UiRect* rt = colorPickerRT.get();
  if (!rt || slideTime <= 0.0f) return;
  const zel::Vec2 target = shown_ ? shownPosition : hiddenPosition;
  const zel::Vec2 at = rt->anchoredPosition;
  if (at == target) return;
  // Speed comes from the full distance, so a slide reversed halfway takes half the time. By
  // default 900 units in 0.18 s is 5000 units per second, or 80 units in a 0.016 s frame.
  const float speed = glm::length(shownPosition - hiddenPosition) / slideTime;
  const zel::Vec2 d = target - at;
  const float len = glm::length(d);
  const float step = speed * time().unscaledDeltaTime;
  // The last step lands exactly on the target, which the equality tests here rely on. len is not
  // zero, since at differs from target.
  rt->anchoredPosition = len <= step ? target : at + d / len * step;
  if (!shown_ && rt->anchoredPosition == target) SetPickerActive(false);
}

void BikePainter::RegisterActions() {
  using zel::UiActions;
  using zel::UiCallArgs;
  UiActions::Register<BikePainter>("BikePainter", "EditColor", [](BikePainter& p, const UiCallArgs& a) {
    int index = -1;
    const char* end = a.arg.data() + a.arg.size();
    // The whole argument must be a number: "1" gives 1, while "1x" and empty text give -1, a slot
    // ChangedColor ignores.
    if (auto r = std::from_chars(a.arg.data(), end, index); r.ec != std::errc() || r.ptr != end) index = -1;
    p.EditColor(index);
  });
  UiActions::Register<BikePainter>("BikePainter", "ResetPaint", [](BikePainter& p, const UiCallArgs&) { p.ResetPaint(); });
  UiActions::Register<BikePainter>("BikePainter", "HideColorPicker",
                                   [](BikePainter& p, const UiCallArgs&) { p.HideColorPicker(); });
}

}  // namespace Zelvarra
