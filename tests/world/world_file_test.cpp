#include "world/world_file.h"

#include <gtest/gtest.h>

#include "common/file_helpers.h"
#include "common/files.h"
#include "support/shell_fixture.h"
#include "support/watched_keys.h"
#include "world/world_test_helpers.h"

namespace {

using testing_support::ReadBytes;
using testing_support::WriteBytes;
using world_testing::Pattern;
using world_testing::StopOf;

class WorldFileTest : public testing_support::ShellTest {};

TEST_F(WorldFileTest, TheFirstLoadCreatesANamedEmptyWorld) {
  world::LoadWorld();
  std::vector<uint8_t> expected(6231, 0);
  const std::string name = "KELP II:  Saltmarch, by Orvandel";
  expected[0] = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), expected.begin() + 1);
  EXPECT_EQ(ReadBytes(File("WORLD.DAT")), expected);
  EXPECT_EQ(world::TheWorldRecord().worldName(), name);
}

// The change goes into the file as it is on disk: every other byte, and
// whatever a longer file holds after the record, stays.
TEST_F(WorldFileTest, AChangeKeepsEveryOtherByteEvenPastTheRecord) {
  auto bytes = Pattern(7000);
  WriteBytes(File("WORLD.DAT"), bytes);
  world::LoadWorld();
  world::TheWorldRecord().setBlockMap(1600, 0x0102);
  world::SaveWorld();
  auto expected = bytes;
  expected[3259] = 0x02;
  expected[3260] = 0x01;
  EXPECT_EQ(ReadBytes(File("WORLD.DAT")), expected);
}

// A node whose emulator shows no lock writes its bytes between the load and
// the save: they stay, beside the operator's change.
TEST_F(WorldFileTest, ANodesWriteBetweenLoadAndSaveIsKept) {
  auto bytes = Pattern(6231);
  WriteBytes(File("WORLD.DAT"), bytes);
  world::LoadWorld();
  world::TheWorldRecord().setBlockMap(1600, 0x0102);
  auto expected = bytes;
  expected[3448] = 0xF9;
  expected[5900] = 0x67;
  WriteBytes(File("WORLD.DAT"), expected);
  world::SaveWorld();
  expected[3259] = 0x02;
  expected[3260] = 0x01;
  EXPECT_EQ(ReadBytes(File("WORLD.DAT")), expected);
}

TEST_F(WorldFileTest, AShortOrMissingWorldStopsAndTheFileStays) {
  struct Case {
    const char* what;
    size_t size;
    int code;
  } cases[] = {{"empty", 0, 100}, {"one byte short", 6230, 100}};
  for (const Case& c : cases) {
    const auto bytes = Pattern(c.size);
    WriteBytes(File("WORLD.DAT"), bytes);
    auto stop = StopOf([] { world::LoadWorld(); });
    ASSERT_TRUE(stop) << c.what;
    EXPECT_EQ(stop->exitCode, c.code) << c.what;
    EXPECT_EQ(ReadBytes(File("WORLD.DAT")), bytes) << c.what;
  }
  game::SetDataDirectory(dir.path() + "gone/");
  auto stop = StopOf([] { world::LoadWorld(); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->exitCode, 3);  // "Path not found"
  EXPECT_EQ(stop->shellLines.at(0), "Runtime error 3 at creating WORLD.DAT.");
}

// A node holds WORLD.DAT while it plays. The file must never be taken for
// missing and replaced by a fresh world.
TEST_F(WorldFileTest, AHeldWorldIsReadOrWaitedForNeverReplaced) {
  auto bytes = Pattern(6231);
  WriteBytes(File("WORLD.DAT"), bytes);
  common::RecordFile held;
  struct Case {
    uint8_t kind;
    int exitCode;  // 0: loads
  } cases[] = {{common::WriteDenyNone, 0}, {common::WriteExclusive, 5}};
  for (const Case& c : cases) {
    testing_support::HolderProcess node(
        [&] {
          common::SetOpenMode(c.kind);
          return held.OpenExisting(File("WORLD.DAT"), 1);
        },
        [&] { held.Close(); });
    ASSERT_EQ(node.openResult(), 0);
    world::TheWorldRecord().bytes.fill(0);
    auto stop = StopOf([] { world::LoadWorld(); });
    EXPECT_EQ(stop ? stop->exitCode : 0, c.exitCode);
    if (c.exitCode == 0) {
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), world::TheWorldRecord().bytes.begin()));
      // Writing while the node has it open is refused, shown, and nothing is
      // written; the change is dropped and the session goes on.
      world::TheWorldRecord().setBlockMap(1, 77);
      bool saved = true;
      const std::string shown =
          testing_support::WindowTextWhile(keys, [&] { saved = world::SaveWorld(); });
      EXPECT_FALSE(saved);
      EXPECT_NE(shown.find("WORLD.DAT was not saved"), std::string::npos) << shown;
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), world::TheWorldRecord().bytes.begin()));
    }
    EXPECT_EQ(ReadBytes(File("WORLD.DAT")), bytes);
  }
}

// A disk that refuses part way through the record: shown, the bytes written
// go back, and the change is dropped with the world as the file holds it.
TEST_F(WorldFileTest, AFailedWorldWriteIsShownAndTheFileKeepsWhatItHeld) {
  const auto bytes = Pattern(6231, 5);
  WriteBytes(File("WORLD.DAT"), bytes);
  world::LoadWorld();
  world::TheWorldRecord().setWorldName("Changed");
  bool saved = true;
  std::string shown;
  testing_support::UnderFileSizeLimit(30, [&] {
    shown = testing_support::WindowTextWhile(keys, [&] { saved = world::SaveWorld(); });
  });
  EXPECT_FALSE(saved);
  EXPECT_NE(shown.find("WORLD.DAT was not saved"), std::string::npos) << shown;
  EXPECT_NE(shown.find("while writing (File too large)"), std::string::npos) << shown;
  EXPECT_EQ(ReadBytes(File("WORLD.DAT")), bytes);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), world::TheWorldRecord().bytes.begin()));
}

}  // namespace
