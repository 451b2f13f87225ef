/*
 * Holds one line of UTF-8 text that typing edits only at its end. SetText, typing and Backspace
 * all go through Set, which applies the limit, refreshes the labels and then notifies. A press
 * asks UiSystem for focus; typed input counts only between BeginEdit and EndEdit.
 */
#include "platform/ui/UiInputField.h"

#include "platform/core/Engine.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiText.h"

namespace zel {

size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string Utf8Prefix(const std::string& s, size_t n) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      // Stops at the next character's lead byte, so no sequence is split: "éa" with n = 1 is cut
      // at byte 2.
      if (count == n) return s.substr(0, i);
      ++count;
    }
  }
  return s;
}

void UiInputField::SetText(const std::string& t) { Set(t, true); }
void UiInputField::SetTextWithoutNotify(const std::string& t) { Set(t, false); }

void UiInputField::Set(std::string t, bool notify) {
  if (characterLimit > 0 && Utf8Length(t) > static_cast<size_t>(characterLimit))
    t = Utf8Prefix(t, static_cast<size_t>(characterLimit));
  bool changed = t != text;
  text = std::move(t);
  UpdateLabels();
  if (changed && notify) onValueChanged.Invoke(text);
}

void UiInputField::AppendText(const std::string& utf8) {
  if (!focused_ || utf8.empty()) return;
  // Line breaks and other control characters never enter a one-line field.
  std::string clean;
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;
  if (clean.empty()) return;
  // A full field ignores input; otherwise Set cuts the excess: limit 5, "abc" plus "defg" gives
  // "abcde".
  if (characterLimit > 0 && Utf8Length(text) >= static_cast<size_t>(characterLimit)) return;
  Set(text + clean, true);
}

void UiInputField::Backspace() {
  if (!focused_ || text.empty()) return;
  // Steps back to the last character's lead byte: in "aé", 3 bytes, i goes from 2 to 1 and "a"
  // remains.
  size_t i = text.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  Set(text.substr(0, i), true);
}

void UiInputField::BeginEdit() { focused_ = true; }

void UiInputField::EndEdit() {
  if (!focused_) return;
  // Cleared before the callbacks, so a listener that calls EndEdit again returns at once.
  focused_ = false;
  onEndEdit.Invoke(text);
  UiCallArgs a;
  a.text = text;
  UiActions::Invoke(onEndEditCalls, a);
}

void UiInputField::OnPress(const PointerEvent&) { engine().GetSystem<UiSystem>().Focus(this); }

void UiInputField::OnCreate() {
  Set(text, false);
  UiActions::Check(onEndEditCalls, node());
}

void UiInputField::OnDisable() {
  UiSelectable::OnDisable();
  auto& ui = engine().GetSystem<UiSystem>();
  if (ui.focusedField() == this) ui.Focus(nullptr);
}

void UiInputField::UpdateLabels() {
  if (textComponent) textComponent->text = text;
  if (placeholder) placeholder->SetEnabled(text.empty());
}

}  // namespace zel
