// Copies of the data files before a session's first change: which writes
// make one, what it holds beside a node, the folders kept, and a copy that
// cannot be made.
#include "common/backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_helpers.h"
#include "common/files.h"
#include "console/keys.h"
#include "support/console_fixture.h"
#include "support/temp_dir.h"
#include "support/watched_keys.h"

namespace {

using testing_support::Exists;
using testing_support::ReadWholeFile;
using testing_support::TempDir;
using testing_support::WriteWholeFile;
namespace fs = std::filesystem;

class BackupTest : public testing_support::ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    clock.SetYear(2026);
    clock.SetDate(12, 14);
    clock.Set(9, 30, 5, 0);
    common::StartBackupSession(dir.path());
  }
  void TearDown() override {
    common::StartBackupSession("");
    ConsoleTest::TearDown();
  }
  // Writes text over path as the editors do: through the one write open.
  void Write(const std::string& path, const std::string& text,
             common::WriteOpen how = common::WriteOpen::Replace) {
    common::SetOpenMode(common::WriteDenyNone);
    common::RecordFile file;
    ASSERT_EQ(common::OpenForWriting(file, path, 1, how), 0) << path;
    ASSERT_EQ(file.WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0);
    ASSERT_EQ(file.Close(), 0);
  }
  std::string Copy(const std::string& name) const { return ReadWholeFile(Folder() + name); }
  // The session's folder, named by the clock at its first copy.
  std::string Folder() const { return common::BackupFolder(); }
  std::vector<std::string> Listing(const std::string& path) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir;
};

TEST_F(BackupTest, TheFirstWriteOfEachDataFileCopiesItOnce) {
  const std::vector<std::string> dataFiles = {"GAME.DAT",  "items.dat", "NODE12.DAT",
                                              "WORLD.DAT", "MAP.DAT",   "TRADER.DAT"};
  const std::vector<std::string> others = {"CRAP.DAT", "ITEMS.TXT", "NODE.DAT", "NODEX1.DAT",
                                           "GAME.DAT.OLD"};
  for (const auto& name : dataFiles) WriteWholeFile(dir / name, "old " + name);
  for (const auto& name : others) WriteWholeFile(dir / name, "old " + name);
  TempDir elsewhere;
  WriteWholeFile(elsewhere / "MAP.DAT", "an export file");
  struct stat before {};
  ASSERT_EQ(stat((dir / "MAP.DAT").c_str(), &before), 0);

  for (const char* text : {"first", "second"}) {
    Write(elsewhere / "MAP.DAT", text);
    for (const auto& name : dataFiles) Write(dir / name, text);
    for (const auto& name : others) Write(dir / name, text);
    // Not there before its first write: nothing to copy.
    Write(dir / "NODE2.DAT", text);
  }

  ASSERT_EQ(Folder(), dir / "backup/2026-12-14_093005/");
  std::vector<std::string> expected = dataFiles;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(Folder()), expected);
  for (const auto& name : dataFiles) {
    EXPECT_EQ(Copy(name), "old " + name) << name;
    EXPECT_EQ(ReadWholeFile(dir / name), "second") << name;
  }
  EXPECT_EQ(Listing(dir / "backup"), std::vector<std::string>{"2026-12-14_093005"});
  // The data file was copied, never moved: a node's open still names it.
  struct stat after {};
  ASSERT_EQ(stat((dir / "MAP.DAT").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_FALSE(common::TakeBackupProblem().has_value());

  // The next session copies again, into its own folder.
  clock.Set(9, 31, 0, 0);
  common::StartBackupSession(dir.path());
  Write(dir / "GAME.DAT", "third");
  EXPECT_EQ(Folder(), dir / "backup/2026-12-14_093100/");
  EXPECT_EQ(Copy("GAME.DAT"), "second");
  EXPECT_EQ(ReadWholeFile(dir / "backup/2026-12-14_093005/GAME.DAT"), "old GAME.DAT");
}

// A node reads MAP.DAT so that nobody may write it for a moment, and
// another node reads it all along: the write waits, and the copy taken
// when it may go on, beside the other reader, is the file as it was.
TEST_F(BackupTest, TheCopyWaitsForANodeThatHoldsTheFile) {
  const std::string path = dir / "MAP.DAT";
  const std::string original(3 * 11451, 'm');
  WriteWholeFile(path, original);
  auto reading = testing_support::HoldFile(path, common::ReadDenyNone);
  auto denyingWrites = testing_support::HoldFile(path, common::ReadDenyWrite);
  ASSERT_EQ(reading->openResult(), 0);
  ASSERT_EQ(denyingWrites->openResult(), 0);
  testing_support::ReleaseLater release(clock, *denyingWrites, 1500);

  Write(path, "new", common::WriteOpen::InPlace);
  EXPECT_TRUE(release.acknowledged());
  EXPECT_GE(clock.SleptMs(), 1500);
  EXPECT_TRUE(Copy("MAP.DAT") == original) << "the copy is the file before the write";
  EXPECT_EQ(ReadWholeFile(path).substr(0, 4), "newm");
}

TEST_F(BackupTest, TheNewestTenSessionFoldersAreKept) {
  const std::string root = dir / "backup/";
  for (int day = 1; day <= 11; ++day)
    fs::create_directories(root + common::BackupFolderName(2026, 12, day, 12, 0, 0));
  fs::create_directories(root + "2026-12-14_093005");  // a session of the same second
  fs::create_directories(root + "notes");
  WriteWholeFile(root + "README", "mine");
  TempDir outside;
  WriteWholeFile(outside / "keep.txt", "x");
  fs::create_directory_symlink(outside.path(), root + "2026-11-30_000000");
  WriteWholeFile(dir / "WORLD.DAT", "world");

  Write(dir / "WORLD.DAT", "changed");

  EXPECT_EQ(ReadWholeFile(root + "2026-12-14_093005-2/WORLD.DAT"), "world");
  std::vector<std::string> expected = {"2026-11-30_000000", "README", "notes", "2026-12-14_093005",
                                       "2026-12-14_093005-2"};
  for (int day = 4; day <= 11; ++day)
    expected.push_back(common::BackupFolderName(2026, 12, day, 12, 0, 0));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(root), expected);
  EXPECT_TRUE(Exists(outside / "keep.txt"));
}

// backup/ is a file here, so no folder can be made: the change is made all
// the same, and the operator hears of it once, at the next key wait, in a
// window that leaves the screen as it was.
TEST_F(BackupTest, ACopyThatCannotBeMadeIsShownOnceAndTheChangeGoesOn) {
  WriteWholeFile(dir / "backup", "not a folder");
  WriteWholeFile(dir / "GAME.DAT", "old");
  WriteWholeFile(dir / "ITEMS.DAT", "old");
  Write(dir / "GAME.DAT", "new");
  Write(dir / "ITEMS.DAT", "new");
  EXPECT_EQ(ReadWholeFile(dir / "GAME.DAT"), "new");
  EXPECT_EQ(ReadWholeFile(dir / "ITEMS.DAT"), "new");

  console::MoveCursor(5, 7);
  const console::Screen before = screen();
  testing_support::WatchedKeys watched(keys);
  platform::SetKeySource(&watched);
  keys.Press(platform::Char('x')).Press(platform::Char('y')).Press(platform::Char('z'));
  EXPECT_EQ(console::ReadKey(), 'y');
  EXPECT_EQ(console::ReadKey(), 'z');  // shown once only
  platform::SetKeySource(&keys);
  ASSERT_EQ(watched.seen.size(), 3u);
  const console::Screen& shown = watched.seen[0];
  EXPECT_NE(shown.RowText(8).find(" BACKUP FAILED "), std::string::npos) << shown.RowText(8);
  EXPECT_EQ(shown.RowText(10).substr(9, 44), "Could not back up GAME.DAT (Path not found).");
  EXPECT_EQ(watched.seen[1], before);
  EXPECT_FALSE(common::TakeBackupProblem().has_value());
}

}  // namespace
