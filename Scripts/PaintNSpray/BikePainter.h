#pragma once
// The garage's paint screen: three swatches beside the showroom bike and the colour picker that
// slides in for the slot being edited. Every picker change repaints the bike and puts its text
// in the store; the store is written to disk at most every commitInterval seconds while the
// picker moves, and always when a drag (or an adjustment by keys) ends.
#include <vector>

#include "Scripts/PaintNSpray/BikePaint.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Weak.h"
#include "platform/ui/ColorPicker.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"

namespace Zelvarra {

class BikePainter : public zel::Behaviour {
 public:
  zel::Weak<zel::ColorPicker> colorPicker;
  /// The swatches of slots 0..2; each sits in a parent shown exactly when the bike offers the slot.
  std::vector<zel::Weak<zel::UiImage>> previews;
  /// The slot being edited.
  int paintIndex = 0;
  /// The bike being edited (the showroom bike).
  zel::Weak<BikePaint> currentBike;
  /// The picker's rectangle (the picker's own when not given): what slides, and what is switched
  /// off while put away.
  zel::Weak<zel::UiRect> colorPickerRT;
  /// Anchored positions of the picker shown and put away (canvas units).
  zel::Vec2 shownPosition{0, 100};
  zel::Vec2 hiddenPosition{0, -800};
  /// Time the picker takes to slide in or out, seconds (0: at once).
  float slideTime = 0.18f;
  /// Shortest time between two writes to disk while the picker moves, seconds.
  float commitInterval = 0.25f;
  ZEL_FIELDS(colorPicker, previews, paintIndex, colorPickerRT, shownPosition, hiddenPosition, slideTime,
             commitInterval)

  /// The garage's painter; null outside the garage scene.
  inline static BikePainter* instance = nullptr;

  void RegisterBike(BikePaint* bike);
  /// Opens the picker on slot `index` (0..2) with that slot's colour.
  void EditColor(int index);
  /// Factory colours back, painted and stored.
  void ResetPaint();
  /// Swatch k shows the bike's colour of slot k.
  void PreviewColor();
  void ShowColorPicker();
  void HideColorPicker();
  /// The picker's change notification.
  void ChangedColor(const zel::Color& colour);
  /// True while the picker is out (or sliding out).
  bool PickerShown() const { return shown_; }
  /// Colours put in the store but not yet written to disk.
  bool HasUncommittedPaint() const { return dirty_; }

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void RegisterActions();

 private:
  /// Writes the store to disk when colours are waiting.
  void Commit();
  void SetPickerActive(bool on);
  void Subscribe();
  void Unsubscribe();
  zel::Event<zel::Color>::Id changedId_ = -1, endedId_ = -1;
  bool shown_ = false;
  bool dirty_ = false;
  float lastCommit_ = -1e9f;
};

}  // namespace Zelvarra
