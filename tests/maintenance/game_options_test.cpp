/*
 * Checks the options editor against the shared game settings. SetUp restores the defaults and then
 * sets three values, so each test starts the same. Keys are queued before GameOptionsEditor runs,
 * and the test reads the settings and screen rows afterwards.
 */
#include "maintenance/game_options.h"

#include <gtest/gtest.h>

#include "console/keys.h"
#include "game/game_settings.h"
#include "support/shell_fixture.h"

namespace {

using platform::Char;
using platform::Extended;
namespace scan = platform::scan;

class GameOptionsTest : public testing_support::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The defaults supply the editor path shown on row 5.
    game::SetGameDefaults();
    settings().setInactiveDays(15);
    settings().setPollMilliseconds(100);
    settings().setBufferKeystrokesByte(1);
  }
  game::GameSettings& settings() { return game::TheGameSettings(); }
};

TEST_F(GameOptionsTest, ShowsTheFourOptionsOnTheirRows) {
  keys.Press(Char('Q'));
  maintenance::GameOptionsEditor();
  EXPECT_EQ(screen().RowText(3).substr(2, 21), "KELP II OPTION EDITOR");
  EXPECT_EQ(screen().RowText(5).substr(0, 63),
            "  (A) Path to favorite text editor: C:\\WINDOWS\\COMMAND\\EDIT.COM");
  EXPECT_EQ(screen().RowText(6).substr(0, 41), "  (B) Milliseconds between each poll: 100");
  EXPECT_EQ(screen().RowText(7).substr(0, 43), "  (D) Days of inactivity until deletion: 15");
  EXPECT_EQ(screen().RowText(8).substr(0, 62),
            "  (E) Buffer extra keystrokes? (can make movement faster): Yes");
  EXPECT_EQ(screen().RowText(9).substr(0, 10), "  (Q) Quit");
}

TEST_F(GameOptionsTest, EditsAllFourOptions) {
  // The 9 characters of /usr/bin/ plus 31 more make 40.
  const std::string path = "/usr/bin/" + std::string(31, 'v');  // 40 characters, stored whole
  keys.Press(Char('A')).Type(path).Press(Char(13));
  keys.Press(Char('B')).Type("250").Press(Char(13));
  keys.Press(Char('D')).Type("30").Press(Char(13));
  // E flips the buffer flag at once, from 1 to 0, with no field to fill.
  keys.Press(Char('E'));
  keys.Press(Char(27));
  maintenance::GameOptionsEditor();
  EXPECT_EQ(settings().editorPath(), path);
  EXPECT_EQ(settings().pollMilliseconds(), 250);
  EXPECT_EQ(settings().inactiveDays(), 30);
  EXPECT_EQ(settings().bufferKeystrokesByte(), 0);
}

// A value wider than its field shows cut; Enter on it keeps it whole.
TEST_F(GameOptionsTest, FieldsLeftAloneKeepWhatTheyHold) {
  const std::string path = "/opt/editors/" + std::string(42, 'e');  // 55 characters
  settings().setEditorPath(path);
  settings().setPollMilliseconds(1234567);
  settings().setInactiveDays(-5);
  // Enter in each field, which shows a cut value, keeps the whole stored one. No bell sounds, so
  // nothing was refused.
  keys.Press({Char('A'), Char(13), Char('B'), Char(13), Char('D'), Char(13), Char('Q')});
  maintenance::GameOptionsEditor();
  EXPECT_EQ(settings().editorPath(), path);
  EXPECT_EQ(settings().pollMilliseconds(), 1234567);
  EXPECT_EQ(settings().inactiveDays(), -5);
  EXPECT_EQ(screen().bells, 0u);
}

TEST_F(GameOptionsTest, TogglingTwiceKeepsTheFlagAndMarkerStartsOnA) {
  settings().setBufferKeystrokesByte(7);
  // The selection is left at 4 beforehand, but the editor starts the marker on A, so the Enter
  // below opens the path field.
  console::MenuSelection() = 4;
  keys.Press(Char('E')).Press(Char('E'));
  keys.Press(Extended(scan::kF1));  // leaves the screen as it was
  keys.Press(Char(13));             // Enter on the marked entry: A
  keys.Press(Char(27));             // Esc in the field keeps the path
  keys.Press(Char('q'));
  maintenance::GameOptionsEditor();
  EXPECT_EQ(settings().bufferKeystrokesByte(), 1);  // any non-zero became 0, then 1
  EXPECT_EQ(settings().editorPath(), "C:\\WINDOWS\\COMMAND\\EDIT.COM");
}

}  // namespace
