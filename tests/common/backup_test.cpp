// Copies of the data files before a session's first change: which writes
// make one, what it holds beside a node, the versions kept, and copies that
// cannot be made.
#include "common/backup.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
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
  // The session's folder, made by its first copy.
  std::string Folder() const { return common::BackupFolder(); }
  // A session that saves text as GAME.DAT the way the editors save.
  void Session(const std::string& name, const std::string& text) {
    common::StartBackupSession(dir.path());
    const common::SaveResult saved =
        common::SaveWholeFile(dir / name, 1, std::vector<uint8_t>(text.begin(), text.end()));
    ASSERT_TRUE(saved.ok()) << saved.step;
  }
  // The numbered folders in backup/, oldest first.
  std::vector<std::string> Numbered() const {
    std::vector<std::string> folders;
    for (const std::string& name : Listing(dir / "backup"))
      if (name.size() > 7 && name[6] == '_' && name[0] >= '0' && name[0] <= '9')
        folders.push_back(name);
    return folders;
  }
  // What they hold of name, newest first.
  std::vector<std::string> Versions(const std::string& name) const {
    std::vector<std::string> versions;
    std::vector<std::string> folders = Numbered();
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
      if (const std::string copy = dir / "backup/" + *folder + "/" + name; Exists(copy))
        versions.push_back(ReadWholeFile(copy));
    return versions;
  }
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

  const std::string first = Folder();
  ASSERT_EQ(first.rfind(dir / "backup/000001_", 0), 0u) << first;
  std::vector<std::string> expected = dataFiles;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(Folder()), expected);
  for (const auto& name : dataFiles) {
    EXPECT_EQ(Copy(name), "old " + name) << name;
    EXPECT_EQ(ReadWholeFile(dir / name), "second") << name;
  }
  EXPECT_EQ(Listing(dir / "backup").size(), 1u);
  // The data file was copied, never moved: a node's open still names it.
  struct stat after {};
  ASSERT_EQ(stat((dir / "MAP.DAT").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_TRUE(common::TakeBackupProblems().empty());

  // The next session copies again, into its own folder, numbered next.
  common::StartBackupSession(dir.path());
  Write(dir / "GAME.DAT", "third");
  EXPECT_EQ(Folder().rfind(dir / "backup/000002_", 0), 0u) << Folder();
  EXPECT_EQ(Copy("GAME.DAT"), "second");
  EXPECT_EQ(ReadWholeFile(first + "GAME.DAT"), "old GAME.DAT");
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

// What is kept is each file's newest ten versions, whatever the sessions
// did: sessions that change nothing make no copy, identical versions are
// one file, a file changed once long ago keeps its copy, and folders are
// taken in the order they were made, never by the time in their names.
TEST_F(BackupTest, EachFileKeepsItsNewestTenVersions) {
  const std::string root = dir / "backup/";
  // Made before: older folders of the earlier shape, a link, things of the
  // operator's own, and a folder whose time lies (a clock set wrong) but
  // whose number says it came after the older ones.
  fs::create_directories(root + "2026-12-01_120000");
  WriteWholeFile(root + "2026-12-01_120000/GAME.DAT", "oldest");
  TempDir outside;
  WriteWholeFile(outside / "GAME.DAT", "not mine");
  fs::create_directory_symlink(outside.path(), root + "2026-11-30_000000");
  fs::create_directories(root + "notes");
  WriteWholeFile(root + "README", "mine");
  fs::create_directories(root + "000007_1999-01-01_000000Z");
  WriteWholeFile(root + "000007_1999-01-01_000000Z/GAME.DAT", "v0");

  WriteWholeFile(dir / "MAP.DAT", "map 1");
  WriteWholeFile(dir / "GAME.DAT", "v1");
  common::StartBackupSession(dir.path());
  Write(dir / "MAP.DAT", "map 2");
  for (int session = 2; session <= 13; ++session) {
    Session("GAME.DAT", "v" + std::to_string(session));
    Session("GAME.DAT", "v" + std::to_string(session));  // a look only: nothing written
  }
  // One folder per session that changed something.
  const std::vector<std::string> folders = Numbered();
  ASSERT_EQ(folders.size(), 13u);
  EXPECT_EQ(folders.front().substr(0, 7), "000008_");
  EXPECT_EQ(folders.back().substr(0, 7), "000020_");

  std::vector<std::string> expected;
  for (int v = 12; v >= 3; --v) expected.push_back("v" + std::to_string(v));
  EXPECT_EQ(Versions("GAME.DAT"), expected);
  EXPECT_EQ(Versions("MAP.DAT"), std::vector<std::string>{"map 1"});
  // The first folder of this run still holds MAP.DAT: it and every folder
  // made after it stay, emptied or not; the older ones were emptied and go.
  EXPECT_FALSE(Exists(root + "2026-12-01_120000"));
  EXPECT_FALSE(Exists(root + "000007_1999-01-01_000000Z"));
  EXPECT_TRUE(Exists(outside / "GAME.DAT"));
  EXPECT_TRUE(Exists(root + "README"));
  EXPECT_TRUE(Exists(root + "notes"));

  // A version equal to the newest kept is a second name for it.
  WriteWholeFile(dir / "GAME.DAT", "v12");
  Session("GAME.DAT", "v14");
  struct stat newest {
  }, previous{};
  ASSERT_EQ(stat((Folder() + "GAME.DAT").c_str(), &newest), 0);
  ASSERT_EQ(stat((root + folders.back() + "/GAME.DAT").c_str(), &previous), 0);
  EXPECT_EQ(newest.st_ino, previous.st_ino);
  EXPECT_EQ(newest.st_nlink, 2u);
}

// The copy has the mode of the file; a copy cut short is never left under
// the file's name, and the program is not ended by the size limit.
TEST_F(BackupTest, ACopyIsWholeUnderItsNameAndKeepsTheMode) {
  WriteWholeFile(dir / "TRADER.DAT", std::string(5000, 't'));
  ASSERT_EQ(chmod((dir / "TRADER.DAT").c_str(), 0600), 0);
  WriteWholeFile(dir / "MAP.DAT", std::string(5000, 'm'));
  Write(dir / "TRADER.DAT", "x", common::WriteOpen::InPlace);
  struct stat info {};
  ASSERT_EQ(stat((Folder() + "TRADER.DAT").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);

  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit limited = before;
  limited.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &limited);
  common::SetOpenMode(common::WriteDenyNone);
  common::RecordFile file;
  const int opened = common::OpenForWriting(file, dir / "MAP.DAT", 1, common::WriteOpen::InPlace);
  const int written = file.WriteBytes(reinterpret_cast<const uint8_t*>("y"), 1);
  setrlimit(RLIMIT_FSIZE, &before);
  ASSERT_EQ(opened, 0);
  EXPECT_EQ(written, 0);
  file.Close();
  EXPECT_EQ(Listing(Folder()), std::vector<std::string>{"TRADER.DAT"});
  EXPECT_EQ(
      common::TakeBackupProblems(),
      std::vector<std::string>{"Could not back up MAP.DAT (Disk write error: File too large)."});
}

// Each cause is named once, and then each file left without a copy: on the
// screen at the next key wait, in a window that leaves the screen as it was.
TEST_F(BackupTest, ACopyThatCannotBeMadeIsShownAndTheChangeGoesOn) {
  struct Case {
    const char* what;
    std::function<void()> make;
    std::vector<std::string> told;
  } cases[] = {
      {"backup is a file",
       [this] { WriteWholeFile(dir / "backup", "not a folder"); },
       {"Could not back up GAME.DAT (Path not found: Not a directory).",
        "ITEMS.DAT was changed without a copy."}},
      {"backup is a link",
       [this] { fs::create_directory_symlink("/tmp", (dir / "backup").c_str()); },
       {"Backups are off: " + dir.path() + "backup is a symbolic link.",
        "GAME.DAT was changed without a copy.", "ITEMS.DAT was changed without a copy."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "backup");
    c.make();
    common::StartBackupSession(dir.path());
    WriteWholeFile(dir / "GAME.DAT", "old");
    WriteWholeFile(dir / "ITEMS.DAT", "old");
    Write(dir / "GAME.DAT", "new");
    Write(dir / "ITEMS.DAT", "new");
    EXPECT_EQ(ReadWholeFile(dir / "GAME.DAT"), "new");
    EXPECT_EQ(ReadWholeFile(dir / "ITEMS.DAT"), "new");
    EXPECT_EQ(common::TakeBackupProblems(), c.told);
  }
  EXPECT_FALSE(Exists(std::string("/tmp/") + common::BackupFolderName(1, 0, 0, 0, 0, 0, 0)));

  fs::remove_all(dir / "backup");
  WriteWholeFile(dir / "backup", "not a folder");
  common::StartBackupSession(dir.path());
  Write(dir / "GAME.DAT", "newer");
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
  EXPECT_NE(shown.RowText(10).find("Could not back up GAME.DAT (Path not found: Not a directory)."),
            std::string::npos)
      << shown.RowText(10);
  EXPECT_EQ(watched.seen[1], before);
  EXPECT_TRUE(common::TakeBackupProblems().empty());
}

}  // namespace
