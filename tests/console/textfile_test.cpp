/*
 * Checks how ShowTextFile puts a text file on the console: the message for a missing file,
 * backquote colour codes, ANSI colour escapes, tabs, the new-line code, form feeds, keys pressed
 * while a file is shown, and a long file scrolling. Each test gets a fresh temporary directory
 * from SetUp, which TearDown deletes. Write puts the given bytes into ITEMS.TXT in that directory
 * and returns its path. Cells and the screen's attribute string then read back the cells the file
 * left.
 */
#include "console/textfile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "console/console.h"
#include "platform/keyboard.h"
#include "support/console_fixture.h"

namespace {

class TextFileTest : public testing_support::ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // mkdtemp overwrites the XXXXXX in place, so the pattern must be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/k2tfXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
  }
  void TearDown() override {
    std::filesystem::remove_all(directory);
    ConsoleTest::TearDown();
  }
  std::string Write(const std::string& bytes) {
    const std::string name = directory + "/ITEMS.TXT";
    // Binary mode writes escapes, form feeds and CR LF pairs byte for byte.
    std::ofstream(name, std::ios::binary) << bytes;
    return name;
  }
  std::string Cells(int column, int row, int count) {
    // Columns are 1-based, so column 1 maps to offset 0 of the row text.
    return screen().RowText(row).substr(column - 1, count);
  }

  std::string directory;
};

TEST_F(TextFileTest, MissingFileGivesOneLine) {
  const std::string name = directory + "/ITEMS.TXT";
  console::ShowTextFile(name, true);
  const std::string message = "File " + name + " missing - please inform sysop";
  // The extra blank cell shows nothing was drawn after the message, and the cursor at row 2,
  // column 1 shows a line break followed it.
  EXPECT_EQ(Cells(1, 1, message.size() + 1), message + " ");
  EXPECT_EQ(console::CursorRow(), 2);
  EXPECT_EQ(console::CursorColumn(), 1);
}

TEST_F(TextFileTest, ColourCodes) {
  struct Case {
    const char* file;
    const char* shown;
    const char* attributes;  // of the cells shown, from column 1 of row 1
  } cases[] = {
      {"`4R`r1B`b!", "RB!", "041494"},
      {"`r1`%W`r8K", "WK", "1f0f"},
      {"`0a`!b`@c`#d`$e", "abcde", "0a0b0c0d0e"},
      // No clear-screen and no black code in a file.
      {"A`cB`CC`*D", "ABCD", "07070707"},
      {"`r9X`xY", "XY", "0707"},
      {"A`", "A", "07"},
      {"\x1b[31mR\x1b[0mG", "RG", "0407"},
      {"\tT", "       T", "0707070707070707"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    console::ResetConsole();
    console::ShowTextFile(Write(c.file), true);
    const std::string shown = c.shown;
    // Reading one cell past the shown text and expecting a space proves that no code character
    // reached the screen.
    EXPECT_EQ(Cells(1, 1, shown.size() + 1), shown + " ");
    // Each cell takes two hex digits of attribute, so "RB!" compares 6 characters against
    // "041494".
    EXPECT_EQ(screen().RowAttributes(1).substr(0, shown.size() * 2), c.attributes);
    // With no line break in the file, the cursor must stay on row 1.
    EXPECT_EQ(console::CursorRow(), 1);
  }
}

TEST_F(TextFileTest, NewLineCodeAndFormFeed) {
  console::ShowTextFile(Write("one`\\two"), true);
  EXPECT_EQ(Cells(1, 1, 3), "one");
  EXPECT_EQ(Cells(1, 2, 3), "two");

  console::ShowTextFile(Write("\fclear"), true);
  EXPECT_EQ(Cells(1, 1, 6), "clear ");
  // The blank row 2 shows that the form feed cleared the "two" left by the previous file.
  EXPECT_EQ(Cells(1, 2, 3), "   ");
}

TEST_F(TextFileTest, KeysWhileShowing) {
  struct Case {
    const char* name;
    bool allowStop;
    platform::Key key;
    const char* shown;
    int cursorRow;
  } cases[] = {
      {"space stops", true, platform::Char(' '), "    ", 2},
      {"Ctrl+C stops", true, platform::Char(3), "    ", 2},
      {"other key ignored", true, platform::Char('x'), "ABC ", 1},
      {"extended key ignored", true, platform::Extended(platform::scan::kDown), "ABC ", 1},
      {"space swallowed", false, platform::Char(' '), "ABC ", 1},
      // A click is taken and passed over; the file goes on without a wait.
      {"click passed over", true,
       platform::Mouse({platform::MouseEvent::Left, platform::MouseEvent::Press, 3, 4}), "ABC ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console::ResetConsole();
    // Exactly one key is queued before the file is shown. Remaining() of 0 then checks that the
    // key was consumed in every case, including when it was ignored or swallowed.
    keys.Press(c.key);
    console::ShowTextFile(Write("ABC"), c.allowStop);
    EXPECT_EQ(Cells(1, 1, 4), c.shown);
    EXPECT_EQ(console::CursorRow(), c.cursorRow);
    EXPECT_EQ(keys.Remaining(), 0u);
  }
}

TEST_F(TextFileTest, HundredLinesScrollWithoutPause) {
  std::string text;
  for (int i = 1; i <= 100; ++i) text += "Line " + std::to_string(i) + "\r\n";
  console::ShowTextFile(Write(text), false);
  EXPECT_EQ(Cells(1, 24, 9), "Line 100 ");
  EXPECT_EQ(Cells(1, 1, 8), "Line 77 ");
  EXPECT_EQ(console::CursorRow(), 25);
  // With allowStop false, scrolling past a screenful must not sleep.
  EXPECT_EQ(clock.SleptMs(), 0);
}

}  // namespace
