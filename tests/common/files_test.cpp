/*
 * Tests the shared-file layer, which mimics DOS file sharing. It covers open mode bytes,
 * RecordFile's fixed-size records, existence checks, deletion, copying, appending lines,
 * SharedTextFile's buffered lines, RetryWhileDenied, stops on failure, the new-file probe,
 * read-only files, name lookup in another case, and TextReader. Results are DOS codes, with 2 for
 * "File not found" and 5 for "File access denied". The other node is a child process from
 * HoldFile, so sharing is tested between real processes. ReleaseLater lets that child go once the
 * fake clock has moved on, so waits take fake sleeps and not real time.
 */
#include "common/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "common/file_helpers.h"
#include "platform/stop.h"
#include "support/console_fixture.h"

namespace {

using common::OpenMode;
using common::RecordFile;
using common::SetOpenMode;
using testing_support::HoldFile;
using testing_support::ReadWholeFile;
using testing_support::ReleaseLater;
using testing_support::ScratchDirectory;
using testing_support::WriteWholeFile;

class Files : public testing_support::ConsoleTest {
 protected:
  ScratchDirectory dir;
};

TEST_F(Files, OpenModeBytesByKindAndDosVersion) {
  struct Case {
    int dosMajor;
    uint8_t kind;
    uint8_t mode;
  };
  // From DOS 3 on, the sharing kind sets the share bits (0x20 deny write, 0x10 exclusive, 0x40
  // deny none) beside the access bits. Under DOS 2 only the access bits are left: 0x00 read, 0x01
  // write, 0x02 read and write.
  const Case cases[] = {
      {7, common::ReadDenyWrite, 0x20},   {7, common::WriteExclusive, 0x11},
      {7, common::ReadWriteCompat, 0x02}, {7, common::ReadDenyNone, 0x40},
      {7, common::WriteDenyNone, 0x41},   {3, common::ReadDenyWrite, 0x20},
      {2, common::ReadDenyWrite, 0x00},   {2, common::WriteExclusive, 0x01},
      {2, common::ReadWriteCompat, 0x02}, {2, common::ReadDenyNone, 0x00},
      {2, common::WriteDenyNone, 0x01},
  };
  // Before any SetOpenMode the mode is 0x02, the compatibility read/write byte.
  EXPECT_EQ(OpenMode(), 0x02);
  for (const Case& c : cases) {
    common::SetDosMajorVersion(c.dosMajor);
    SetOpenMode(c.kind);
    EXPECT_EQ(OpenMode(), c.mode) << "DOS " << c.dosMajor << " kind " << int(c.kind);
    // 5 is no kind: the mode just set must survive it.
    SetOpenMode(5);  // not a kind: nothing changes
    EXPECT_EQ(OpenMode(), c.mode);
  }
}

TEST_F(Files, RecordFileReadsAndWritesWholeRecords) {
  const std::string path = dir.File("MAP.DAT");
  RecordFile file;
  // Record size 4: each Write and Read moves exactly four bytes.
  ASSERT_EQ(file.Create(path, 4), 0);
  const uint8_t records[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
  for (const auto& record : records) ASSERT_EQ(file.Write(record), 0);
  EXPECT_EQ(file.RecordCount(), 3);
  uint8_t got[4] = {};
  ASSERT_EQ(file.Seek(1), 0);
  ASSERT_EQ(file.Read(got), 0);
  EXPECT_EQ(std::vector<uint8_t>(got, got + 4), std::vector<uint8_t>({5, 6, 7, 8}));
  // Seeking to record 3 of 3, just past the end, is allowed; reading there gives 100.
  ASSERT_EQ(file.Seek(3), 0);
  EXPECT_EQ(file.Read(got), 100);
  EXPECT_EQ(file.Close(), 0);

  // 10 bytes at 4 per record count as 2 records; the trailing 2 bytes are no record, and reading
  // record 2 gives 100.
  WriteWholeFile(path, std::string(10, 'x'));  // two records and a piece
  SetOpenMode(common::ReadDenyWrite);
  ASSERT_EQ(file.OpenExisting(path, 4), 0);
  EXPECT_EQ(file.RecordCount(), 2);
  ASSERT_EQ(file.Seek(2), 0);
  EXPECT_EQ(file.Read(got), 100);
  // The file was opened with ReadDenyWrite, read access only, so a write is refused with 5.
  EXPECT_EQ(file.Write(records[0]), 5);  // opened for reading only
  file.Close();

  EXPECT_EQ(file.OpenExisting(dir.File("NONE.DAT"), 4), 2);
  // A path through a regular file gives 3, and the failed open leaves the file closed, so Read
  // gives 103.
  EXPECT_EQ(file.OpenExisting(dir.File("MAP.DAT/X"), 4), 3);
  EXPECT_EQ(file.Read(got), 103);
}

TEST_F(Files, ExistsAsDosWouldSee) {
  const std::string path = dir.File("GAME.DAT");
  EXPECT_FALSE(common::FileExists(path));
  EXPECT_FALSE(common::DataFileIsThere(path));
  WriteWholeFile(path, "settings");
  SetOpenMode(common::ReadDenyWrite);
  EXPECT_TRUE(common::FileExists(path));
  // FileExists opens with ReadDenyNone whatever mode the caller set, and leaves that mode set.
  EXPECT_EQ(OpenMode(), 0x40);  // the caller's choice is overridden
  // A directory does not count as a file.
  EXPECT_FALSE(common::FileExists(dir.path()));

  auto holder = HoldFile(path, common::WriteExclusive);
  ASSERT_EQ(holder->openResult(), 0);
  // Another process holds the file exclusively, so FileExists's own open is denied and it answers
  // false.
  EXPECT_FALSE(common::FileExists(path));
  // ...but the sysop's file is there, and must never be replaced.
  EXPECT_TRUE(common::DataFileIsThere(path));
}

TEST_F(Files, DeleteFileSparesHeldFiles) {
  const std::string path = dir.File("TRADER.DAT");
  WriteWholeFile(path, "players");
  {
    auto holder = HoldFile(path, common::ReadWriteCompat);
    ASSERT_EQ(holder->openResult(), 0);
    // Whether the holder opened it in compatibility mode or exclusively, DeleteFile leaves a held
    // file in place.
    common::DeleteFile(path);
    EXPECT_EQ(ReadWholeFile(path), "players");
  }
  {
    auto holder = HoldFile(path, common::WriteExclusive);
    ASSERT_EQ(holder->openResult(), 0);
    common::DeleteFile(path);
    EXPECT_EQ(ReadWholeFile(path), "players");
  }
  // With no holder the file goes; ReadWholeFile then reports it as missing.
  common::DeleteFile(path);
  EXPECT_EQ(ReadWholeFile(path), "<missing>");
  common::DeleteFile(path);  // nothing there: nothing happens
}

TEST_F(Files, CopyFileResults) {
  // "step code" of a copy; ":0" when it went through.
  const auto copy = [](const std::string& from, const std::string& to) {
    const common::SaveResult result = common::CopyFile(from, to);
    return result.step + ":" + std::to_string(result.code);
  };
  const std::string source = dir.File("node1.dat");
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i * 7);
  WriteWholeFile(source, bytes);
  // A hard link and a symbolic link give two more names for the same file.
  ASSERT_EQ(link(source.c_str(), dir.File("hard").c_str()), 0);
  ASSERT_EQ(symlink(source.c_str(), dir.File("soft").c_str()), 0);

  // Copying a file onto itself is refused as "same file" with 5, by any of its names: a "./" path,
  // the hard link or the symlink, in either direction. The bytes are left intact.
  EXPECT_EQ(copy(source, source), "same file:5");
  for (const std::string& other :
       {dir.path() + "./node1.dat", dir.File("hard"), dir.File("soft")}) {
    EXPECT_EQ(copy(source, other), "same file:5") << other;
    EXPECT_EQ(copy(other, source), "same file:5") << other;
    EXPECT_EQ(ReadWholeFile(source), bytes);
  }

  // The name differs from the source only in case, and it is copied as a separate file.
  EXPECT_EQ(copy(source, dir.File("NODE1.DAT")), ":0");
  EXPECT_EQ(ReadWholeFile(dir.File("NODE1.DAT")), bytes);
  // After a copy the open mode is left at 0x20, ReadDenyWrite.
  EXPECT_EQ(OpenMode(), 0x20);

  WriteWholeFile(dir.File("empty"), "");
  WriteWholeFile(dir.File("old"), "old contents");
  // An empty source empties the destination rather than leaving its old bytes.
  EXPECT_EQ(copy(dir.File("empty"), dir.File("old")), ":0");
  EXPECT_EQ(ReadWholeFile(dir.File("old")), "");

  // A source that cannot be read leaves the destination alone.
  EXPECT_EQ(copy(dir.File("missing"), dir.File("old")), "reading:2");
  // A directory as source fails in the reading step with 5; neither failed read touches the
  // destination.
  EXPECT_EQ(copy(dir.path(), dir.File("NODE1.DAT")), "reading:5");
  EXPECT_EQ(ReadWholeFile(dir.File("NODE1.DAT")), bytes);
  // A destination in a directory that does not exist fails when opening, with 3.
  EXPECT_EQ(copy(source, dir.File("no/such/dir")), "opening:3");
  // A device is no file to copy onto.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_EQ(copy(source, "/dev/full"), "opening:5");
  }
}

TEST_F(Files, AppendLineFindsTheAppendPoint) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  };
  const std::string a128(128, 'a');
  // The new line goes at the first Ctrl-Z in the last 128-byte block; after a128 + "x\x1ay\x1a"
  // that is byte 129, so "y\x1a" is dropped. A Ctrl-Z only in an earlier block is ignored, and
  // without one the line goes at the end.
  const std::vector<Case> cases = {
      {"Ctrl-Z in the last block", a128 + "x\x1ay\x1a", a128 + "xNEW\r\n"},
      {"Ctrl-Z only in an earlier block", "\x1a" + a128, "\x1a" + a128 + "NEW\r\n"},
      {"empty file", "", "NEW\r\n"},
      {"exactly 128 bytes", a128, a128 + "NEW\r\n"},
      {"Ctrl-Z at the end", "old\r\n\x1a", "old\r\nNEW\r\n"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("LOG.TXT");
    WriteWholeFile(path, c.before);
    common::AppendLine("NEW", path);
    EXPECT_EQ(ReadWholeFile(path), c.after) << c.what;
  }
  // A file that is not there is created with the line.
  common::AppendLine("first", dir.File("NEW.TXT"));
  EXPECT_EQ(ReadWholeFile(dir.File("NEW.TXT")), "first\r\n");
  // AppendLine leaves the mode at 0x02.
  EXPECT_EQ(OpenMode(), 0x02);
}

TEST_F(Files, SharedTextFileReadsLines) {
  const std::string path = dir.File("VARLIST.DAT");
  const std::string longLine(127, 'L');  // its CR ends one buffer, its LF starts the next
  // Ctrl-Z ends the text, so "hidden" is never read, while the empty line before "last" is kept.
  WriteWholeFile(path, longLine + "\r\nnext\r\n\r\nlast\x1a\r\nhidden\r\n");
  common::SharedTextFile file;
  file.Assign(path);
  ASSERT_EQ(file.OpenInput(), 0);
  // OpenInput leaves the mode at 0x02.
  EXPECT_EQ(OpenMode(), 0x02);
  std::vector<std::string> lines;
  std::string line;
  while (file.ReadLine(line)) lines.push_back(line);
  EXPECT_EQ(lines, std::vector<std::string>({longLine, "next", "", "last"}));
  EXPECT_TRUE(file.AtEnd());
  file.Close();

  WriteWholeFile(path, "no line end");
  ASSERT_EQ(file.OpenInput(), 0);
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, "no line end");
  // The last line is given without a line end, and then ReadLine returns false.
  EXPECT_FALSE(file.ReadLine(line));
  file.Close();

  file.Assign(dir.File("NONE.DAT"));
  // A missing file gives 2 from OpenInput and in LastDosError, and leaves the file closed.
  EXPECT_EQ(file.OpenInput(), 2);
  EXPECT_EQ(common::LastDosError(), 2);
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(Files, SharedTextFileWritesIn128BytePieces) {
  const std::string path = dir.File("ITEMS.TXT");
  common::SharedTextFile file;
  file.Assign(path);
  ASSERT_EQ(file.Create(), 0);
  // Only the first full 128 bytes reach the disk; the last 2 wait in the buffer until the line and
  // Close write them.
  file.Write(std::string(130, 'w'));
  EXPECT_EQ(ReadWholeFile(path).size(), 128u);
  file.WriteLine("!");
  file.Close();
  EXPECT_EQ(ReadWholeFile(path), std::string(130, 'w') + "!\r\n");
}

TEST_F(Files, SharedTextFileRespectsHolders) {
  const std::string path = dir.File("NODE1.DAT");
  WriteWholeFile(path, "line\r\n");
  auto holder = HoldFile(path, common::WriteExclusive);
  ASSERT_EQ(holder->openResult(), 0);
  common::SharedTextFile file;
  file.Assign(path);
  // Another process holds the file exclusively: reading is denied with 5, and so is Create, which
  // must not empty the file either.
  EXPECT_EQ(file.OpenInput(), 5);
  EXPECT_EQ(common::LastDosError(), 5);
  EXPECT_EQ(file.Create(), 5);
  EXPECT_EQ(ReadWholeFile(path), "line\r\n");
}

TEST_F(Files, RetryWhileDeniedWaitsForANode) {
  const std::string path = dir.File("TRADER.DAT");
  WriteWholeFile(path, "players");
  struct Case {
    int hour, minute, second;
    int64_t releaseAfterMs;  // -1: never
    int result;
    int attempts;
    int64_t sleptMs;
  };
  // Released after 3 s, the 7th attempt succeeds after 3000 ms of fake sleep. Never released,
  // RetryWhileDenied gives 5 after 20 attempts and 10000 ms. The runs from 23:59:58 expect the
  // same numbers across midnight.
  const Case cases[] = {
      {12, 0, 0, 3000, 0, 7, 3000},
      {23, 59, 58, 3000, 0, 7, 3000},
      {12, 0, 0, -1, 5, 20, 10000},
      {23, 59, 58, -1, 5, 20, 10000},
  };
  for (const Case& c : cases) {
    clock.Set(c.hour, c.minute, c.second, 0);
    auto holder = HoldFile(path, common::WriteExclusive);
    ASSERT_EQ(holder->openResult(), 0);
    std::optional<ReleaseLater> release;
    // Empty for the never-released cases, so the holder keeps the file until it is destroyed at
    // the end of the iteration.
    if (c.releaseAfterMs >= 0) release.emplace(clock, *holder, c.releaseAfterMs);
    const int64_t sleptBefore = clock.SleptMs();
    int attempts = 0;
    RecordFile file;
    int result = common::RetryWhileDenied([&] {
      ++attempts;
      SetOpenMode(common::ReadDenyWrite);
      return file.OpenExisting(path, 1);
    });
    EXPECT_EQ(result, c.result) << c.hour << ":" << c.minute;
    EXPECT_EQ(attempts, c.attempts) << c.hour << ":" << c.minute;
    // Measured from before this case, since the fake clock's sleep total runs on across the cases.
    EXPECT_EQ(clock.SleptMs() - sleptBefore, c.sleptMs);
    if (release) {
      EXPECT_TRUE(release->acknowledged());
    }
  }
}

// A write that outlasts the rule asks the operator: Retry waits another
// round, Give up ends with 5.
TEST_F(Files, AHeldWriteAsksRetryOrGiveUp) {
  const std::string game = dir.File("GAME.DAT");
  WriteWholeFile(game, "settings");
  std::vector<std::string> asked;
  std::vector<bool> answers;
  // Each call records the path it was asked about and takes the next prepared answer: true retries
  // another round, false gives up.
  common::SetHeldFileChoice([&](const std::string& path) {
    asked.push_back(path);
    const bool retry = answers.front();
    answers.erase(answers.begin());
    return retry;
  });
  struct Case {
    std::vector<bool> answers;
    int succeedsAt;  // the attempt that is granted; 0: never
    int result, attempts, asks;
  } cases[] = {
      {{false}, 0, 5, 20, 1},              // given up after one round
      {{true, false}, 0, 5, 40, 2},        // one more round, then given up
      {{true}, 25, 0, 25, 1},              // the node let go in the second round
      {{true, true, false}, 0, 5, 60, 3},  // asked after each round
  };
  for (const Case& c : cases) {
    asked.clear();
    answers = c.answers;
    int attempts = 0;
    const int result =
        common::RetryWhileDenied([&] { return ++attempts == c.succeedsAt ? 0 : 5; }, game);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(attempts, c.attempts);
    EXPECT_EQ(asked, std::vector<std::string>(c.asks, game));
  }
  // A read is never asked about; a directory named for writing is refused
  // at once.
  struct Unasked {
    std::string path;
    int attempts;
  };
  // With an empty path nothing is written, so all 20 attempts run without asking. A directory as
  // the path is refused after its first attempt.
  for (const Unasked& c : {Unasked{std::string(), 20}, Unasked{dir.path(), 1}}) {
    asked.clear();
    int attempts = 0;
    EXPECT_EQ(common::RetryWhileDenied([&] { return ++attempts, 5; }, c.path), 5);
    EXPECT_EQ(attempts, c.attempts);
    EXPECT_TRUE(asked.empty()) << c.path;
  }
}

TEST_F(Files, RetryWhileDeniedGivesOtherCodesAtOnce) {
  int attempts = 0;
  // Any code other than 5 is returned after one attempt, with no sleep.
  EXPECT_EQ(common::RetryWhileDenied([&] { return ++attempts, 2; }), 2);
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(clock.SleptMs(), 0);
}

TEST_F(Files, OpenExistingOrStopNeverGivesUpSilently) {
  const std::string path = dir.File("GAME.DAT");
  WriteWholeFile(path, "settings");
  RecordFile file;
  {
    auto holder = HoldFile(path, common::WriteExclusive);
    ASSERT_EQ(holder->openResult(), 0);
    try {
      // The holder never lets go, so the retries run out after 10000 ms of sleep and the call
      // throws, with exit code 5 and a shell line naming the step.
      common::OpenExistingOrStop(file, path, 8, "loading GAME.DAT");
      FAIL() << "no stop";
    } catch (const platform::ProgramStop& stop) {
      EXPECT_EQ(stop.exitCode, 5);
      EXPECT_EQ(stop.shellLines,
                std::vector<std::string>({"Runtime error 5 at loading GAME.DAT."}));
    }
    EXPECT_EQ(clock.SleptMs(), 10000);
    EXPECT_EQ(ReadWholeFile(path), "settings");

    // Released after 1.5 s, the same call opens the file and returns without stopping.
    ReleaseLater release(clock, *holder, 1500);
    common::OpenExistingOrStop(file, path, 8, "loading GAME.DAT");
    EXPECT_TRUE(file.IsOpen());
    file.Close();
  }
  try {
    // A missing file stops the program too, with exit code 2.
    common::OpenExistingOrStop(file, dir.File("NONE.DAT"), 8, "loading NONE.DAT");
    FAIL() << "no stop";
  } catch (const platform::ProgramStop& stop) {
    EXPECT_EQ(stop.exitCode, 2);
  }
}

// The copy screen's probe: a name that is there already (a file, a link to
// someone's file) is never opened, emptied or deleted.
TEST_F(Files, ProbeNewFileMakesOnlyItsOwnFile) {
  const std::string probe = dir.File("HOTMAMA.TMP");
  const std::string target = dir.File("precious");
  WriteWholeFile(target, "precious data");
  // The probe succeeds and leaves no file behind.
  EXPECT_TRUE(common::ProbeNewFile(probe));
  EXPECT_EQ(ReadWholeFile(probe), "<missing>");
  WriteWholeFile(probe, "a file of that name");
  EXPECT_FALSE(common::ProbeNewFile(probe));
  EXPECT_EQ(ReadWholeFile(probe), "a file of that name");
  unlink(probe.c_str());
  ASSERT_EQ(symlink(target.c_str(), probe.c_str()), 0);
  // A symbolic link at the probe's name is refused without writing through it: the target keeps
  // its bytes and lstat still finds the link.
  EXPECT_FALSE(common::ProbeNewFile(probe));
  EXPECT_EQ(ReadWholeFile(target), "precious data");
  struct stat info {};
  EXPECT_EQ(lstat(probe.c_str(), &info), 0);
  // A missing directory makes the probe fail.
  EXPECT_FALSE(common::ProbeNewFile(dir.File("gone/HOTMAMA.TMP")));
}

// A read-only file is refused by every writer, whoever runs the program,
// and keeps its bytes.
TEST_F(Files, ReadOnlyFilesAreNeverWritten) {
  const std::string path = dir.File("ITEMS.TXT");
  WriteWholeFile(path, "old list\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  // AppendLine reports nothing here; the unchanged bytes are checked below.
  common::AppendLine("Sword", path);
  common::SharedTextFile text;
  text.Assign(path);
  EXPECT_EQ(text.Append(), 5);
  EXPECT_EQ(text.Create(), 5);
  RecordFile file;
  EXPECT_EQ(file.Create(path, 1), 5);
  SetOpenMode(common::ReadWriteCompat);
  EXPECT_EQ(file.OpenExisting(path, 1), 5);
  // A missing source gives 2 before the read-only destination matters; a readable source gives 5.
  EXPECT_EQ(common::CopyFile(dir.File("none"), path).code, 2);
  WriteWholeFile(dir.File("src"), "x");
  EXPECT_EQ(common::CopyFile(dir.File("src"), path).code, 5);
  EXPECT_EQ(ReadWholeFile(path), "old list\r\n");
  // Write permission is put back once the checks are done.
  chmod(path.c_str(), 0644);
}

TEST_F(Files, ResolveDataPathTakesAnotherCase) {
  const std::string directory = dir.path();
  EXPECT_EQ(common::ResolveDataPath(directory, "GAME.DAT"), directory + "GAME.DAT");
  WriteWholeFile(dir.File("game.dat"), "x");
  // With only "game.dat" there, the asked name resolves to it. Once both cases exist the exact
  // name wins, and a name with no file in any case comes back as asked.
  EXPECT_EQ(common::ResolveDataPath(directory, "GAME.DAT"), directory + "game.dat");
  WriteWholeFile(dir.File("GAME.DAT"), "x");
  EXPECT_EQ(common::ResolveDataPath(directory, "GAME.DAT"), directory + "GAME.DAT");
  EXPECT_EQ(common::ResolveDataPath(directory, "ITEMS.DAT"), directory + "ITEMS.DAT");
}

TEST_F(Files, TextReaderGivesEveryByte) {
  const std::string path = dir.File("HELP.TXT");
  std::string bytes(5000, 't');
  // A Ctrl-Z and a 0xFF byte are given like any other byte; only the real end of the file gives
  // -1.
  bytes += "\x1a\xff";
  WriteWholeFile(path, bytes);
  common::TextReader reader;
  ASSERT_EQ(reader.Open(path), 0);
  std::string got;
  for (int ch; (ch = reader.NextByte()) >= 0;) got += static_cast<char>(ch);
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(reader.Open(dir.File("NONE.TXT")), 2);
  // After a failed open NextByte gives -1.
  EXPECT_EQ(reader.NextByte(), -1);
  EXPECT_EQ(reader.Open(dir.path()), 5);  // a directory is no text file
}

TEST_F(Files, TextReaderStopsOnAReadErrorInsteadOfEndingQuietly) {
  // This process's own memory opens fine but cannot be read from offset 0.
  common::TextReader reader;
  ASSERT_EQ(reader.Open("/proc/self/mem"), 0);
  try {
    reader.NextByte();
    FAIL() << "a read error must not look like the end of the file";
  } catch (const platform::ProgramStop& stop) {
    // A read error stops the program with exit code 100, and the shell line names the path.
    EXPECT_EQ(stop.exitCode, 100);
    EXPECT_EQ(stop.shellLines.at(0), "Runtime error 100 at reading /proc/self/mem.");
  }
}

}  // namespace
