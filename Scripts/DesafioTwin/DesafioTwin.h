#pragma once
// The twin challenge and its file. The wheelie notices come from the local bike, the two trick
// flags from the local rider; the garage reads the file's status byte to lock the reward bike.
#include <cstdint>
#include <string>

#include "platform/core/Behaviour.h"

namespace Zelvarra {

class DesafioTwin : public zel::Behaviour {
 public:
  static constexpr const char* FILE_NAME = "newsave.bin";
  static constexpr int FILE_SIZE = 1024;
  static constexpr int DATA_INDEX = 768;
  /// Status bytes: the reward bike is locked / the challenge is completed.
  static constexpr uint8_t kLocked = 32;
  static constexpr uint8_t kCompleted = 73;

  /// The last created challenge, or null.
  inline static DesafioTwin* instance = nullptr;

  void OnCreate() override;
  void OnDestroy() override;
  /// The local player's wheelie began.
  void OnWheelie() { ++wheelieStarts; }
  /// The local player's wheelie ended.
  void OffWheelie() { ++wheelieEnds; }

  /// Writes `totalFileSize` fresh random bytes with byte `targetIndex` = `data` as `filename` in
  /// the saved-data folder, whole (a reader sees the old file or the new one). An index outside
  /// the size logs an error and writes nothing. False when nothing was written.
  bool SaveData(const std::string& filename, uint8_t data, int targetIndex, int totalFileSize);
  /// Byte `targetIndex` of `filename` (also kept in `obd`); 0 for a file too short (obd left
  /// alone). A missing file is created locked first.
  uint8_t LoadData(const std::string& filename, int targetIndex);

  /// Trick A / trick B done since the last wheelie ended (set by the local rider).
  bool trickA = false;
  bool trickB = false;
  /// The stored "bikeindex", read when the challenge is created.
  int bikeIndex = 0;
  /// Status byte of the file: 0 until read, then kLocked or kCompleted (or whatever it held).
  uint8_t obd = 0;
  int wheelieStarts = 0;
  int wheelieEnds = 0;

 private:
  std::string PathOf(const std::string& filename) const;
};

}  // namespace Zelvarra
