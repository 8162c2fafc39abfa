#include "world/map_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "common/file_helpers.h"
#include "common/files.h"
#include "support/shell_fixture.h"
#include "support/watched_keys.h"
#include "world/world_test_helpers.h"

namespace {

using testing_support::ReadBytes;
using testing_support::WriteBytes;
using world_testing::BufferBytes;
using world_testing::MapFile;
using world_testing::RecordOf;
using world_testing::StopOf;

constexpr size_t kSize = world::kMapScreenSize;

class MapFileTest : public testing_support::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    cwd.emplace(dir.path());  // ERROR.LOG is written where the program runs
    world::InitMapState();
  }
  void TearDown() override {
    cwd.reset();
    ShellTest::TearDown();
  }
  std::optional<testing_support::ChangeDirectory> cwd;
};

TEST_F(MapFileTest, TheFirstScreenCreatesMapDat) {
  EXPECT_EQ(world::MapRecordCount(), 1601);
  EXPECT_EQ(world::CreateScreen(1600), 1);
  EXPECT_EQ(world::MapRecordCount(), 1);
  const auto file = ReadBytes(File("MAP.DAT"));
  ASSERT_EQ(file.size(), kSize);
  EXPECT_EQ(file, BufferBytes());
  EXPECT_EQ(world::TheMapScreen().screenName(), "Screen 1,600");
  // Every cell a cyan light shade on black, Unpassable; everything else 0.
  std::vector<uint8_t> expected(kSize, 0);
  const std::string name = "Screen 1,600";
  expected[0] = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), expected.begin() + 1);
  for (size_t cell = 31; cell < 9631; cell += 6) {
    expected[cell] = 3;
    expected[cell + 2] = 176;
  }
  EXPECT_EQ(file, expected);
}

TEST_F(MapFileTest, ANewScreenGoesAfterTheLastWholeRecord) {
  struct Case {
    size_t extraBytes;  // a part of a record at the end
  } cases[] = {{0}, {5000}};
  for (const Case& c : cases) {
    auto before = MapFile(57);
    before.resize(before.size() + c.extraBytes, 0xAB);
    WriteBytes(File("MAP.DAT"), before);
    EXPECT_EQ(world::CreateScreen(5), 58);
    EXPECT_EQ(world::MapRecordCount(), 58);
    const auto after = ReadBytes(File("MAP.DAT"));
    ASSERT_EQ(after.size(), 58 * kSize);
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 652707, before.begin()));
    EXPECT_EQ(RecordOf(after, 58), BufferBytes());
    EXPECT_EQ(world::TheMapScreen().screenName(), "Screen 5");
  }
}

TEST_F(MapFileTest, LoadAndSaveTouchOneRecordAndKeepEveryReservedByte) {
  const auto before = MapFile(3);
  WriteBytes(File("MAP.DAT"), before);
  world::LoadScreen(2);
  EXPECT_EQ(BufferBytes(), RecordOf(before, 2));
  world::TheMapScreen().setCellGlyph(80, 20, 'Z');
  world::SaveScreen(2);
  auto expected = before;
  expected[kSize + 9625 + 2] = 'Z';
  EXPECT_EQ(ReadBytes(File("MAP.DAT")), expected);
  EXPECT_EQ(world::MapRecordCount(), 1601);  // only an append by CreateScreen sets it
}

TEST_F(MapFileTest, ImportReadsTheImportFileAndExportAppendsOrCreates) {
  const auto other = MapFile(4);
  WriteBytes(File("OTHER.DAT"), other);
  game::SetImportPath(File("OTHER.DAT"));
  world::ImportScreen(4);
  EXPECT_EQ(BufferBytes(), RecordOf(other, 4));

  EXPECT_EQ(world::AppendScreenTo(File("NEW.DAT")).record, 1);
  EXPECT_EQ(ReadBytes(File("NEW.DAT")), RecordOf(other, 4));
  EXPECT_EQ(world::AppendScreenTo(File("NEW.DAT")).record, 2);
  auto partial = MapFile(2);
  partial.resize(partial.size() + 17, 1);
  WriteBytes(File("PART.DAT"), partial);
  EXPECT_EQ(world::AppendScreenTo(File("PART.DAT")).record, 3);
  EXPECT_EQ(ReadBytes(File("PART.DAT")).size(), 3 * kSize);
  EXPECT_EQ(world::MapRecordCount(), 1601);
}

// A record that cannot be read is retried for 3 seconds, then reported,
// logged and the program stops; the file is never touched.
TEST_F(MapFileTest, ARecordThatCannotBeReadStopsAfterThreeSeconds) {
  struct Case {
    const char* what;
    int n;
    bool withFile;
    int code;
  } cases[] = {
      {"record 0", 0, true, 100},
      {"negative", -3, true, 100},
      {"past the end", 3, true, 100},
      {"no MAP.DAT", 1, false, 2},
  };
  for (const Case& c : cases) {
    const auto before = MapFile(2);
    unlink(File("MAP.DAT").c_str());
    unlink(File("ERROR.LOG").c_str());
    if (c.withFile) WriteBytes(File("MAP.DAT"), before);
    world::TheMapScreen().bytes.fill(0x55);
    const int64_t start = clock.MsSinceMidnight();
    auto stop = StopOf([&] { world::LoadScreen(c.n); });
    ASSERT_TRUE(stop) << c.what;
    EXPECT_EQ(stop->exitCode, 1) << c.what;
    EXPECT_GE(clock.MsSinceMidnight() - start, 3000) << c.what;
    EXPECT_NE(testing_support::ReadWholeFile(File("ERROR.LOG"))
                  .find("ERROR " + std::to_string(c.code) + " with file MAP.DAT"),
              std::string::npos)
        << c.what;
    if (c.withFile) {
      EXPECT_EQ(ReadBytes(File("MAP.DAT")), before) << c.what;
    }
    EXPECT_EQ(world::TheMapScreen().bytes[0], 0x55) << c.what;  // buffer as it was
  }
}

TEST_F(MapFileTest, AHalfRecordAtTheEndCannotBeLoaded) {
  auto bytes = MapFile(1);
  bytes.resize(kSize + 100, 7);
  WriteBytes(File("MAP.DAT"), bytes);
  auto stop = StopOf([] { world::LoadScreen(2); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(ReadBytes(File("MAP.DAT")), bytes);
}

TEST_F(MapFileTest, SaveStopsWithTheRuntimeErrorReport) {
  // No MAP.DAT to save into: it is not created by a save.
  auto stop = StopOf([] { world::SaveScreen(1); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->exitCode, 2);
  EXPECT_FALSE(testing_support::Exists(File("MAP.DAT")));
}

// Names the operator types at L and E: a typo gives its DOS code and never
// stops; a file that is not a map file is never written over.
TEST_F(MapFileTest, TypedNamesThatFailNeverStop) {
  WriteBytes(File("WORLD.DAT"), std::vector<uint8_t>(6231, 7));
  WriteBytes(File("ONE.DAT"), MapFile(1));
  struct Case {
    const char* name;
    int importCode;  // of record 2
    int exportCode;
    bool notAMapFile;
  } cases[] = {
      {"gone/X.DAT", 3, 3, false},
      {"NONE.DAT", 2, 0, false},
      {"WORLD.DAT", 100, 0, true},
      {"ONE.DAT", 100, 0, false},
  };
  for (const Case& c : cases) {
    const auto before =
        testing_support::Exists(File(c.name)) ? ReadBytes(File(c.name)) : std::vector<uint8_t>{};
    const auto buffer = BufferBytes();
    game::SetImportPath(File(c.name));
    EXPECT_EQ(world::ImportScreen(2), c.importCode) << c.name;
    EXPECT_EQ(BufferBytes(), buffer) << c.name;
    const world::ExportResult result = world::AppendScreenTo(File(c.name));
    EXPECT_EQ(result.dosError, c.exportCode) << c.name;
    EXPECT_EQ(result.notAMapFile, c.notAMapFile) << c.name;
    if (c.notAMapFile) {
      EXPECT_EQ(ReadBytes(File(c.name)), before) << c.name;
    }
  }
  EXPECT_FALSE(testing_support::Exists(dir / "gone"));
}

// The defaults are found in any letter case, as the data files are.
TEST_F(MapFileTest, DefaultImportAndExportNamesInLowerCase) {
  WriteBytes(File("map.dat"), MapFile(2));
  WriteBytes(File("crap.dat"), MapFile(1));
  EXPECT_EQ(game::ImportPath(), File("map.dat"));
  EXPECT_EQ(world::ImportScreen(2), 0);
  EXPECT_EQ(BufferBytes(), RecordOf(MapFile(2), 2));
  EXPECT_EQ(world::AppendScreenTo(game::ExportPath()).record, 2);
  EXPECT_FALSE(testing_support::Exists(File("CRAP.DAT")));
}

TEST_F(MapFileTest, AMapDatThatIsThereButCannotBeOpenedHalts) {
  // A link whose target is gone: the name is there, the file cannot be opened.
  ASSERT_EQ(symlink((dir / "nowhere/MAP.DAT").c_str(), File("MAP.DAT").c_str()), 0);
  auto stop = StopOf([] { world::CreateScreen(1); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->exitCode, 1);
  EXPECT_EQ(stop->shellLines, (std::vector<std::string>{"MAP.DAT not found!", "Halting!"}));
  EXPECT_EQ(world::MapRecordCount(), 1601);
}

// Writes past a size limit fail as on a full disk, part way through a
// screen: the failure is shown, the session goes on, and MAP.DAT keeps its
// bytes and its length (an append is cut back, a screen written over in
// place gets its old bytes back). The screen stays in the buffer.
TEST_F(MapFileTest, AFailedScreenWriteIsShownAndTheFileKeepsWhatItHeld) {
  struct Case {
    const char* what;
    std::function<bool()> save;
  };
  const Case cases[] = {
      {"append", [] { return world::CreateScreen(9) != 0; }},
      {"record 2 in place", [] { return world::SaveScreen(2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = MapFile(2);
    WriteBytes(File("MAP.DAT"), before);
    world::InitMapState();
    world::TheMapScreen().setScreenName("Kept here");
    bool saved = true;
    std::string shown;
    // 100 bytes into record 2.
    testing_support::UnderFileSizeLimit(kSize + 100, [&] {
      shown = testing_support::WindowTextWhile(keys, [&] { saved = c.save(); });
    });
    EXPECT_FALSE(saved);
    EXPECT_NE(shown.find("MAP.DAT was not saved"), std::string::npos) << shown;
    EXPECT_NE(shown.find("while writing (File too large)"), std::string::npos) << shown;
    EXPECT_EQ(ReadBytes(File("MAP.DAT")), before);
    EXPECT_EQ(world::MapRecordCount(), 1601);
  }
  EXPECT_EQ(world::TheMapScreen().screenName(), "Kept here");
}

// A node holds MAP.DAT for 3 seconds: the new screen waits for it and is
// appended; the file is never created afresh. A node that never lets go
// stops the program with the file as it was.
TEST_F(MapFileTest, AHeldMapDatIsWaitedForAndAppendedTo) {
  const auto before = MapFile(2);
  WriteBytes(File("MAP.DAT"), before);
  auto node = testing_support::HoldFile(File("MAP.DAT"), common::WriteExclusive);
  ASSERT_EQ(node->openResult(), 0);
  testing_support::ReleaseLater release(clock, *node, 3000);
  EXPECT_EQ(world::CreateScreen(7), 3);
  EXPECT_TRUE(release.acknowledged());
  EXPECT_GE(clock.SleptMs(), 3000);
  const auto after = ReadBytes(File("MAP.DAT"));
  ASSERT_EQ(after.size(), 3 * kSize);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
  EXPECT_EQ(world::MapRecordCount(), 3);
}

TEST_F(MapFileTest, AMapDatHeldForGoodIsShownAndStaysAsItWas) {
  const auto before = MapFile(2);
  WriteBytes(File("MAP.DAT"), before);
  auto node = testing_support::HoldFile(File("MAP.DAT"), common::WriteExclusive);
  ASSERT_EQ(node->openResult(), 0);
  int created = -1;
  std::string shown =
      testing_support::WindowTextWhile(keys, [&] { created = world::CreateScreen(1); });
  EXPECT_EQ(created, 0);
  EXPECT_NE(shown.find("MAP.DAT was not saved"), std::string::npos) << shown;
  EXPECT_NE(shown.find("File access denied while opening"), std::string::npos) << shown;
  EXPECT_GE(clock.SleptMs(), 10000);
  EXPECT_EQ(ReadBytes(File("MAP.DAT")), before);
  EXPECT_EQ(world::MapRecordCount(), 1601);
  bool saved = true;
  shown = testing_support::WindowTextWhile(keys, [&] { saved = world::SaveScreen(1); });
  EXPECT_FALSE(saved);
  EXPECT_NE(shown.find("MAP.DAT was not saved"), std::string::npos) << shown;
  EXPECT_EQ(ReadBytes(File("MAP.DAT")), before);
}

}  // namespace
