#pragma once
// The twin challenge and its file. Armed by the marker on the challenge bike, it times each of
// the local player's wheelies and lights an icon per goal (60 s, trick A, trick B); all three in
// one wheelie write the completed status, which the garage reads to unlock the reward bike.
#include <cstdint>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/ui/UiImage.h"

namespace zel {
class Node;
}

namespace Zelvarra {

class DesafioTwin : public zel::Behaviour {
 public:
  static constexpr const char* FILE_NAME = "newsave.bin";
  static constexpr int FILE_SIZE = 1024;
  static constexpr int DATA_INDEX = 768;
  /// Status bytes: the reward bike is locked / the challenge is completed.
  static constexpr uint8_t kLocked = 32;
  static constexpr uint8_t kCompleted = 73;
  /// The bike the challenge is ridden on, and the one it unlocks (garage indices).
  static constexpr int kChallengeBike = 9;
  static constexpr int kRewardBike = 10;
  /// Length of wheelie the time goal asks for, s (strictly more).
  static constexpr float kWheelieGoal = 60.0f;

  /// Icons of the 60 s goal, trick A and trick B.
  zel::UiImage* desafio_tempo = nullptr;
  zel::UiImage* desafio_trickA = nullptr;
  zel::UiImage* desafio_trickB = nullptr;
  /// Icon colours of a goal not met / met.
  zel::Color off{1, 1, 1, 0.35f};
  zel::Color on{1, 0.8f, 0.2f, 1};
  /// Length of the current wheelie, s.
  float timerWheelie = 0.0f;
  /// Trick A / trick B done since the last wheelie ended (set by the local rider).
  bool trickA = false;
  bool trickB = false;
  /// The challenge panel with the three icons; shown once armed.
  zel::Node* panelChallenge = nullptr;
  /// True stops the running challenge routine.
  bool endChallenge = false;
  /// The stored "bikeindex", read when the challenge is created.
  int bikeIndex = 0;
  /// The marker was passed on the challenge bike.
  bool startChallenge = false;
  /// Goals met in the current frame, 0..3.
  int state = 0;
  /// Completion already written by this challenge.
  bool saved = false;
  /// Status byte of the file: 0 until read, then kLocked or kCompleted (or whatever it held).
  uint8_t obd = 0;
  ZEL_FIELDS(desafio_tempo, desafio_trickA, desafio_trickB, off, on, panelChallenge)

  /// The last created challenge, or null.
  inline static DesafioTwin* instance = nullptr;

  void OnCreate() override;
  void OnDestroy() override;
  /// The local player's wheelie began: an armed challenge on the challenge bike starts timing it.
  void OnWheelie();
  /// The local player's wheelie ended: the attempt is over, its icons go off (unless completed).
  void OffWheelie();
  /// The stored bike is the challenge bike.
  bool CanStartChallenge() const { return bikeIndex == kChallengeBike; }
  /// A wheelie is being timed.
  bool Running() const { return running_; }

  /// Writes `totalFileSize` fresh random bytes with byte `targetIndex` = `data` as `filename` in
  /// the saved-data folder, whole (a reader sees the old file or the new one). An index outside
  /// the size logs an error and writes nothing. False when nothing was written.
  bool SaveData(const std::string& filename, uint8_t data, int targetIndex, int totalFileSize);
  /// Byte `targetIndex` of `filename` (also kept in `obd`); 0 for a file too short (obd left
  /// alone). A missing file is created locked first.
  uint8_t LoadData(const std::string& filename, int targetIndex);

 private:
  zel::Routine Challenge();
  std::string PathOf(const std::string& filename) const;
  static void Paint(zel::UiImage* icon, const zel::Color& c);

  zel::RoutineId routine_ = 0;
  bool running_ = false;
  int loggedState_ = -1;
};

}  // namespace Zelvarra
