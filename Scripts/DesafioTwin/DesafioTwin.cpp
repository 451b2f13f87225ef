#include "Scripts/DesafioTwin/DesafioTwin.h"

#include <filesystem>
#include <random>

#include "Scripts/SaveGame/SettingKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"

namespace Zelvarra {

void DesafioTwin::OnCreate() {
  instance = this;
  bikeIndex = engine().GetSystem<zel::Settings>().store().GetInt(SettingKeys::kBikeIndex, 0);
}

void DesafioTwin::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void DesafioTwin::Paint(zel::UiImage* icon, const zel::Color& c) {
  if (icon) icon->color = c;
}

void DesafioTwin::OnWheelie() {
  if (!CanStartChallenge() || !startChallenge) return;
  endChallenge = false;
  // The nose can dip and rise again between two frames, before the old routine has seen its
  // end: one routine times the wheelie, never two adding up the same frames.
  if (running_) StopRoutine(routine_);
  running_ = true;
  routine_ = StartRoutine(Challenge());
}

void DesafioTwin::OffWheelie() {
  if (obd != kCompleted) {
    Paint(desafio_tempo, off);
    Paint(desafio_trickA, off);
    Paint(desafio_trickB, off);
  }
  trickA = trickB = false;
  timerWheelie = 0.0f;
  endChallenge = true;
}

zel::Routine DesafioTwin::Challenge() {
  while (!endChallenge) {
    state = 0;
    timerWheelie += time().deltaTime;
    if (trickA) {
      Paint(desafio_trickA, on);
      ++state;
    }
    if (trickB) {
      Paint(desafio_trickB, on);
      ++state;
    }
    if (timerWheelie > kWheelieGoal) {
      ++state;
      Paint(desafio_tempo, on);
      if (trickA && trickB && !saved) {
        saved = true;
        // A write that failed is not shown as done: the garage would unlock a bike the next run
        // locks again.
        if (SaveData(FILE_NAME, kCompleted, DATA_INDEX, FILE_SIZE)) obd = kCompleted;
      }
    }
    // Once per change: every frame would bury the log.
    if (state != loggedState_) {
      loggedState_ = state;
      zel::Log::Info("Desafio: " + std::to_string(state) + " de 3");
    }
    co_await zel::NextFrame();
  }
  running_ = false;
}

std::string DesafioTwin::PathOf(const std::string& filename) const {
  const std::string folder = engine().GetSystem<zel::Device>().PersistentDataPath();
  return folder.empty() ? "" : folder + filename;
}

bool DesafioTwin::SaveData(const std::string& filename, uint8_t data, int targetIndex, int totalFileSize) {
  if (targetIndex < 0 || targetIndex >= totalFileSize) {
    zel::Log::Error("Index fora dos limites do arquivo.");
    return false;
  }
  const std::string path = PathOf(filename);
  if (path.empty()) {
    zel::Log::Error("Sem pasta de dados: " + filename + " não foi gravado");
    return false;
  }
  // Fresh filler on every write, so two saves of the same status never look alike.
  std::mt19937 gen{std::random_device{}()};
  std::string bytes(static_cast<size_t>(totalFileSize), '\0');
  for (char& b : bytes) b = static_cast<char>(gen() & 0xFF);
  bytes[static_cast<size_t>(targetIndex)] = static_cast<char>(data);
  if (auto written = zel::WriteFileAtomic(path, bytes); !written) {
    zel::Log::Error("Falha ao gravar " + filename + ": " + written.error());
    return false;
  }
  return true;
}

uint8_t DesafioTwin::LoadData(const std::string& filename, int targetIndex) {
  const std::string path = PathOf(filename);
  auto bytes = path.empty() ? zel::Result<std::string>(zel::Error("sem pasta de dados"))
                            : zel::ReadWholeFile(path, FILE_SIZE * 64);
  if (!bytes) {
    // Only a missing file starts locked; an unreadable one is not overwritten.
    std::error_code ec;
    if (!path.empty() && !std::filesystem::exists(path, ec) && !ec) {
      SaveData(FILE_NAME, kLocked, DATA_INDEX, FILE_SIZE);
      obd = kLocked;
      return kLocked;
    }
    zel::Log::Error("Falha ao ler " + filename + ": " + bytes.error());
    return 0;
  }
  if (targetIndex < 0 || static_cast<size_t>(targetIndex) >= bytes->size()) return 0;
  obd = static_cast<uint8_t>((*bytes)[static_cast<size_t>(targetIndex)]);
  return obd;
}

}  // namespace Zelvarra
