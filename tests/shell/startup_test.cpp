#include "shell/startup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/directory.h"
#include "platform/stop.h"
#include "support/shell_fixture.h"

namespace {

using testing_support::ShellTest;

TEST(ExeDirectory, IsTheProgramsDirectoryAsStarted) {
  const std::string cwd = std::filesystem::current_path().string();
  const std::string longDirectory = "/srv/bbs/doors/" + std::string(60, 'x') + "/game/";
  struct Case {
    std::string argv0;
    std::string expected;
  } cases[] = {
      {"/srv/bbs/game/k2cfg", "/srv/bbs/game/"},
      {"/k2cfg", "/"},
      {"./k2cfg", cwd + "/"},
      {"game/k2cfg", cwd + "/game/"},
      // ".." is left to the system (a link before it leads elsewhere).
      {"/srv/bbs/./game/../game/K2CFG", "/srv/bbs/game/../game/"},
      {"../k2cfg", cwd + "/../"},
      // A long path is kept whole: cutting it would name another directory.
      {longDirectory + "k2cfg", longDirectory},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::ExeDirectory(c.argv0), c.expected) << c.argv0;
}

// The game directory reached through a link and "..": the data files are
// where the system takes that path, beside the link's target.
TEST(ExeDirectory, DotDotAfterALinkIsResolvedByTheSystem) {
  testing_support::TempDir root;
  std::filesystem::create_directories(root / "real/doors");
  std::filesystem::create_directories(root / "real/game");
  std::filesystem::create_directories(root / "game");
  std::filesystem::create_directory_symlink(root / "real/doors", root / "link");
  const std::string directory = shell::ExeDirectory(root / "link/../game/k2cfg");
  EXPECT_EQ(directory, root / "link/../game/");
  testing_support::WriteWholeFile(directory + "GAME.DAT", "x");
  EXPECT_TRUE(testing_support::Exists(root / "real/game/GAME.DAT"));
  EXPECT_FALSE(testing_support::Exists(root / "game/GAME.DAT"));
}

// Started by name through PATH (installed in /usr/local/bin): the game's
// directory is the one the operator stands in, never the binary's.
TEST(ExeDirectory, FoundThroughThePathIsTheCurrentDirectory) {
  testing_support::TempDir dir;
  testing_support::ChangeDirectory here(dir.path());
  EXPECT_EQ(shell::ExeDirectory("k2cfg"), platform::ResolvedPath(".") + "/");
  EXPECT_EQ(shell::ExeDirectory(""), platform::ResolvedPath(".") + "/");
}

class MainMenuTest : public ShellTest {
 protected:
  // Runs the configurator until its keys run out (at a prompt) or it stops.
  // Returns the exit code, or -1 when it was waiting for a key.
  int Run() {
    try {
      shell::RunConfigurator(dir.path());
    } catch (const platform::ScriptExhausted&) {
      return -1;
    } catch (const platform::ProgramStop& stop) {
      lines = stop.shellLines;
      return stop.exitCode;
    }
    return -2;
  }
  std::vector<std::string> lines;
};

TEST_F(MainMenuTest, FirstRunCreatesFilesAndShowsTheMenu) {
  keys.Type("xx");  // past the two MORE prompts
  ASSERT_EQ(Run(), -1);
  EXPECT_TRUE(testing_support::Exists(File("GAME.DAT")));
  EXPECT_TRUE(testing_support::Exists(File("ITEMS.DAT")));
  const console::Screen& s = screen();
  EXPECT_EQ(s.RowText(3).substr(17, 27), "   KELP II: CONFIGURE 100  ");
  EXPECT_EQ(s.At(18, 3).attr & 0x70, 0x10);  // the bar starts blue at column 18
  EXPECT_EQ(s.At(21, 3).attr, 0x1f);         // the title white on blue
  EXPECT_EQ(s.At(18, 2).attr & 0x70, 0x00);
  const char* entries[] = {"Game Options",
                           "Setup Nodes With BBS <= DO THIS FIRST!",
                           "World Editor",
                           "Use Player Editor",
                           "Diagnostics on people playing now",
                           "Item Editor",
                           "Reset Game",
                           "Quit & Save"};
  for (int k = 0; k < 8; ++k) {
    std::string row = s.RowText(5 + k);
    EXPECT_EQ(row.substr(2, 1), "(");
    EXPECT_EQ(row.substr(4, 1), ")");
    EXPECT_EQ(row.substr(3, 1) + row.substr(5, std::string(entries[k]).size() - 1), entries[k]);
  }
  EXPECT_EQ(s.At(1, 5).ch, 251);  // the marker on the first entry
  EXPECT_EQ(s.cursorShape, console::CursorShape::Hidden);
}

TEST_F(MainMenuTest, EntryKeepsTheMarkerAndQuitSaysGoodbye) {
  keys.Type("xx");
  keys.Type("IQ");  // the item editor, left at once
  ASSERT_EQ(Run(), -1);
  EXPECT_EQ(screen().At(1, 10).ch, 251);  // marker on the I entry, row 10

  console::ResetConsole();
  keys.Type("q");
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "  Saving changes.  Thanks for using this product.");
  EXPECT_EQ(screen().RowText(23).substr(0, 49), lines[0]);
}

TEST_F(MainMenuTest, EscQuitsLikeQ) {
  keys.Type("xx");
  keys.Press(platform::Char(27));
  EXPECT_EQ(Run(), 0);
}

}  // namespace
