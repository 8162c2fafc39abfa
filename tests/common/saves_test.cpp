// Whole-file saves that fail: at the first byte, after some bytes, at the
// close, and on a copy. The file keeps its old bytes and its old length,
// whichever way the save took: beside the file (nobody else has it open)
// or in place (a node has it open).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/file_helpers.h"
#include "common/files.h"
#include "support/console_fixture.h"

namespace {

using testing_support::HoldFile;
using testing_support::ReadWholeFile;
using testing_support::ScratchDirectory;
using testing_support::WriteWholeFile;

std::string Pattern(size_t size, char seed) {
  std::string text(size, ' ');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 7 + seed);
  return text;
}

std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// Runs save with writes past limit bytes of any file refused (EFBIG), as
// `ulimit -f` does; the limit is gone again before anything is checked.
common::SaveResult UnderSizeLimit(rlim_t limit, const std::function<common::SaveResult()>& save) {
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit limited = before;
  limited.rlim_cur = limit;
  setrlimit(RLIMIT_FSIZE, &limited);
  const common::SaveResult result = save();
  setrlimit(RLIMIT_FSIZE, &before);
  return result;
}

ino_t Inode(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class Saves : public testing_support::ConsoleTest {
 protected:
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.push_back(entry.path().filename().string());
    return names;
  }
  ScratchDirectory dir;
};

TEST_F(Saves, AFailedSaveLeavesTheOldFile) {
  enum class Fault { None, AtByte0, AfterK, AtClose };
  struct Case {
    const char* what;
    Fault fault;
    size_t oldSize, newSize;
    int code;
    const char* step;
  };
  const Case cases[] = {
      {"saved", Fault::None, 30000, 20196, 0, ""},
      {"byte 0", Fault::AtByte0, 20196, 20196, 101, "writing"},
      {"after k, shorter", Fault::AfterK, 30000, 20196, 101, "writing"},
      {"after k, longer", Fault::AfterK, 224, 20196, 101, "writing"},
      {"close, shorter", Fault::AtClose, 30000, 20196, 101, "closing"},
      {"close, longer", Fault::AtClose, 224, 20196, 101, "closing"},
  };
  for (bool nodeHasIt : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (nodeHasIt ? ", in place" : ", beside"));
      const std::string path = dir.File("ITEMS.DAT");
      const std::string old = Pattern(c.oldSize, 'a');
      const std::string fresh = Pattern(c.newSize, 'b');
      WriteWholeFile(path, old);
      ASSERT_EQ(chmod(path.c_str(), 0640), 0);
      const ino_t inode = Inode(path);
      // A node that has the file open in compatibility mode lets the save
      // in, and keeps it from going beside.
      auto node = nodeHasIt ? HoldFile(path, common::ReadWriteCompat) : nullptr;
      if (node) {
        ASSERT_EQ(node->openResult(), 0);
      }

      const auto save = [&] { return common::SaveWholeFile(path, 1, Bytes(fresh)); };
      common::SaveResult result;
      switch (c.fault) {
        case Fault::None:
          result = save();
          break;
        case Fault::AtByte0:
          result = UnderSizeLimit(0, save);
          break;
        case Fault::AfterK:
          result = UnderSizeLimit(100, save);
          break;
        case Fault::AtClose:
          common::SetSyncFaultForTests(ENOSPC);
          result = save();
          common::SetSyncFaultForTests(0);
          break;
      }
      EXPECT_EQ(result.code, c.code);
      EXPECT_EQ(result.step, c.step);
      EXPECT_TRUE(ReadWholeFile(path) == (c.code == 0 ? fresh : old));
      if (c.fault != Fault::None) {
        EXPECT_EQ(result.error, c.fault == Fault::AtClose ? ENOSPC : EFBIG);
      }
      struct stat info {};
      ASSERT_EQ(stat(path.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, 0640u);
      // Only a save beside the file that went through makes it a new one.
      EXPECT_EQ(Inode(path) == inode, nodeHasIt || c.code != 0);
      EXPECT_EQ(Listing(), std::vector<std::string>{"ITEMS.DAT"}) << "no file left beside";
    }
  }
}

// The same bytes again: nothing is written, not even the time of change.
TEST_F(Saves, BytesThatWouldNotChangeAreNotWritten) {
  const std::string path = dir.File("GAME.DAT");
  WriteWholeFile(path, "same");
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  const common::SaveResult result =
      UnderSizeLimit(0, [&] { return common::SaveWholeFile(path, 1, Bytes("same")); });
  EXPECT_TRUE(result.ok());
  EXPECT_TRUE(result.unchanged);
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// A file the save makes and cannot fill is not left behind empty.
TEST_F(Saves, ANewFileThatCannotBeWrittenIsNotLeftEmpty) {
  const std::string path = dir.File("NODE2.DAT");
  const common::SaveResult result =
      UnderSizeLimit(10, [&] { return common::SaveWholeFile(path, 1, Bytes(Pattern(224, 'n'))); });
  EXPECT_EQ(result.code, 101);
  EXPECT_TRUE(Listing().empty());
}

TEST_F(Saves, AFailedCopyLeavesTheOldFile) {
  const std::string source = dir.File("node1.dat");
  const std::string target = dir.File("NODE1.DAT");
  WriteWholeFile(source, Pattern(5000, 's'));
  WriteWholeFile(target, Pattern(224, 't'));
  const common::SaveResult result =
      UnderSizeLimit(100, [&] { return common::CopyFile(source, target); });
  EXPECT_EQ(result.code, 101);
  EXPECT_EQ(common::SaveFailureText(result), "Disk write error while writing (File too large)");
  EXPECT_TRUE(ReadWholeFile(target) == Pattern(224, 't'));
}

}  // namespace
