// The challenge file: created locked on the first read, rewritten whole with fresh filler, read
// by its status byte alone, and never trusted past its length.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Scripts/DesafioTwin/DesafioTwin.h"
#include "Scripts/GameTypes.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Device.h"
#include "platform/device/MemorySettingsStore.h"
#include "platform/device/Settings.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {
namespace {

namespace fs = std::filesystem;
using Zelvarra::DesafioTwin;

// Gives each test its own data folder and an in-memory settings store, so the real settings are
// never touched. The folder name joins the process id and the test name, which keeps runs side by
// side from seeing each other's file.
class ChallengeFile : public EngineTest {
 protected:
  void SetUp() override {
    Zelvarra::RegisterGameTypes();
    dir = fs::temp_directory_path() / ("zel_twin_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears leftovers from an earlier run with the same name. The folder is not made again here,
    // so the first read has to create it along with the file.
    fs::remove_all(dir);
    engine.GetSystem<zel::Device>().overrideDataPath = dir.string();
    engine.GetSystem<zel::Settings>().Use(std::make_unique<zel::MemorySettingsStore>());
  }
  void TearDown() override { fs::remove_all(dir); }
  DesafioTwin* Make() { return engine.CreateNode("Twin")->AddComponent<DesafioTwin>(); }
  // A missing file and an empty one both come back as "", so a test that needs the file to exist
  // checks its size as well.
  std::string File() const {
    auto bytes = zel::ReadWholeFile((dir / DesafioTwin::FILE_NAME).string());
    return bytes ? *bytes : "";
  }
  fs::path dir;
};

TEST_F(ChallengeFile, FirstReadCreatesALockedFileAndCompletionRewritesItWithNewFiller) {
  auto* twin = Make();
  EXPECT_EQ(twin->obd, 0);
  EXPECT_EQ(twin->LoadData(DesafioTwin::FILE_NAME, DesafioTwin::DATA_INDEX), 32);
  EXPECT_EQ(twin->obd, 32);
  const std::string locked = File();
  ASSERT_EQ(locked.size(), 1024u);
  EXPECT_EQ(locked[768], ' ');

  // The arguments are name, status, index and total size: 73 is the character 'I', written at byte
  // 768 of 1024.
  ASSERT_TRUE(twin->SaveData(DesafioTwin::FILE_NAME, 73, 768, 1024));
  const std::string done = File();
  ASSERT_EQ(done.size(), 1024u);
  EXPECT_EQ(done[768], 'I');
  // The filler is compared on either side of byte 768, because the changed status byte would make
  // a whole-file comparison differ by itself.
  EXPECT_NE(done.substr(0, 768), locked.substr(0, 768));
  EXPECT_NE(done.substr(769), locked.substr(769));
  // No temporary file is left beside it.
  int files = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1);

  // A new component starts with no status of its own, so the 73 it returns must come from the
  // file. It also takes over as the instance.
  auto* again = Make();
  EXPECT_EQ(again->LoadData(DesafioTwin::FILE_NAME, 768), 73);
  EXPECT_EQ(DesafioTwin::instance, again);
}

TEST_F(ChallengeFile, AnIndexPastTheSizeWritesNothing) {
  auto* twin = Make();
  twin->LoadData(DesafioTwin::FILE_NAME, 768);
  const std::string before = File();
  zel::LogCapture log;
  // With a size of 1024 the last valid index is 1023, so 1024 is the nearest refused value; -1
  // covers the negative side.
  for (int index : {1024, 5000, -1}) EXPECT_FALSE(twin->SaveData(DesafioTwin::FILE_NAME, 73, index, 1024));
  EXPECT_EQ(log.Count("Index fora dos limites do arquivo."), 3);
  EXPECT_EQ(File(), before);
}

TEST_F(ChallengeFile, OnlyByte768CountsAndAShortFileReadsAsZero) {
  struct Case {
    std::string bytes;
    uint8_t expected;
  };
  const std::string filler(768, 'I');
  const Case cases[] = {
      {"", 0},                              // empty: shorter than the index
      {filler, 0},                          // 768 bytes: one short
      {filler + " ", 32},                   // exactly long enough
      {std::string(768, ' ') + "I", 73},    // the filler never counts
      {filler + "x" + filler, 'x'},         // another value is passed on as it is
  };
  for (const Case& c : cases) {
    fs::create_directories(dir);
    std::ofstream(dir / DesafioTwin::FILE_NAME, std::ios::binary | std::ios::trunc) << c.bytes;
    auto* twin = Make();
    // No case expects 5, so a status that was left alone can be told from one that was set.
    twin->obd = 5;
    EXPECT_EQ(twin->LoadData(DesafioTwin::FILE_NAME, 768), c.expected) << c.bytes.size();
    EXPECT_EQ(twin->obd, c.expected == 0 ? 5 : c.expected) << "a short file leaves the status alone";
    EXPECT_EQ(File(), c.bytes) << "reading never rewrites a present file";
  }
}

TEST_F(ChallengeFile, TheStoredBikeIsReadWhenCreated) {
  // Stored before Make(), since the component reads the index while it is being created.
  engine.GetSystem<zel::Settings>().store().SetInt("bikeindex", 9);
  EXPECT_EQ(Make()->bikeIndex, 9);
}

}  // namespace
}  // namespace zeltest
