// Directory listings by pattern: only plain files, never a link or a
// directory that happens to match, in any letter case, sorted.
#include "platform/directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteWholeFile;

TEST(DirectoryTest, ListsPlainMatchingFilesOnly) {
  TempDir dir;
  WriteWholeFile(dir / "node2.dat", "x");
  WriteWholeFile(dir / "NODE1.DAT", "x");
  WriteWholeFile(dir / "nodes.txt", "x");
  // node3.dat links to a real matching file, yet must not be listed.
  ASSERT_EQ(symlink((dir / "node2.dat").c_str(), (dir / "node3.dat").c_str()), 0);
  // A dangling link with a matching name stays out too.
  ASSERT_EQ(symlink((dir / "gone").c_str(), (dir / "node5.dat").c_str()), 0);
  // So does a directory with a matching name.
  ASSERT_EQ(mkdir((dir / "node4.dat").c_str(), 0700), 0);

  // Upper-case NODE1.DAT matches the lower-case pattern, and nodes.txt does not.
  EXPECT_EQ(platform::RegularFilesMatching(dir.path(), "node*.dat"),
            (std::vector<std::string>{"NODE1.DAT", "node2.dat"}));
  // A directory that does not exist gives an empty list.
  EXPECT_TRUE(platform::RegularFilesMatching(dir / "missing/", "*").empty());
}

TEST(DirectoryTest, SameDirectoryHoweverWritten) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "a").c_str(), 0700), 0);
  // Spellings with .. and . that reach one directory count as the same.
  EXPECT_TRUE(platform::SameDirectory(dir / "a", dir / "a/../a/."));
  EXPECT_FALSE(platform::SameDirectory(dir / "a", dir.path()));
  // A path that does not exist is not the same as itself.
  EXPECT_FALSE(platform::SameDirectory(dir / "missing", dir / "missing"));
}

}  // namespace
