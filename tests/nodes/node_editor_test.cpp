/*
 * Tests for the node setup editor, driven entirely by queued keystrokes: each test writes a node
 * file, types keys, runs NodeSetupEditor until the final Q, then checks the lines on disk and the
 * screens that were captured. The NodeEditor fixture routes key reads through a WatchedKeys
 * wrapper, which records every screen into `seen` for Seen to search. It also writes node 0 from
 * the defaults before every test, so the editor normally finds its node already present. Keys
 * typed before a Run are meant to be consumed within that run, which Run checks. CopyScreen adds a
 * second temporary directory to act as the source for the copy screen.
 */
#include "nodes/node_editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "common/file_helpers.h"
#include "console/keys.h"
#include "node_test_helpers.h"
#include "support/watched_keys.h"

namespace {

using node_testing::DefaultLines;
using node_testing::Join;
using platform::Char;
using testing_support::Exists;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

// ASCII carriage return, escape and backspace, pressed as plain character keys.
constexpr platform::Key kEnter = Char(13);
constexpr platform::Key kEsc = Char(27);
constexpr platform::Key kBackspace = Char(8);

// Removes only trailing spaces, so a whole screen row can be compared with expected text; leading
// spaces are kept because the layout depends on them.
std::string Trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

class NodeEditor : public node_testing::NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    // Every key the editor reads now passes through `watched`, which is what fills `watched.seen`
    // with screens.
    platform::SetKeySource(&watched);
    // With node 0 already on disk, entering the editor reads it instead of creating it; the
    // creation test removes it first.
    WriteNode(0, DefaultLines(0));
  }
  void WriteNode(int n, const std::vector<std::string>& lines) {
    WriteWholeFile(NodeFile(n), Join(lines));
  }
  // The name is always upper case; a negative node gives a name such as NODE-32768.DAT.
  std::string NodeFile(int n) const { return File("NODE" + std::to_string(n) + ".DAT"); }
  // Line k (from 1) of a node's file as it is on disk.
  std::string FileLine(int n, int k) const {
    const std::string text = ReadWholeFile(NodeFile(n));
    size_t start = 0;
    // Each step moves past the next CR LF; for "A\r\nB\r\n" and k = 2, the CR is found at 1, so
    // start becomes 3.
    for (int line = 1; line < k; ++line) start = text.find("\r\n", start) + 2;
    // Takes up to the next CR LF, so the example gives substr(3, 1) = "B"; a last line with no CR
    // LF runs to the end of the text.
    return text.substr(start, text.find("\r\n", start) - start);
  }
  // Runs the editor over the keys typed so far, then Q.
  void Run() {
    // Q ends the editor, and the main screen test shows that it writes the node back.
    keys.Type("Q");
    nodes::NodeSetupEditor();
    // A leftover key would mean the editor returned before reaching some prompt the test expected.
    EXPECT_EQ(keys.Remaining(), 0u);
  }
  // Searches every recorded screen, row 1 to kRows, so text shown at any moment of the run counts.
  bool Seen(const std::string& text) const {
    for (const console::Screen& s : watched.seen) {
      for (int row = 1; row <= console::kRows; ++row) {
        if (s.RowText(row).find(text) != std::string::npos) return true;
      }
    }
    return false;
  }
  console::Screen& screen() { return console::TheScreen(); }

  // Wraps the fixture's `keys`, so keys typed into `keys` are what the editor reads.
  testing_support::WatchedKeys watched{keys};
};

TEST_F(NodeEditor, MainScreenShowsEveryLine) {
  std::vector<std::string> lines = DefaultLines(0);
  lines[1] = "BBSNAME The Rusty Lantern";
  lines[2] = "BBSTYPE DOORSYS";
  lines[3] = "COMPORT 2";
  lines[4] = "XFOSSIL";
  lines[5] = "LOCKBAUD 38400";
  lines[9] = "COLOR1";
  lines[10] = "NODIRECT";
  lines[12] = "BBSDROP C:\\LANTERN";
  lines[13] = "NOOPEN";
  lines[15] = "SUPEROPEN";
  WriteNode(0, lines);
  Run();
  // Index k of this list is screen row k + 3: the title is on row 3 and option (1) on row 5.
  const std::vector<std::string> expected = {
      "                             EDITING NODE SETUP",
      "",
      "  (1) Node Number      : 0",
      "  (2) BBS Name         : The Rusty Lantern",
      "  (3) BBS Software     : DOORSYS",
      "  (4) Path To Drop File: C:\\LANTERN",
      "  (5) Fossil/Internal  : Using Wacky Fossil Driver",
      "  (6) Locked Port Speed: 38400",
      "  (7) Comport          : 2",
      "  (8) Send Open Comports Command?  : No!",
      "  (9) Send Reset Comports Command? : Yes!",
      "  (A) Use Special ANSI Settings?   : Yes!",
      "  (B) Use direct screen writes?    : No!",
      "  (C) Copy setup from another QX game.  (KELP & QXREADER)",
      "  (D) Use secondary ASYNC commands?: Yes!",
      "  ([) Go back a node",
      "  (]) Go forward a node",
      "  (Q) Quit To Main",
  };
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(Trimmed(screen().RowText(static_cast<int>(k) + 3)), expected[k]) << "row " << k + 3;
  }
  // Two hex digits per cell, so the six digits from offset 4 cover cells 2 to 4, the "(1)" of "
  // (1)".
  EXPECT_EQ(screen().RowAttributes(5).substr(4, 6), "020a02");  // "(1)" in green and light green
  // Column 26 is the first character after "  (2) BBS Name         : ", which is 25 characters
  // long.
  EXPECT_EQ(screen().At(26, 6).attr, 0x0f);                     // values in white
  EXPECT_EQ(ReadWholeFile(NodeFile(0)), Join(lines));           // Q wrote it unchanged
}

TEST_F(NodeEditor, HandEditedLinesGetTheirKeywordsBackWhenShown) {
  std::vector<std::string> lines = DefaultLines(0);
  // The shown value is what follows the keyword and one separator: "BBSNAME=Odd" shows "Odd", and
  // "LOCKBAUD  9600" keeps its second space as " 9600".
  lines[1] = "BBSNAME=Odd";
  lines[2] = "";
  lines[3] = "PORT2 02F8 3";
  // A fossil line that matches none of the three known forms shows an empty value.
  lines[4] = "SOMETHING";
  lines[5] = "LOCKBAUD  9600";
  lines[12] = "BBSDROP";
  WriteNode(0, lines);
  Run();
  EXPECT_EQ(Trimmed(screen().RowText(6)), "  (2) BBS Name         : Odd");
  EXPECT_EQ(Trimmed(screen().RowText(9)), "  (5) Fossil/Internal  :");
  EXPECT_EQ(Trimmed(screen().RowText(10)), "  (6) Locked Port Speed:  9600");
  // A comport line in the PORT form is shown whole, without any keyword removed.
  EXPECT_EQ(Trimmed(screen().RowText(11)), "  (7) Comport          : PORT2 02F8 3");
  // On writing, the keyword and a single space are put back in front of the shown value, so an
  // empty or bare line becomes "BBSTYPE " or "BBSDROP ".
  EXPECT_EQ(FileLine(0, 2), "BBSNAME Odd");
  EXPECT_EQ(FileLine(0, 3), "BBSTYPE ");
  EXPECT_EQ(FileLine(0, 6), "LOCKBAUD  9600");
  EXPECT_EQ(FileLine(0, 13), "BBSDROP ");
}

// Each yes/no key flips its line; three presses of 5 go round the three
// kinds of com routines.
TEST_F(NodeEditor, OptionKeysStepThroughTheirValues) {
  struct Case {
    char key;
    int line;
    std::string start;
    std::vector<std::string> after;  // after 1, 2, 3 presses
    int row;
    std::vector<std::string> shown;
  };
  // Fields are key, 1-based file line, starting text, file line after each press count, screen row
  // and shown value; a line starting with ';' is the off or default state, and for D the on state
  // is shown as Yes!.
  const Case cases[] = {
      {'5',
       5,
       ";FOSSIL",
       {"XFOSSIL", "FOSSIL", ";FOSSIL"},
       9,
       {"Using Wacky Fossil Driver", "Using Regular Fossil Driver", "Internal Com Routines"}},
      {'A', 10, "COLOR1", {";NODE1", "COLOR1", ";NODE1"}, 14, {"No!", "Yes!", "No!"}},
      {'8', 14, ";UNUSED", {"NOOPEN", ";UNUSED", "NOOPEN"}, 12, {"No!", "Yes!", "No!"}},
      {'9', 15, ";UNUSED", {"NORESET", ";UNUSED", "NORESET"}, 13, {"No!", "Yes!", "No!"}},
      {'B', 11, ";NODIRECT", {"NODIRECT", ";NODIRECT", "NODIRECT"}, 15, {"No!", "Yes!", "No!"}},
      {'D', 16, ";UNUSED", {"SUPEROPEN", ";UNUSED", "SUPEROPEN"}, 17, {"Yes!", "No!", "Yes!"}},
  };
  for (const Case& c : cases) {
    for (size_t presses = 1; presses <= 3; ++presses) {
      SCOPED_TRACE(std::string(1, c.key) + " x" + std::to_string(presses));
      std::vector<std::string> lines = DefaultLines(0);
      // `line` counts from 1, while the vector counts from 0.
      lines[c.line - 1] = c.start;
      WriteNode(0, lines);
      // Each press count is a separate run from a fresh file, not a continuation of the previous
      // one.
      keys.Type(std::string(presses, c.key));
      Run();
      EXPECT_EQ(FileLine(0, c.line), c.after[presses - 1]);
      const std::string row = Trimmed(screen().RowText(c.row));
      // The value starts two characters after the colon, past ": ".
      EXPECT_EQ(row.substr(row.find(':') + 2), c.shown[presses - 1]);
    }
  }
}

TEST_F(NodeEditor, BbsTypeScreenAndTheDorinfoChoice) {
  struct Case {
    std::vector<platform::Key> keys;
    std::string type;
    std::string dorinfo;
    bool choiceShown;
  };
  const Case cases[] = {
      {{Char('1'), Char('1')}, "BBSTYPE QBBS", "ALLNODES", true},
      {{Char('5'), Char('2')}, "BBSTYPE RBBS16+", ";UNUSED", true},
      {{Char('1'), kEsc}, "BBSTYPE QBBS", ";UNUSED", true},
      {{Char('2')}, "BBSTYPE PCBoard12", "ALLNODES", false},
      {{Char('d')}, "BBSTYPE Local", "ALLNODES", false},
      {{kEnter, Char('2')}, "BBSTYPE QBBS", ";UNUSED", true},  // the marker starts on QBBS
      {{kEsc}, "BBSTYPE Wildcat", "ALLNODES", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::vector<std::string> lines = DefaultLines(0);
    lines[2] = "BBSTYPE Wildcat";
    lines[11] = "ALLNODES";
    WriteNode(0, lines);
    // Cleared for each case, so the DORINFO CHOICE check sees only this case's screens.
    watched.seen.clear();
    keys.Type("3");
    for (platform::Key key : c.keys) keys.Press(key);
    Run();
    EXPECT_EQ(FileLine(0, 3), c.type);
    EXPECT_EQ(FileLine(0, 12), c.dorinfo);
    EXPECT_EQ(Seen("DORINFO CHOICE"), c.choiceShown);
  }
  // The list checks after the loop see only the last case's screens; there the QBBS row has one
  // leading space instead of two because the marker stands in column 1.
  EXPECT_TRUE(Seen(" (1) QBBS (Using DORINFOx.DEF)"));  // the marker stands in column 1
  EXPECT_TRUE(Seen("  (C) TriBBS (Using TRIBBS.SYS)"));
  EXPECT_TRUE(Seen("  (D) Local (Does not use drop file)"));
}

TEST_F(NodeEditor, LockedSpeedScreen) {
  const struct {
    platform::Key key;
    std::string line;
    std::string shown;
  } cases[] = {{Char('4'), "LOCKBAUD 14400", "14400"},
               {Char('9'), "LOCKBAUD 115200", "115200"},
               {Char('1'), "LOCKBAUD 0", "Port Not Locked"},
               {kEsc, "LOCKBAUD 2400", "2400"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> lines = DefaultLines(0);
    lines[5] = "LOCKBAUD 2400";
    WriteNode(0, lines);
    // Type returns the key queue, so Press can be chained onto it.
    keys.Type("6").Press(c.key);
    Run();
    EXPECT_EQ(FileLine(0, 6), c.line);
    EXPECT_EQ(Trimmed(screen().RowText(10)), "  (6) Locked Port Speed: " + c.shown);
  }
  EXPECT_TRUE(Seen("  (9) 115200"));
}

TEST_F(NodeEditor, ComPortScreen) {
  struct Case {
    const char* what;
    std::string start;
    std::string typed;  // keys after 7
    std::string line;
    std::string shown;  // on the screen while the port is typed
  };
  // After 7, '1' asks for a forced port and writes COMPORT n; '3' returns to the drop file as
  // ";COMPORT 0"; '2' offers the existing PORT line, or "PORT1 03F8 4" when there is none, and
  // typing replaces the offer.
  const Case cases[] = {
      {"a forced port", ";COMPORT 0", "13\r", "COMPORT 3",
       "What com port would you like to force this node to use? 1"},
      {"back to the drop file", "COMPORT 4", "3", ";COMPORT 0", ""},
      {"option 2 without a P line", "COMPORT 4", "2\r", "PORT1 03F8 4", "PORT1 03F8 4"},
      {"option 2 from the drop file", ";COMPORT 0", "2\r", "PORT1 03F8 4", "PORT1 03F8 4"},
      {"option 2 with a P line", "PORT2 02F8 3", "2\r", "PORT2 02F8 3", "PORT2 02F8 3"},
      {"option 2 typed over", "PORT2 02F8 3", "2PORT3 03E8 5\r", "PORT3 03E8 5", "PORT2 02F8 3"},
      {"Esc", "COMPORT 4", "\x1b", "COMPORT 4", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = DefaultLines(0);
    lines[3] = c.start;
    WriteNode(0, lines);
    watched.seen.clear();
    keys.Type("7" + c.typed);
    Run();
    EXPECT_EQ(FileLine(0, 4), c.line);
    // An empty `shown` means that case checks only the file.
    if (!c.shown.empty()) {
      EXPECT_TRUE(Seen(c.shown));
    }
  }
  // The screen is from the last case, where Esc kept COMPORT 4.
  EXPECT_EQ(Trimmed(screen().RowText(11)), "  (7) Comport          : 4");
}

TEST_F(NodeEditor, NameAndDropPathAreTypedInPlace) {
  const std::string longName(45, 'n');
  const struct {
    std::string typed;
    int line;
    std::string expected;
  } cases[] = {
      {"2Lantern\r", 2, "BBSNAME Lantern"},
      {std::string("2") + '\b' + '\r', 2, "BBSNAME "},
      {"2" + longName + "\r", 2, "BBSNAME " + longName.substr(0, 40)},
      {"2\x1b", 2, "BBSNAME A Pretty Cool BBS"},
      {"4D:\\DROP\\NODE1\r", 13, "BBSDROP D:\\DROP\\NODE1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    WriteNode(0, DefaultLines(0));
    keys.Type(c.typed);
    Run();
    EXPECT_EQ(FileLine(0, c.line), c.expected);
  }
}

TEST_F(NodeEditor, EnteringCreatesTheCurrentNodeWithItsMessage) {
  // With node 0 gone, entering the editor has to create it, which shows a message that waits at a
  // MORE.
  std::remove(NodeFile(0).c_str());
  keys.Type(" ");  // the MORE
  Run();
  EXPECT_TRUE(Seen("  ** Creating Node 0's data with Node 1's attributes **"));
  // The created file matches the defaults for node 0.
  EXPECT_EQ(ReadWholeFile(NodeFile(0)), Join(DefaultLines(0)));
  EXPECT_EQ(Trimmed(screen().RowText(5)), "  (1) Node Number      : 0");
}

TEST_F(NodeEditor, EveryWayToAnotherNodeWritesTheNodeFirst) {
  // ] from 0 to 1 (no message for node 1), ] to 2 (message), [ back to 1,
  // 1 to node 7 (message), each after a change of the name.
  keys.Type("2Zero\r]");
  keys.Type("2One\r]").Type(" ");
  keys.Type("2Two\r[");
  // Key 1 asks for a node number, and "7\r" goes to node 7, which does not exist yet, so it is
  // created behind a MORE.
  keys.Type("2One again\r1").Type("7\r").Type(" ");
  keys.Type("2Seven\r");
  Run();
  EXPECT_EQ(FileLine(0, 2), "BBSNAME Zero");
  EXPECT_EQ(FileLine(1, 1), "**Orvandel's Node Data System, for node 1");
  EXPECT_EQ(FileLine(1, 2), "BBSNAME One again");
  EXPECT_EQ(FileLine(2, 1), "**Orvandel's Node Data System, for node 2");
  EXPECT_EQ(FileLine(2, 2), "BBSNAME Two");
  EXPECT_EQ(FileLine(7, 1), "**Orvandel's Node Data System, for node 7");
  EXPECT_EQ(FileLine(7, 2), "BBSNAME Seven");
  // Node 7 is made from node 1's file, which holds "One again" only because leaving node 1 saved
  // it first.
  bool madeFromNodeOne = false;  // node 7 as first shown
  for (const console::Screen& s : watched.seen) {
    madeFromNodeOne |= Trimmed(s.RowText(5)) == "  (1) Node Number      : 7" &&
                       Trimmed(s.RowText(6)) == "  (2) BBS Name         : One again";
  }
  EXPECT_TRUE(madeFromNodeOne);
  // The node is kept for the next visit.
  EXPECT_EQ(nodes::TheNodeConfig().currentNode, 7);
  keys.Type("2Seven again\r");
  Run();
  EXPECT_EQ(FileLine(7, 2), "BBSNAME Seven again");
}

TEST_F(NodeEditor, TheEndsOfTheNodeNumbers) {
  // [ at node 0, Esc and an extended key do nothing: no node -1.
  keys.Type("2Kept\r[").Press(kEsc).Press(platform::Extended(platform::scan::kF1));
  Run();
  EXPECT_EQ(nodes::TheNodeConfig().currentNode, 0);
  EXPECT_FALSE(Exists(NodeFile(-1)));
  EXPECT_EQ(FileLine(0, 2), "BBSNAME Kept");

  // ] at the last node there is stays there.
  nodes::TheNodeConfig().currentNode = 32767;
  WriteNode(32767, DefaultLines(32767));
  keys.Type("]");
  Run();
  EXPECT_EQ(nodes::TheNodeConfig().currentNode, 32767);
  EXPECT_FALSE(Exists(NodeFile(-32768)));
  EXPECT_EQ(Trimmed(screen().RowText(5)), "  (1) Node Number      : 32767");

  // Node 1000 shows as 100 in the three-character field: Enter there stays
  // at node 1000, and 100 typed on purpose goes to node 100.
  nodes::TheNodeConfig().currentNode = 1000;
  WriteNode(1000, DefaultLines(1000));
  // Enter on the unchanged three-character field "100" keeps node 1000 and does not create
  // NODE100.DAT.
  keys.Type("1\r");
  Run();
  EXPECT_EQ(nodes::TheNodeConfig().currentNode, 1000);
  EXPECT_FALSE(Exists(NodeFile(100)));
  // Typing 100 on purpose moves to node 100, which is created behind a MORE.
  keys.Type("1100\r").Type(" ");  // the MORE of the creating message
  Run();
  EXPECT_EQ(nodes::TheNodeConfig().currentNode, 100);
}

TEST_F(NodeEditor, LeavingForTheCopyScreenDropsUnsavedChanges) {
  // C leaves without saving the name; one backspace empties the offered path, and Enter on an
  // empty path cancels the copy.
  keys.Type("2Lost\rC").Press(kBackspace).Press(kEnter);  // an empty path cancels
  Run();
  EXPECT_EQ(FileLine(0, 2), "BBSNAME A Pretty Cool BBS");
}

// A node that cannot be saved: the screen says so, the editor stays on it
// with the change, and the change is what the editor shows when entered
// again, until a save goes through.
TEST_F(NodeEditor, AFailedSaveKeepsTheChangeUntilASaveGoesThrough) {
  // Another holder keeps NODE0.DAT open with ReadDenyWrite, so every save attempt fails.
  auto holder = testing_support::HoldFile(NodeFile(0), common::ReadDenyWrite);
  ASSERT_EQ(holder->openResult(), 0);
  // The failed save at ] leaves the editor on node 0; the failed save at Q still ends the editor,
  // and each failure window takes one space.
  keys.Type("2Kept\r] Q ");  // ] and Q each fail, each window takes a key
  // Called directly rather than through Run, because the Q is already in the queued keys.
  nodes::NodeSetupEditor();
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_TRUE(Seen("NODE0.DAT was not saved; it keeps what it held."));
  EXPECT_EQ(nodes::TheNodeConfig().currentNode, 0);
  EXPECT_EQ(FileLine(0, 2), "BBSNAME A Pretty Cool BBS");
  ASSERT_TRUE(holder->Release());
  // Once released, the Q of this run writes the "Kept" change that was held in memory since the
  // failed saves.
  Run();
  EXPECT_EQ(FileLine(0, 2), "BBSNAME Kept");
}

// ---- The copy screen --------------------------------------------------------

class CopyScreen : public NodeEditor {
 protected:
  void SetUp() override {
    NodeEditor::SetUp();
    // Each test gets its own empty source directory, apart from the data directory.
    source = std::make_unique<testing_support::TempDir>();
  }
  // Types a path at the copy screen (replacing what is offered).
  void CopyFrom(const std::string& path) {
    keys.Type("C");
    if (path.empty()) {
      keys.Press(kBackspace).Press(kEnter);
    } else {
      keys.Type(path).Press(kEnter);
    }
  }
  std::unique_ptr<testing_support::TempDir> source;
};

// Only names matching node?.dat in any letter case are copied, and never a directory; each copy is
// written under an upper-case name, overwriting an existing NODE2.DAT.
TEST_F(CopyScreen, CopiesEveryNodeFileWhateverItsLetterCase) {
  WriteWholeFile(source->File("NODE1.DAT"), "one\r\n");
  WriteWholeFile(source->File("node2.dat"), "two\r\n");
  WriteWholeFile(source->File("Node3.Dat"), "three\r\n");
  WriteWholeFile(source->File("readme.txt"), "not a node\r\n");
  WriteWholeFile(source->File("node4.dat.bak"), "not a node\r\n");
  mkdir(source->File("node9.dat").c_str(), 0755);
  WriteWholeFile(File("NODE2.DAT"), "old two\r\n");
  CopyFrom(source->path());
  keys.Type(" ");  // MORE
  Run();
  EXPECT_EQ(ReadWholeFile(File("NODE1.DAT")), "one\r\n");
  EXPECT_EQ(ReadWholeFile(File("NODE2.DAT")), "two\r\n");
  EXPECT_EQ(ReadWholeFile(File("NODE3.DAT")), "three\r\n");
  EXPECT_FALSE(Exists(File("node2.dat")));
  // The source node9.dat is a directory, so nothing is made from it.
  EXPECT_FALSE(Exists(File("NODE9.DAT")));
  EXPECT_FALSE(Exists(File("README.TXT")));
  // No HOTMAMA.TMP is left behind in the source directory.
  EXPECT_FALSE(Exists(source->File("HOTMAMA.TMP")));
  // Node 0 is reread after the copy, and its file is unchanged.
  EXPECT_EQ(ReadWholeFile(NodeFile(0)), Join(DefaultLines(0)));  // node 0 read again
  // The list as it stood at the MORE.
  const console::Screen& atMore = watched.seen[watched.seen.size() - 2];
  EXPECT_EQ(Trimmed(atMore.RowText(3)),
            "  -= Copy setup info from another QX Game, including KELP 3+ =-");
  EXPECT_EQ(Trimmed(atMore.RowText(5)), "  PATH TO DIR:  " + source->path());
  // The expected order, NODE1, Node3, node2, is that of a byte-wise sort, where upper-case letters
  // come before lower-case ones.
  EXPECT_EQ(Trimmed(atMore.RowText(7)), "  COPYING NODE1.DAT");
  EXPECT_EQ(Trimmed(atMore.RowText(8)), "  COPYING Node3.Dat");
  EXPECT_EQ(Trimmed(atMore.RowText(9)), "  COPYING node2.dat");
  EXPECT_EQ(Trimmed(atMore.RowText(10)), "  [MORE]");
}

TEST_F(CopyScreen, ADirectoryWithoutNodeFilesCopiesNothing) {
  WriteWholeFile(source->File("other.dat"), "x");
  std::string path = source->path();
  // The path is given without its trailing "/", and the editor adds one before listing.
  path.pop_back();  // the "/" is put back
  CopyFrom(path);
  keys.Type(" ");
  Run();
  EXPECT_TRUE(Seen("  WARNING: No node?.dat files exist in that dir."));
  EXPECT_FALSE(Exists(File("OTHER.DAT")));
}

TEST_F(CopyScreen, ADirectoryThatCannotTakeAFileWarblesAndAsksAgain) {
  WriteWholeFile(source->File("NODE1.DAT"), "one\r\n");
  WriteWholeFile(source->File("plain"), "a file, not a directory");
  for (const std::string& bad : {source->File("plain"), source->File("missing/")}) {
    SCOPED_TRACE(bad);
    // Bells and sleep are measured as differences, because both counters keep running across
    // iterations.
    const uint32_t bells = screen().bells;
    const int64_t slept = clock.SleptMs();
    watched.seen.clear();
    CopyFrom(bad);
    // The bad path is asked for again, so the good path typed here answers that second prompt.
    keys.Type(source->path()).Press(kEnter).Type(" ");
    Run();
    // Each bad path rings the bell exactly once and sleeps between 210 and 400 ms.
    EXPECT_EQ(screen().bells, bells + 1);
    EXPECT_GE(clock.SleptMs() - slept, 210);
    EXPECT_LE(clock.SleptMs() - slept, 400);
    // Asked again, with the "/" put after the path typed.
    const std::string offered = bad.back() == '/' ? bad : bad + "/";
    EXPECT_TRUE(Seen("  PATH TO DIR:  " + offered));
    EXPECT_EQ(ReadWholeFile(File("NODE1.DAT")), "one\r\n");
    // Removing the copy makes the next iteration prove that it copies again.
    std::remove(File("NODE1.DAT").c_str());
  }
  EXPECT_FALSE(Exists(source->File("plain/HOTMAMA.TMP")));
}

TEST_F(CopyScreen, TheDataDirectoryUnderAnySpellingCopiesNothing) {
  const std::string nodeOne = Join(DefaultLines(1));
  WriteWholeFile(File("NODE1.DAT"), nodeOne);
  WriteWholeFile(File("node5.dat"), "five\r\n");
  // The link points into the data directory, as one more spelling of it.
  symlink(dir.path().c_str(), source->File("link").c_str());
  std::string name = dir.path();
  name.pop_back();
  // `name` is the last component of the data directory; the trailing "/" is dropped first so rfind
  // finds the slash before it.
  name = name.substr(name.rfind('/') + 1);
  // Entering the data directory makes the relative spellings below resolve to it.
  testing_support::ChangeDirectory into(dir.path());
  const std::string spellings[] = {dir.path(), "./", ".", "../" + name, source->File("link")};
  for (const std::string& path : spellings) {
    SCOPED_TRACE(path);
    CopyFrom(path);
    keys.Type(" ");
    Run();
    EXPECT_EQ(ReadWholeFile(File("NODE1.DAT")), nodeOne);
    EXPECT_EQ(ReadWholeFile(File("node5.dat")), "five\r\n");
    // There must not be a separate upper-case NODE5.DAT beside node5.dat holding different
    // contents.
    EXPECT_FALSE(Exists(File("NODE5.DAT")) && Exists(File("node5.dat")) &&
                 ReadWholeFile(File("NODE5.DAT")) != "five\r\n");
    EXPECT_FALSE(Exists(File("HOTMAMA.TMP")));
  }
  // The data directory's files are still listed as COPYING, while the checks above show that their
  // contents stayed the same.
  EXPECT_TRUE(Seen("  COPYING NODE1.DAT"));
}

TEST_F(CopyScreen, AHeldNodeFileIsLeftAsItIsAndNamed) {
  WriteWholeFile(source->File("NODE1.DAT"), "new one\r\n");
  WriteWholeFile(source->File("NODE2.DAT"), "new two\r\n");
  WriteWholeFile(File("NODE1.DAT"), "held one\r\n");
  common::RecordFile heldByChild;
  // A child process holds NODE1.DAT open through RecordFile with ReadDenyNone until the holder is
  // released.
  testing_support::HolderProcess node(
      [&] {
        common::SetOpenMode(common::ReadDenyNone);
        return heldByChild.OpenExisting(File("NODE1.DAT"), 1);
      },
      [&] { heldByChild.Close(); });
  ASSERT_EQ(node.openResult(), 0);
  CopyFrom(source->path());
  keys.Type(" ");
  Run();
  EXPECT_EQ(ReadWholeFile(File("NODE1.DAT")), "held one\r\n");
  EXPECT_EQ(ReadWholeFile(File("NODE2.DAT")), "new two\r\n");
  // The held file is skipped and named with the reason, and the other node files are still copied.
  EXPECT_TRUE(Seen("  NOT COPIED: NODE1.DAT, File access denied while opening."));
  EXPECT_FALSE(Seen("NOT COPIED: NODE2.DAT"));
}

TEST_F(CopyScreen, OffersTheGamesParentDirectoryThenThePathTyped) {
  std::string parent = dir.path();
  parent.pop_back();
  // For "/x/y/game/" this gives "/x/y/": the trailing slash is dropped and everything after the
  // previous slash is cut off.
  parent = parent.substr(0, parent.rfind('/') + 1);
  EXPECT_EQ(nodes::DefaultCopyDirectory(), parent);
  // Esc keeps the offered parent; with no node files there, the warning's MORE takes the next
  // space.
  keys.Type("C").Press(kEsc);  // keeps what is offered: no node files there
  keys.Type(" ");
  CopyFrom(source->path());
  keys.Type(" ");
  // The second C offers the path typed last, and Enter accepts it.
  keys.Type("C").Press(kEnter).Type(" ");  // the path typed last is offered again
  Run();
  EXPECT_TRUE(Seen("  PATH TO DIR:  " + parent));
  EXPECT_EQ(Trimmed(watched.seen[watched.seen.size() - 2].RowText(5)),
            "  PATH TO DIR:  " + source->path());
}

TEST(CopyDirectory, ADataDirectoryWithALongParentOffersNothing) {
  // A parent of 62 characters gives no offer, while "/game/" offers "/".
  game::SetDataDirectory("/" + std::string(60, 'd') + "/game/");
  EXPECT_EQ(nodes::DefaultCopyDirectory(), "");
  game::SetDataDirectory("/game/");
  EXPECT_EQ(nodes::DefaultCopyDirectory(), "/");
}

}  // namespace
