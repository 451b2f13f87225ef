#pragma once
/// A one-line text field: a press gives it the keyboard (the platform's text input through
/// UiSystem), typed text is appended, and the edit ends on Enter, on Escape or when a pointer
/// goes down anywhere else, raising onEndEdit with the text.
#include <string>

#include "platform/core/Event.h"
#include "platform/ui/UiActions.h"
#include "platform/ui/UiSelectable.h"

namespace zel {

class UiText;

class UiInputField : public UiSelectable {
 public:
  std::string text;
  /// Shows the text (null: none).
  UiText* textComponent = nullptr;
  /// Shown while the text is empty (null: none).
  UiText* placeholder = nullptr;
  /// Most characters (code points) the field takes; 0 = no limit.
  int characterLimit = 0;
  /// Authored calls run after onEndEdit, with the text.
  std::vector<UiCall> onEndEditCalls;
  ZEL_FIELDS(interactable, targetGraphic, normalColor, highlightedColor, pressedColor, disabledColor, text,
             textComponent, placeholder, characterLimit, onEndEditCalls)
  /// Raised after each change of the text by typing or SetText.
  Event<const std::string&> onValueChanged;
  /// Raised with the text when an edit ends.
  Event<const std::string&> onEndEdit;

  void SetText(const std::string& t);
  void SetTextWithoutNotify(const std::string& t);
  bool isFocused() const { return focused_; }

  // Called by UiSystem.
  void BeginEdit();
  void EndEdit();
  void AppendText(const std::string& utf8);
  void Backspace();

  void OnCreate() override;
  void OnDisable() override;

 protected:
  void OnPress(const PointerEvent& e) override;

 private:
  void Set(std::string t, bool notify);
  void UpdateLabels();
  bool focused_ = false;
};

/// Number of UTF-8 code points in `s`.
size_t Utf8Length(const std::string& s);
/// The first `n` code points of `s`.
std::string Utf8Prefix(const std::string& s, size_t n);

}  // namespace zel
