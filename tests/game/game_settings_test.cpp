#include "game/game_settings.h"

#include <gtest/gtest.h>

#include "common/file_helpers.h"
#include "common/files.h"
#include "platform/stop.h"
#include "support/shell_fixture.h"
#include "support/watched_keys.h"

namespace {

using testing_support::ReadBytes;
using testing_support::ShellTest;
using testing_support::WriteBytes;

// Every byte of a fresh GAME.DAT, as the game expects it.
std::vector<uint8_t> NewGameFile() {
  std::vector<uint8_t> bytes(2222, 0);
  bytes[8] = 15;
  const std::string path = "C:\\WINDOWS\\COMMAND\\EDIT.COM";
  bytes[162] = static_cast<uint8_t>(path.size());
  std::copy(path.begin(), path.end(), bytes.begin() + 163);
  bytes[223] = 100;
  bytes[227] = 100;
  bytes[231] = 1;
  return bytes;
}

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

TEST(GameSettingsRecord, EachAccessorChangesOnlyItsOwnBytes) {
  struct Case {
    const char* name;
    void (*change)(game::GameSettings&);
    size_t offset, size;
  } cases[] = {
      {"inactiveDays", [](game::GameSettings& s) { s.setInactiveDays(-2); }, 8, 4},
      {"editorPath", [](game::GameSettings& s) { s.setEditorPath(std::string(70, 'e')); }, 162, 61},
      {"pollMilliseconds", [](game::GameSettings& s) { s.setPollMilliseconds(0x01020304); }, 223,
       4},
      {"unlabelledSetting", [](game::GameSettings& s) { s.setUnlabelledSetting(0); }, 227, 4},
      {"bufferKeystrokes", [](game::GameSettings& s) { s.setBufferKeystrokesByte(0x5a); }, 231, 1},
  };
  for (const Case& c : cases) {
    game::GameSettings s;
    auto pattern = Pattern(2222);
    std::copy(pattern.begin(), pattern.end(), s.bytes.begin());
    c.change(s);
    for (size_t i = 0; i < 2222; ++i) {
      if (i < c.offset || i >= c.offset + c.size) {
        ASSERT_EQ(s.bytes[i], pattern[i]) << c.name << " " << i;
      }
    }
  }
  game::GameSettings s;
  s.setEditorPath(std::string(70, 'e'));
  EXPECT_EQ(s.editorPath(), std::string(60, 'e'));  // cut to the field
  s.bytes[162] = 200;                               // a length over the field reads as the field
  EXPECT_EQ(s.editorPath().size(), 60u);
  EXPECT_EQ(s.I32(223), s.pollMilliseconds());
}

class GameSettingsTest : public ShellTest {};

TEST_F(GameSettingsTest, FirstRunCreatesTheFileWithItsScreen) {
  keys.Type(" ");  // the MORE prompt
  game::LoadGameSettings();
  EXPECT_EQ(ReadBytes(File("GAME.DAT")), NewGameFile());
  EXPECT_EQ(screen().RowText(3).substr(0, 36), "  ** CREATING THE GAME.DAT FILE **  ");
  EXPECT_EQ(screen().RowText(5).substr(0, 26), "  Done.  You can now play ");
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_GE(clock.SleptMs(), 400);  // the pause on the creation screen
}

TEST_F(GameSettingsTest, ReservedBytesSurviveLoadAndSaveAndALongFileIsCut) {
  auto bytes = Pattern(3000);
  WriteBytes(File("GAME.DAT"), bytes);
  game::LoadGameSettings();
  game::TheGameSettings().setPollMilliseconds(250);
  game::SaveGameSettings();
  auto expected = std::vector<uint8_t>(bytes.begin(), bytes.begin() + 2222);
  expected[223] = 250;
  expected[224] = expected[225] = expected[226] = 0;
  EXPECT_EQ(ReadBytes(File("GAME.DAT")), expected);
}

TEST_F(GameSettingsTest, SaveKeepsWhatTheGameWroteMeanwhile) {
  WriteBytes(File("GAME.DAT"), NewGameFile());
  game::LoadGameSettings();
  game::TheGameSettings().setInactiveDays(30);

  // A node of the game changes its own state and one option meanwhile.
  auto onDisk = NewGameFile();
  onDisk[0] = 0x77;
  onDisk[2000] = 0x42;
  onDisk[223] = 50;
  WriteBytes(File("GAME.DAT"), onDisk);

  game::SaveGameSettings();
  auto expected = onDisk;
  expected[8] = 30;
  EXPECT_EQ(ReadBytes(File("GAME.DAT")), expected);
}

TEST_F(GameSettingsTest, FileFoundWhateverItsLetterCase) {
  auto bytes = NewGameFile();
  bytes[8] = 99;
  WriteBytes(File("game.dat"), bytes);
  game::LoadGameSettings();
  EXPECT_EQ(game::TheGameSettings().inactiveDays(), 99);
  EXPECT_FALSE(testing_support::Exists(File("GAME.DAT")));
}

TEST_F(GameSettingsTest, AFileTooShortStopsWithError100) {
  WriteBytes(File("GAME.DAT"), std::vector<uint8_t>(2221, 0));
  try {
    game::LoadGameSettings();
    FAIL() << "a short GAME.DAT must stop the program";
  } catch (const platform::ProgramStop& stop) {
    EXPECT_EQ(stop.exitCode, 100);
    ASSERT_EQ(stop.shellLines.size(), 1u);
    EXPECT_EQ(stop.shellLines[0].rfind("Runtime error 100 at ", 0), 0u) << stop.shellLines[0];
  }
  EXPECT_EQ(ReadBytes(File("GAME.DAT")).size(), 2221u);  // left as it was
}

// A node holds GAME.DAT as it plays. The file must never be taken for missing
// and replaced by a fresh one.
TEST_F(GameSettingsTest, AHeldFileIsWaitedForNeverReplaced) {
  auto bytes = NewGameFile();
  bytes[8] = 44;
  WriteBytes(File("GAME.DAT"), bytes);
  common::RecordFile held;
  struct Case {
    uint8_t kind;
    int exitCode;  // 0: loads
  } cases[] = {{common::ReadDenyNone, 0}, {common::WriteExclusive, 5}};
  for (const Case& c : cases) {
    testing_support::HolderProcess node(
        [&] {
          common::SetOpenMode(c.kind);
          return held.OpenExisting(File("GAME.DAT"), 1);
        },
        [&] { held.Close(); });
    ASSERT_EQ(node.openResult(), 0);
    int exitCode = 0;
    try {
      game::LoadGameSettings();
    } catch (const platform::ProgramStop& stop) {
      exitCode = stop.exitCode;
    }
    EXPECT_EQ(exitCode, c.exitCode);
    if (c.exitCode == 0) {
      EXPECT_EQ(game::TheGameSettings().inactiveDays(), 44);
    }
    EXPECT_EQ(ReadBytes(File("GAME.DAT")), bytes);
  }
}

// A node that opened GAME.DAT in compatibility mode (as a create does) and
// keeps it open: Quit & Save goes through beside it, still puts only the
// operator's changes into what the node wrote, and cuts a long file.
TEST_F(GameSettingsTest, SaveGoesThroughBesideACompatibilityModeHolder) {
  auto bytes = Pattern(3000);
  WriteBytes(File("GAME.DAT"), bytes);
  game::LoadGameSettings();
  game::TheGameSettings().setInactiveDays(30);

  common::RecordFile held;
  testing_support::HolderProcess node(
      [&] {
        common::SetOpenMode(common::ReadWriteCompat);
        if (int code = held.OpenExisting(File("GAME.DAT"), 1)) return code;
        const uint8_t mark = 0x42;
        if (int code = held.Seek(2000)) return code;
        return held.Write(&mark);  // the node's own state, written meanwhile
      },
      [&] { held.Close(); });
  ASSERT_EQ(node.openResult(), 0);

  int exitCode = 0;
  try {
    game::SaveGameSettings();
  } catch (const platform::ProgramStop& stop) {
    exitCode = stop.exitCode;
  }
  EXPECT_EQ(exitCode, 0);
  auto expected = std::vector<uint8_t>(bytes.begin(), bytes.begin() + 2222);
  expected[2000] = 0x42;
  expected[8] = 30;
  expected[9] = expected[10] = expected[11] = 0;
  EXPECT_EQ(ReadBytes(File("GAME.DAT")), expected);
}

// A file in a directory that is not there cannot be made: the screen says
// why, and the session goes on with the settings in memory.
TEST_F(GameSettingsTest, AGameFileThatCannotBeMadeIsShownAndTheSessionGoesOn) {
  game::SetDataDirectory(dir.path() + "gone/");
  const std::string shown =
      testing_support::WindowTextWhile(keys, [] { game::LoadGameSettings(); });
  EXPECT_NE(shown.find("GAME.DAT was not saved"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Path not found while opening"), std::string::npos) << shown;
  EXPECT_EQ(game::TheGameSettings().inactiveDays(), 15);
  EXPECT_FALSE(game::SaveGameSettings());
}

}  // namespace
