/*
 * Tests for reading, writing, naming and creating node files, and for how they behave when another
 * process holds a file. Reading always gives 16 lines of at most 50 characters; writing gives back
 * exactly those 16 lines with CR LF. A missing node is made from node 1's file or from the
 * defaults, with a message and a MORE when it is not node 1. Hold starts a holder process that
 * opens a file in a chosen share mode. StopCode turns a ProgramStop into its exit code, so tests
 * can expect the program to stop.
 */
#include "nodes/node_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/file_helpers.h"
#include "common/files.h"
#include "node_test_helpers.h"
#include "platform/stop.h"
#include "support/watched_keys.h"

namespace {

using node_testing::DefaultLines;
using node_testing::Join;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

class NodeFile : public node_testing::NodeTest {
 protected:
  // A node of the game holding path open with kind until released.
  std::unique_ptr<testing_support::HolderProcess> Hold(const std::string& path, uint8_t kind) {
    // The first lambda runs in the holder process and opens the file; its result is openResult,
    // where 0 means the file is held; the second lambda closes it when the holder is released.
    return std::make_unique<testing_support::HolderProcess>(
        [this, path, kind] {
          common::SetOpenMode(kind);
          return heldByChild.OpenExisting(path, 1);
        },
        [this] { heldByChild.Close(); });
  }
  // The exit code of the stop that action ends in; 0 when it returns.
  template <typename Action>
  int StopCode(Action action) {
    // Returns the stop's exit code when the action ends the program, otherwise 0.
    try {
      action();
    } catch (const platform::ProgramStop& stop) {
      return stop.exitCode;
    }
    return 0;
  }
  bool ShowsCreatingMessage(int n) const {
    // rfind with position 0 is a starts-with test on row 3.
    return screen().RowText(3).rfind(
               "  ** Creating Node " + std::to_string(n) + "'s data with Node 1's attributes **",
               0) == 0;
  }
  console::Screen& screen() const { return console::TheScreen(); }

  common::RecordFile heldByChild;  // used only inside holder processes
};

TEST_F(NodeFile, NamesInDecimalOverTheWhole16BitRange) {
  const struct {
    int16_t node;
    const char* name;
  } cases[] = {
      {0, "NODE0.DAT"}, {3, "NODE3.DAT"}, {32767, "NODE32767.DAT"}, {-32768, "NODE-32768.DAT"}};
  // Node numbers cover the whole int16_t range, and a negative number keeps its minus sign in the
  // name.
  for (const auto& c : cases) EXPECT_EQ(nodes::NodeFileName(c.node), File(c.name));
  // Another letter case of an existing file is the same node's file.
  WriteWholeFile(File("node7.dat"), "");
  // An existing file in another letter case is returned under its own spelling.
  EXPECT_EQ(nodes::NodeFileName(7), File("node7.dat"));
}

// Whatever the file holds, reading gives 16 lines of at most 50 characters,
// and writing gives back exactly 16 CR LF lines.
TEST_F(NodeFile, ReadsAnyFileAsSixteenLines) {
  const std::string sixty(60, 'x');
  const std::string thousands(5000, 'y');
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> lines;  // the first ones; the rest are empty
  };
  std::vector<std::string> twenty;
  for (int k = 1; k <= 20; ++k) twenty.push_back("L" + std::to_string(k));
  // Each case is read as node 5 and then written as node 6, so both reading and writing are
  // checked on the same lines.
  const Case cases[] = {
      {"three lines", "A\r\nB\r\nC\r\n", {"A", "B", "C"}},
      {"a 60-character line", "H\r\n" + sixty + "\r\n", {"H", sixty.substr(0, 50)}},
      {"thousands of characters", thousands + "\r\nnext\r\n", {thousands.substr(0, 50), "next"}},
      {"empty", "", {}},
      {"no final newline", "A\r\nB", {"A", "B"}},
      {"CR without LF", "A\rB\rC", {"A", "B", "C"}},
      {"LF without CR", "A\nB\n\nD\n", {"A", "B", "", "D"}},
      {"LF before CR LF", "A\n\r\nB\r\n", {"A", "B"}},
      {"end-of-text mark",
       "A\r\nB\x1a"
       "C\r\nD\r\n",
       {"A", "B"}},
      {"binary", std::string("\0\x01\xff\r\n\x80", 6), {std::string("\0\x01\xff", 3), "\x80"}},
      {"more than 16 lines", Join(twenty),
       std::vector<std::string>(twenty.begin(), twenty.begin() + 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWholeFile(File("NODE5.DAT"), c.file);
    nodes::ReadNodeFile(5);
    std::vector<std::string> expected = c.lines;
    // Lines not in the file are empty, always up to 16 in all.
    expected.resize(16);
    EXPECT_EQ(Lines(), expected);
    nodes::WriteNodeFile(6);
    EXPECT_EQ(ReadWholeFile(File("NODE6.DAT")), Join(expected));
  }
}

TEST_F(NodeFile, AWrittenLineNeverSplitsIntoTwo) {
  WriteWholeFile(File("NODE1.DAT"), Join(DefaultLines(1)));
  nodes::ReadNodeFile(1);
  // The index is 1-based, and CR, LF and 0x1A are removed from the line before it is written.
  nodes::SetNodeLine(2, "BBSNAME Two\nLines\r\x1a");
  nodes::WriteNodeFile(1);
  std::vector<std::string> expected = DefaultLines(1);
  expected[1] = "BBSNAME TwoLines";
  EXPECT_EQ(ReadWholeFile(File("NODE1.DAT")), Join(expected));
}

TEST_F(NodeFile, CreatesAMissingNodeFromNodeOneOrTheDefaults) {
  std::vector<std::string> nodeOne = DefaultLines(1);
  nodeOne[0] = "my own header";
  nodeOne[1] = "BBSNAME Lantern";
  nodeOne[7] = "STATFORE 14";
  struct Case {
    const char* what;
    bool nodeOneThere;
    int16_t node;
    bool message;
    std::vector<std::string> expected;
  };
  std::vector<std::string> fourFromOne = nodeOne;
  fourFromOne[0] = DefaultLines(4)[0];
  // Node 1 is never given the message, and the copy from node 1 keeps every line but the first,
  // which becomes the new node's own header.
  const Case cases[] = {
      {"node 1 from the defaults", false, 1, false, DefaultLines(1)},
      {"node 4 from the defaults", false, 4, true, DefaultLines(4)},
      {"node 4 from node 1", true, 4, true, fourFromOne},
      {"node 0 from node 1", true, 0, true,
       [&] {
         auto lines = nodeOne;
         lines[0] = DefaultLines(0)[0];
         return lines;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir data;
    // A fresh data directory for each case keeps earlier cases' files out of this one.
    game::SetDataDirectory(data.path());
    if (c.nodeOneThere) WriteWholeFile(data / "NODE1.DAT", Join(nodeOne));
    // Cleared so that row 3 shows only this case's message.
    console::ResetConsole();
    if (c.message) keys.Type(" ");  // the MORE after the message
    // When the message shows, it waits for the queued space; a leftover key means no MORE was
    // shown.
    nodes::LoadOrCreateNode(c.node);
    EXPECT_EQ(keys.Remaining(), 0u);
    EXPECT_EQ(ShowsCreatingMessage(c.node), c.message) << screen().RowText(3);
    EXPECT_EQ(Lines(), c.expected);
    EXPECT_EQ(ReadWholeFile(data / ("NODE" + std::to_string(c.node) + ".DAT")), Join(c.expected));
    if (c.nodeOneThere) {
      // Making another node leaves node 1's file as it was.
      EXPECT_EQ(ReadWholeFile(data / "NODE1.DAT"), Join(nodeOne));
    }
  }
}

TEST_F(NodeFile, AnExistingNodeIsReadAsItIs) {
  WriteWholeFile(File("NODE2.DAT"), "hand made\r\n");
  nodes::LoadOrCreateNode(2);
  EXPECT_EQ(Lines()[0], "hand made");
  EXPECT_EQ(ReadWholeFile(File("NODE2.DAT")), "hand made\r\n");  // not written
}

// A node that holds its file while it plays: the file is there all the same
// and is read, waited for, or the program stops; it is never replaced by a
// fresh one or by node 1's copy.
TEST_F(NodeFile, AHeldNodeFileIsNeverReplaced) {
  const std::string nodeOne = Join(DefaultLines(1));
  const std::string own = "its own\r\n";
  struct Case {
    const char* what;
    uint8_t kind;
    int exitCode;
  } cases[] = {{"read, others may write", common::ReadDenyNone, 0},
               {"kept to itself", common::WriteExclusive, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWholeFile(File("NODE1.DAT"), nodeOne);
    WriteWholeFile(File("NODE3.DAT"), own);
    auto node = Hold(File("NODE3.DAT"), c.kind);
    ASSERT_EQ(node->openResult(), 0);
    EXPECT_EQ(StopCode([] { nodes::LoadOrCreateNode(3); }), c.exitCode);
    if (c.exitCode == 0) {
      EXPECT_EQ(Lines()[0], "its own");
    }
    EXPECT_EQ(ReadWholeFile(File("NODE3.DAT")), own);
  }
}

TEST_F(NodeFile, AHeldNodeOneIsWaitedForBeforeANewNodeCopiesIt) {
  std::vector<std::string> nodeOne = DefaultLines(1);
  nodeOne[1] = "BBSNAME Held";
  WriteWholeFile(File("NODE1.DAT"), Join(nodeOne));
  auto node = Hold(File("NODE1.DAT"), common::WriteExclusive);
  // With node 1 held exclusively, at least 10000 ms are slept before the program stops with code
  // 5, and no node 8 is made from the defaults instead.
  ASSERT_EQ(node->openResult(), 0);
  EXPECT_EQ(StopCode([] { nodes::LoadOrCreateNode(8); }), 5);
  EXPECT_FALSE(testing_support::Exists(File("NODE8.DAT")));  // no file from the defaults
  EXPECT_GE(clock.SleptMs(), 10000);
}

TEST_F(NodeFile, WritingAHeldFileWaitsThenSaysItLeftItWhole) {
  WriteWholeFile(File("NODE2.DAT"), "theirs\r\n");
  auto node = Hold(File("NODE2.DAT"), common::ReadDenyWrite);
  ASSERT_EQ(node->openResult(), 0);
  // The change is made in memory before the write is tried.
  nodes::SetNodeLine(1, "mine");
  bool saved = true;
  const std::string shown =
      testing_support::WindowTextWhile(keys, [&] { saved = nodes::WriteNodeFile(2); });
  EXPECT_FALSE(saved);
  EXPECT_NE(shown.find("NODE2.DAT was not saved"), std::string::npos) << shown;
  EXPECT_EQ(ReadWholeFile(File("NODE2.DAT")), "theirs\r\n");
  EXPECT_EQ(nodes::TheNodeConfig().line(1), "mine");
}

TEST_F(NodeFile, NodesAreConfiguredWhenNodeOneIsThere) {
  EXPECT_FALSE(nodes::CheckNodesConfigured());
  WriteWholeFile(File("NODE2.DAT"), "");
  EXPECT_FALSE(nodes::CheckNodesConfigured());
  // Only node 1 counts, in any letter case, and holding it exclusively does not change the answer.
  WriteWholeFile(File("node1.dat"), "");
  EXPECT_TRUE(nodes::CheckNodesConfigured());
  auto node = Hold(File("node1.dat"), common::WriteExclusive);
  ASSERT_EQ(node->openResult(), 0);
  EXPECT_TRUE(nodes::CheckNodesConfigured());
}

}  // namespace
