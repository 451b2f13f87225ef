/*
 * Takes typed text through trimming, a length check and a cut, then gives the result to the save
 * component to store. An empty string is the sign for a refused name between CleanName and
 * SelectName.
 */
#include "Scripts/SaveGame/PlayerName.h"

#include "Scripts/SaveGame/Salvamento.h"
#include "platform/core/Log.h"
#include "platform/ui/UiActions.h"

namespace Zelvarra {

void PlayerName::RegisterActions() {
  zel::UiActions::Register<PlayerName>("PlayerName", "SelectName",
                                       [](PlayerName& p, const zel::UiCallArgs& a) { p.SelectName(a.text); });
}

void PlayerName::OnStart() {
  if (placeholder && save) placeholder->text = save->playername;
}

namespace {

std::string Trimmed(const std::string& s) {
  const char* blanks = " \t\r\n\v\f";
  const size_t first = s.find_first_not_of(blanks);
  // Empty or all blank text has no first character, and substr would throw on npos.
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

}  // namespace

// Lengths count after trimming: one letter between blanks is refused, while 15 letters are cut to
// 12.
std::string PlayerName::CleanName(const std::string& input) {
  const std::string name = Trimmed(input);
  if (zel::Utf8Length(name) < kMinLength) return "";
  if (zel::Utf8Length(name) <= kMaxLength) return name;
  // Cut by characters (a byte cut could split an accented letter), and no blank left at the end.
  const std::string cut = Trimmed(zel::Utf8Prefix(name, kMaxLength));
  // The cut can make a name too short: "a", 12 spaces and "b" are 14 characters, but the first 12
  // trim down to "a", which is refused.
  return zel::Utf8Length(cut) < kMinLength ? "" : cut;
}

void PlayerName::SelectName(const std::string& input) {
  const std::string name = CleanName(input);
  if (name.empty()) return;
  // Tested before the texts change, so the menu does not show a name that was not stored.
  if (!save) {
    zel::Log::Error("PlayerName sem Salvamento: nome não salvo");
    return;
  }
  if (placeholder) placeholder->text = name;
  // Emptied without notifying, so that clearing the field is not itself reported as a change.
  if (labelName) labelName->SetTextWithoutNotify("");
  save->playername = name;
  save->SaveName();
}

}  // namespace Zelvarra
