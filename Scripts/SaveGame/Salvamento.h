#pragma once
// The save component: when created it loads the player's name (making and storing one on the
// first run) and the stored options into the shared game record; it writes them back.
#include <string>

#include "Scripts/GameData/GameData.h"
#include "platform/core/Behaviour.h"

namespace Zelvarra {

class Salvamento : public zel::Behaviour {
 public:
  GameData* dadosGame = nullptr;
  /// The rider's display name.
  std::string playername;
  ZEL_FIELDS(dadosGame, playername)

  void OnCreate() override;
  /// Stores "playername"; flush.
  void SaveName();
  /// Stores "dados" from the record's options; flush; raises onOptionsChanged.
  void SalvarDados();
};

}  // namespace Zelvarra
