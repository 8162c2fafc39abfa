/*
 * Tests how VARLIST.DAT lines name byte and long variables, and the two editors that change those
 * variables in the shared editing buffer. TakeVariableLine parses one line into a
 * VariableNameTable when it carries the given marker. LoadVariableNames rebuilds the table
 * returned by VariableNames() from the data directory's VARLIST.DAT. The editors run on scripted
 * keys, and the screen seen at each key read is kept for checking. The fixture gives every test a
 * fresh account in the editing buffer and moves the current directory elsewhere.
 */
#include "players/variable_editors.h"

#include <gtest/gtest.h>

#include "players/player_fixture.h"

namespace {

using platform::Char;
using players::PlayerRecord;
using players::VariableNameTable;
constexpr platform::Key kEnter = Char(13);

// A name line is optional leading spaces, then the exact case-sensitive marker, then two digits
// from 01 to 99, then the name with its outer spaces trimmed. A single digit, 00, letters, a
// blank, a minus or the other marker names nothing. A bare "`t05" names variable 5 with an empty
// name.
TEST(VariableLines, NameTheirVariableOrNothing) {
  struct Case {
    const char* line;
    std::string_view marker;
    // 0 means the line must leave every slot empty.
    int number;  // 0: names nothing
    const char* name;
  } cases[] = {
      {"`t05 Times the inn was visited", players::kByteMarker, 5, "Times the inn was visited"},
      {"`p12 Gold stolen from the bank", players::kLongMarker, 12, "Gold stolen from the bank"},
      {"  `t07 Dragon kills", players::kByteMarker, 7, "Dragon kills"},
      {"`t99   two  spaces inside   ", players::kByteMarker, 99, "two  spaces inside"},
      {"`t5 Inn", players::kByteMarker, 0, ""},
      {"`t00 Zero", players::kByteMarker, 0, ""},
      {"`txx Letters", players::kByteMarker, 0, ""},
      {"`t 5 Blank first", players::kByteMarker, 0, ""},
      {"`t-1 Minus", players::kByteMarker, 0, ""},
      {"`T05 Upper case marker", players::kByteMarker, 0, ""},
      {"`p05 Other marker", players::kByteMarker, 0, ""},
      {"`t05", players::kByteMarker, 5, ""},
      {"`t0", players::kByteMarker, 0, ""},
      {"", players::kByteMarker, 0, ""},
  };
  for (const Case& c : cases) {
    VariableNameTable names;
    players::TakeVariableLine(c.line, c.marker, names);
    // Checks every slot, index 0 included: only the case's slot may hold a name.
    for (size_t j = 0; j < names.size(); ++j) {
      if (static_cast<int>(j) == c.number) {
        EXPECT_EQ(names[j], c.name) << c.line;
      } else {
        EXPECT_EQ(names[j], "") << c.line << " named " << j;
      }
    }
  }
  VariableNameTable names;
  // A 70-character name is cut to 60, and a later line for the same number replaces the earlier
  // name.
  players::TakeVariableLine("`t42 " + std::string(70, 'n'), players::kByteMarker, names);
  EXPECT_EQ(names[42], std::string(60, 'n'));  // cut to the field
  players::TakeVariableLine("`t42 Later", players::kByteMarker, names);
  EXPECT_EQ(names[42], "Later");
}

class VariableEditorTest : public testing_support::PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // Every test starts from the same fully set account in the editing buffer.
    players::TheEditingBuffer() = testing_support::MakeAccount("Rat", "Ronald Tate");
  }
  PlayerRecord& player() { return players::TheEditingBuffer(); }
  void WriteVarList(const std::string& text) {
    testing_support::WriteWholeFile(File("VARLIST.DAT"), text);
  }
  template <typename F>
  void Run(F editor) {
    RunWatched(editor);
  }

  // VARLIST.DAT is the data directory's, wherever the program was started.
  testing_support::TempDir elsewhere;
  // Declared after elsewhere, so the directory exists before the test moves into it. Members are
  // built in declaration order.
  testing_support::ChangeDirectory inElsewhere{elsewhere.path()};
};

// Lines may end in CRLF, LF or CR. An over-long line is read as its first 255 characters and its
// name is then cut to 60. Bytes such as NUL and 0xff stay in a name, Ctrl-Z ends the file, and
// long-marker lines are skipped when loading byte names.
TEST_F(VariableEditorTest, FileLinesWhateverTheirEndsLengthsAndBytes) {
  std::string text = "`t01 First\r\n";
  text += "`t02 Unix line\n";
  text += "`t03 Old Mac line\r";
  text += "`t04 " + std::string(300, 'L') + "\r\n";  // read as its first 255 characters
  text += "`t05 After the long one\r\n";
  // The explicit length 16 keeps the embedded NUL. Dropping the 5-character prefix "`t06 " leaves
  // an 11-byte name.
  text += std::string("`t06 Bin\0\x01\xff ary", 16) + "\r\n";
  text += "`p07 Long, not byte\r\n";
  text += "`t08 Last before Ctrl-Z\r\n\x1a`t09 After the end\r\n";
  WriteVarList(text);
  players::LoadVariableNames(players::kByteMarker);
  const VariableNameTable& names = players::VariableNames();
  EXPECT_EQ(names[1], "First");
  EXPECT_EQ(names[2], "Unix line");
  EXPECT_EQ(names[3], "Old Mac line");
  EXPECT_EQ(names[4], std::string(60, 'L'));
  EXPECT_EQ(names[5], "After the long one");
  EXPECT_EQ(names[6], std::string("Bin\0\x01\xff ary", 11));
  EXPECT_EQ(names[7], "");
  EXPECT_EQ(names[8], "Last before Ctrl-Z");
  EXPECT_EQ(names[9], "");

  // names is a reference to the same table, so it shows that loading the long kind clears the byte
  // names.
  players::LoadVariableNames(players::kLongMarker);  // each kind starts afresh
  EXPECT_EQ(names[1], "");
  EXPECT_EQ(names[7], "Long, not byte");

  std::remove(File("VARLIST.DAT").c_str());
  // With VARLIST.DAT gone, loading leaves every name empty.
  players::LoadVariableNames(players::kLongMarker);
  EXPECT_EQ(names[7], "");
}

// The script sets unnamed variable 42 to 200. It enters 256 for variable 5, which is refused with
// a bell and leaves 5 at 0. Esc on variable 7 keeps 3, and an empty Enter leaves the editor.
TEST_F(VariableEditorTest, ByteVariablesListedByNameAndSetByNumber) {
  WriteVarList("  `t07 Dragon kills\r\n`t08 X\r\n`t05 Inn visits\r\n");
  player().setByteVar(7, 3);
  keys.Type("42").Press(kEnter).Type("200").Press(kEnter);  // not named, set all the same
  keys.Type("5").Press(kEnter).Type("256").Press(kEnter);   // refused
  keys.Type("7").Press(kEnter).Press(Char(27));             // Esc keeps the value
  keys.Press(kEnter);                                       // leaves
  Run(players::ByteVariableEditor);
  // Named variables are listed in number order, 5 before 7 though the file names 7 first, and
  // variable 5 is listed even though its value is 0.
  EXPECT_EQ(seen[0].RowText(3).substr(0, 42), "  Byte variables that are not set to 0... ");
  EXPECT_EQ(seen[0].RowText(5).substr(0, 35), "  Var 5  is 0         (Inn visits) ");
  EXPECT_EQ(seen[0].RowText(6).substr(0, 37), "  Var 7  is 3         (Dragon kills) ");
  EXPECT_EQ(seen[0].RowText(8).substr(0, 49), "  Enter # of variable to change, enter to quit: 0");
  // seen[3] is the screen at the fourth key read. Keys "4", "2" and Enter come first, so this is
  // the value prompt before "200" is typed.
  EXPECT_EQ(seen[3].RowText(9).substr(0, 49), "  What is variable 42's value? (max of 256): 0   ");
  EXPECT_EQ(player().byteVar(42), 200);
  EXPECT_EQ(player().byteVar(5), 0);
  EXPECT_EQ(player().byteVar(7), 3);
  // The single bell is for the refused 256.
  EXPECT_EQ(screen().bells, 1u);
}

// The value column is ten characters wide, so 1234567890 is shown as "1,234,567," with the name
// right after it. Variable 1 then takes 2147483647, the largest value that fits in 32 bits.
TEST_F(VariableEditorTest, LongVariablesAreCutToTenColumns) {
  WriteVarList("`p01 Experience\r\n`p12 Gold stolen from the bank\r\n");
  player().setLongVar(12, 1234567890);
  keys.Type("1").Press(kEnter).Type("2147483647").Press(kEnter);
  keys.Type("0").Press(kEnter);
  Run(players::LongVariableEditor);
  EXPECT_EQ(seen[0].RowText(3).substr(0, 27), "  Long vars being used...  ");
  EXPECT_EQ(seen[0].RowText(6).substr(0, 52),
            "  Var 12 is 1,234,567,(Gold stolen from the bank)   ");
  // seen[2] is the screen at the third key read, after "1" and Enter: the value prompt, still
  // showing 0.
  EXPECT_EQ(seen[2].RowText(9).substr(0, 49), "  What is variable 1's value? (max of 2.2 bil): 0");
  EXPECT_EQ(player().experience(), 2147483647);
  EXPECT_EQ(screen().bells, 0u);
}

// Ten nines do not fit: refused with a bell, never stored as 0. Enter on an
// untouched negative value (which cannot be typed) keeps it, without a bell.
TEST_F(VariableEditorTest, ALongValueThatDoesNotFitIsRefused) {
  // 9999999999 is larger than 2147483647, so it is refused with a bell and variable 3 keeps 77.
  // Enter on variable 4 without typing anything keeps -40 and rings no bell. The last Enter leaves
  // the editor.
  player().setLongVar(3, 77);
  player().setLongVar(4, -40);
  keys.Type("3").Press(kEnter).Type("9999999999").Press(kEnter);
  keys.Type("4").Press(kEnter).Press(kEnter);
  keys.Press(kEnter);
  Run(players::LongVariableEditor);
  EXPECT_EQ(player().longVar(3), 77);
  EXPECT_EQ(player().longVar(4), -40);
  EXPECT_EQ(screen().bells, 1u);
}

}  // namespace
