#pragma once
// The name field of the main menu: shows the current name and, at the end of an edit, takes a
// new one of 2 to 12 characters (blanks at either end trimmed, a longer name cut to 12), which the
// save component stores.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/ui/UiInputField.h"
#include "platform/ui/UiText.h"

namespace Zelvarra {

class Salvamento;

class PlayerName : public zel::Behaviour {
 public:
  /// Shortest and longest name, characters (code points).
  static constexpr size_t kMinLength = 2;
  static constexpr size_t kMaxLength = 12;

  /// Holds the current name and stores it.
  Salvamento* save = nullptr;
  /// The text input field.
  zel::UiInputField* labelName = nullptr;
  /// Shows the current name.
  zel::UiText* placeholder = nullptr;
  ZEL_FIELDS(save, labelName, placeholder)

  void OnStart() override;
  /// The end of an edit: a valid name is shown, stored and flushed; anything else is ignored.
  void SelectName(const std::string& input);

  /// The name `input` stands for ("" when it is to be ignored).
  static std::string CleanName(const std::string& input);
  static void RegisterActions();
};

}  // namespace Zelvarra
