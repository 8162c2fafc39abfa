// Every save of the game's files beside a node that reads the file for a
// moment: the save waits for the node and goes through, nothing is lost.
// And a save that a signal cuts short leaves the old contents or the new.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "common/file_helpers.h"
#include "common/files.h"
#include "game/game_settings.h"
#include "items/item_file.h"
#include "nodes/node_file.h"
#include "platform/stop.h"
#include "players/player_file.h"
#include "support/shell_fixture.h"
#include "support/watched_keys.h"
#include "world/map_file.h"
#include "world/world_file.h"

namespace {

using testing_support::HoldFile;
using testing_support::ReadBytes;
using testing_support::ReleaseLater;
using testing_support::WriteBytes;

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed);
  return bytes;
}

class Writers : public testing_support::ShellTest {};

TEST_F(Writers, EverySaveWaitsForANodeReadingTheFile) {
  struct Case {
    const char* file;
    size_t size;                 // of the file there before
    std::function<void()> load;  // before the node takes the file
    std::function<void()> save;
  };
  const Case cases[] = {
      {"MAP.DAT", world::kMapScreenSize, [] {}, [] { world::SaveScreen(1); }},
      {"CRAP.DAT", world::kMapScreenSize, [] {},
       [this] { world::AppendScreenTo(File("CRAP.DAT")); }},
      {"WORLD.DAT", world::WorldRecord::kSize, [] { world::LoadWorld(); },
       [] {
         world::TheWorldRecord().setBlockMap(1600, 0x0102);
         world::SaveWorld();
       }},
      {"ITEMS.DAT", items::ItemTable::kSize, [] {}, [] { items::SaveItems(); }},
      {"NODE1.DAT", 40, [] {}, [] { nodes::WriteNodeFile(1); }},
      {"GAME.DAT", game::GameSettings::kSize, [] { game::LoadGameSettings(); },
       [] {
         game::TheGameSettings().setInactiveDays(77);
         game::SaveGameSettings();
       }},
      {"TRADER.DAT", players::kPlayerRecordSize, [] { players::ReadAccount(1); },
       [] {
         players::TheEditingBuffer().setGoldInHand(4321);
         EXPECT_EQ(players::WriteAccount(1), players::AccountWrite::Written);
       }},
      {"ITEMS.TXT", 10, [] {}, [this] { common::AppendLine("Sword", File("ITEMS.TXT")); }},
  };
  for (const Case& c : cases) {
    const std::string path = File(c.file);
    const auto before = Pattern(c.size, 1);
    WriteBytes(path, before);
    c.load();
    auto node = HoldFile(path, common::ReadDenyNone);
    ASSERT_EQ(node->openResult(), 0) << c.file;
    const int64_t sleptBefore = clock.SleptMs();
    {
      ReleaseLater release(clock, *node, 1000);
      c.save();
      EXPECT_TRUE(release.acknowledged()) << c.file;
    }
    const int64_t waited = clock.SleptMs() - sleptBefore;
    EXPECT_GE(waited, 1000) << c.file;
    EXPECT_LT(waited, 10000) << c.file;
    EXPECT_NE(ReadBytes(path), before) << c.file;
  }
}

TEST_F(Writers, ANodeThatNeverLetsGoFailsTheSaveOnTheScreen) {
  const std::string path = File("ITEMS.DAT");
  const auto before = Pattern(items::ItemTable::kSize, 3);
  WriteBytes(path, before);
  auto node = HoldFile(path, common::ReadDenyNone);
  ASSERT_EQ(node->openResult(), 0);
  bool saved = true;
  const std::string shown =
      testing_support::WindowTextWhile(keys, [&] { saved = items::SaveItems(); });
  EXPECT_FALSE(saved);
  EXPECT_NE(shown.find("ITEMS.DAT was not saved"), std::string::npos) << shown;
  EXPECT_NE(shown.find("File access denied while opening"), std::string::npos) << shown;
  EXPECT_EQ(clock.SleptMs(), 10000);
  EXPECT_EQ(ReadBytes(path), before);
}

// The child saves a file written anew and, at its first byte, is sent
// SIGTERM. The signal acts only once the file is closed: the file holds the
// new contents, whole and no longer than they are.
void (*const kTerminate)() = [] { kill(getpid(), SIGTERM); };

TEST_F(Writers, ASignalNeverCutsAWholeFileSave) {
  struct Case {
    size_t oldSize, newSize;
  } cases[] = {{30000, 20196}, {100, 20196}, {0, 500}};
  for (const Case& c : cases) {
    const std::string path = File("ITEMS.DAT");
    WriteBytes(path, Pattern(c.oldSize, 1));
    const auto fresh = Pattern(c.newSize, 2);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGTERM, SIG_DFL);
      common::SetReplaceSeamForTests(kTerminate);
      common::RecordFile file;
      if (file.Create(path, fresh.size()) != 0) _exit(10);
      if (file.Write(fresh.data()) != 0) _exit(11);
      (void)file.Close();
      _exit(0);  // not reached: SIGTERM acts at the close
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(ReadBytes(path), fresh) << c.oldSize;
  }
}

}  // namespace
