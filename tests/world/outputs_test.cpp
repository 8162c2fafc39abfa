// Every output of the program against every game file: the screen editor's
// A, --export-ansi, --png, --atlas and the item list never write over one
// of the game's files, however it is named; any other file that is there is
// replaced only when the operator agrees; a directory or FIFO is refused at
// once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "game/game_settings.h"
#include "items/item_editor.h"
#include "items/item_file.h"
#include "platform/clock.h"
#include "support/shell_fixture.h"
#include "support/watched_keys.h"
#include "world/map_file.h"
#include "world/screen_commands.h"
#include "world/screen_editor.h"
#include "world/world_file.h"

namespace {

using platform::Char;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

constexpr platform::Key kEnter = Char(13);

// Every test starts in a game directory that holds screen 1 in MAP.DAT, a WORLD.DAT, the other
// game files and an item table.
class EveryOutput : public testing_support::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    game::SetGameDefaults();
    world::TheBlockBuffer() = {};
    ASSERT_EQ(world::CreateScreen(1), 1);
    world::WorldRecord world;
    world.setBlockMap(1, 1);
    testing_support::WriteBytes(File("WORLD.DAT"), {world.bytes.begin(), world.bytes.end()});
    for (const char* name : {"TRADER.DAT", "GAME.DAT", "ITEMS.DAT", "NODE1.DAT"})
      WriteWholeFile(File(name), std::string("the game's ") + name);
    items::TheItemTable().bytes.fill(0);
    // Item 1 is given a name so that the item list has something to write.
    items::ItemDef(items::TheItemTable(), 1).setItemName("Ax");
  }

  // The screen editor's A (or I) with path; answer is typed at a question,
  // if one comes. The row that told the outcome.
  std::string ScreenA(const std::string& path, char answer = ' ', char key = 'A') {
    keys.Press(Char(static_cast<uint8_t>(key)));
    // The 80 Delete presses clear the text already in the path field, so the typed path is the
    // whole answer.
    for (int i = 0; i < 80; ++i) keys.Press(platform::Extended(platform::scan::kDelete));
    keys.Type(path).Press(kEnter);
    if (answer != ' ') keys.Press(Char(static_cast<uint8_t>(answer)));
    // Space answers the outcome message and q leaves the editor; that is why the outcome row is
    // read at the second-last wait.
    keys.Press(Char(' ')).Press(Char('q'));
    testing_support::WatchedKeys watched(keys);
    platform::SetKeySource(&watched);
    world::ScreenEditor();
    // The scripted keys are put back before watched goes out of scope.
    platform::SetKeySource(&keys);
    // No keys are left over, which shows that every prompt came in the order the script expected.
    EXPECT_EQ(keys.Remaining(), 0u);
    const size_t outcome = watched.seen.size() - 2;
    return watched.seen.at(outcome).RowText(24);
  }
  // A command; its exit code, and its standard error in err.
  int Command(const std::function<int()>& command, std::string& err) {
    testing::internal::CaptureStderr();
    const int code = command();
    err = testing::internal::GetCapturedStderr();
    return code;
  }
};

TEST_F(EveryOutput, NoOutputWritesOverAGameFile) {
  enum class Named { ByName, LowerCase, SymbolicLink, HardLink };
  const char* gameFiles[] = {"WORLD.DAT", "MAP.DAT",   "TRADER.DAT",
                             "GAME.DAT",  "ITEMS.DAT", "NODE1.DAT"};
  const char* outputs[] = {"A", "--export-ansi", "--png", "--atlas", "ITEMS.TXT"};
  for (const char* gameFile : gameFiles) {
    for (Named named : {Named::ByName, Named::LowerCase, Named::SymbolicLink, Named::HardLink}) {
      for (const std::string output : outputs) {
        const bool list = output == "ITEMS.TXT";
        // The item list has a name of its own: only a link makes it a game file.
        if (list && (named == Named::ByName || named == Named::LowerCase)) continue;
        SCOPED_TRACE(output + " over " + gameFile + " named " +
                     std::to_string(static_cast<int>(named)));
        std::string path = File(gameFile);
        if (named == Named::LowerCase) {
          // Only the part after the directory is lowered, so the path still leads into the test
          // directory; for example, WORLD.DAT becomes world.dat.
          std::transform(path.begin() + dir.path().size(), path.end(),
                         path.begin() + dir.path().size(),
                         [](unsigned char c) { return std::tolower(c); });
        } else if (named != Named::ByName) {
          // A link gets a new name; for the item list it must be ITEMS.TXT, the name that list is
          // written under.
          path = File(list ? "ITEMS.TXT" : "out.file");
          const int made = named == Named::SymbolicLink
                               ? symlink(File(gameFile).c_str(), path.c_str())
                               : link(File(gameFile).c_str(), path.c_str());
          ASSERT_EQ(made, 0);
        }
        const std::string before = ReadWholeFile(File(gameFile));

        std::string err;
        if (output == "A") {
          EXPECT_NE(ScreenA(path).find("Error: Not written: "), std::string::npos);
        } else if (list) {
          // The item list waits for one key after it reports, and this space answers it.
          keys.Press(Char(' '));
          items::ExportItemList();
          EXPECT_EQ(keys.Remaining(), 0u);
        } else {
          // Not even with --force.
          const int code = Command(
              [&] {
                if (output == "--export-ansi")
                  return world::ExportAnsiCommand(dir.path(), 1, path, true);
                if (output == "--png") return world::PngCommand(dir.path(), 1, path, true);
                return world::AtlasCommand(dir.path(), path, {}, true);
              },
              err);
          EXPECT_EQ(code, 1);
          // rfind with position 0 checks that the message starts with the prefix, and the newline
          // count keeps it to one line.
          EXPECT_EQ(err.rfind("k2cfg: not written: ", 0), 0u) << err;
          EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
        EXPECT_EQ(ReadWholeFile(File(gameFile)), before);
        // The links are removed because symlink and link fail when the name already exists, which
        // would break the next round.
        if (named == Named::SymbolicLink || named == Named::HardLink) unlink(path.c_str());
      }
    }
  }
}

TEST_F(EveryOutput, AnotherFileIsReplacedOnlyWhenTheOperatorAgrees) {
  const std::string art = File("ART.ANS");
  WriteWholeFile(art, "mine");
  // Answering n leaves the file as it was, and row 24 shows the editor's own line again.
  EXPECT_NE(ScreenA(art, 'n').find("Map editor"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(art), "mine");
  EXPECT_NE(ScreenA(art, 'y').find("Saved."), std::string::npos);
  EXPECT_NE(ReadWholeFile(art), "mine");

  WriteWholeFile(art, "mine");
  std::string err;
  // Without --force an existing file is refused and the message names the flag to give.
  EXPECT_EQ(Command([&] { return world::PngCommand(dir.path(), 1, art, false); }, err), 1);
  EXPECT_EQ(err, "k2cfg: " + art + " exists; give --force to replace it\n");
  EXPECT_EQ(ReadWholeFile(art), "mine");
  EXPECT_EQ(Command([&] { return world::PngCommand(dir.path(), 1, art, true); }, err), 0);
  // Bytes 1 to 3 of the PNG signature spell PNG, so the file was replaced by an image.
  EXPECT_EQ(ReadWholeFile(art).substr(1, 3), "PNG");
}

// Neither written nor read, and no wait as for a file a node holds.
TEST_F(EveryOutput, ADirectoryOrFifoIsRefusedAtOnce) {
  ASSERT_EQ(mkdir(File("pictures").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(File("pipe").c_str(), 0600), 0);
  for (const std::string name : {"pictures", "pipe"}) {
    SCOPED_TRACE(name);
    const std::string path = File(name);
    const std::string kind = name == "pipe" ? " is a FIFO" : " is a directory";
    std::string err;
    EXPECT_EQ(Command([&] { return world::ExportAnsiCommand(dir.path(), 1, path, true); }, err), 1);
    EXPECT_EQ(err, "k2cfg: not written: " + path + kind + "\n");
    EXPECT_EQ(Command([&] { return world::ImportAnsiCommand(dir.path(), 1, path); }, err), 1);
    EXPECT_EQ(err, "k2cfg: not read: " + path + kind + "\n");
    // A on the screen editor names the kind on row 24, and so does I, which reads the file.
    EXPECT_NE(ScreenA(path).find(kind), std::string::npos);
    EXPECT_NE(ScreenA(path, ' ', 'I').find(kind), std::string::npos);
  }
  EXPECT_EQ(clock.SleptMs(), 0);
}

}  // namespace
