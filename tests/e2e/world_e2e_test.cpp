// The world editor as the operator meets it: W at the main menu, the block
// map in its colours, a screen created, a block toggled and forced, and the
// bytes of WORLD.DAT and MAP.DAT afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e/game_files.h"
#include "e2e/pty_session.h"

namespace {

using e2e::PtySession;
using e2e::TempDir;
namespace keys = e2e::keys;

constexpr size_t kWorldSize = 6231;
constexpr size_t kScreenSize = 11451;

void SetBlock(std::string& world, int block, int16_t record, uint8_t visible) {
  world[61 + 2 * (block - 1)] = static_cast<char>(record & 0xff);
  world[62 + 2 * (block - 1)] = static_cast<char>((record >> 8) & 0xff);
  world[4235 + (block - 1)] = static_cast<char>(visible);
}

class WorldEditorE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    e2e::WriteWholeFile(dir.File("GAME.DAT"), e2e::NewGameFile());
    e2e::WriteWholeFile(dir.File("ITEMS.DAT"), std::string(20196, '\0'));
    // Reserved bytes the game owns, set in both files.
    world.assign(kWorldSize, '\0');
    for (size_t i = 3261; i < 4235; i += 97) world[i] = 'R';
    SetBlock(world, 1, 1, 1);     // visible screen
    SetBlock(world, 81, 2, 0);    // hidden screen
    SetBlock(world, 1600, 0, 1);  // empty, though flagged
    e2e::WriteWholeFile(dir.File("WORLD.DAT"), world);
    map.assign(2 * kScreenSize, '\0');
    for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<char>(i * 11 + 5);
    e2e::WriteWholeFile(dir.File("MAP.DAT"), map);
    k2 = std::make_unique<PtySession>(PtySession::InDirectory(dir.path()));
    ASSERT_TRUE(k2->WaitUntil(PtySession::MainMenuShown)) << k2->Dump();
  }

  TempDir dir;
  std::string world, map;
  std::unique_ptr<PtySession> k2;
};

TEST_F(WorldEditorE2e, TheMapInColourAndBothFilesAfterwards) {
  k2->Send("W");
  ASSERT_TRUE(k2->WaitForTextAt(1, 21, "Block: 1 Map: 1 (E)xtract")) << k2->Dump();
  // The frame is complete once the cursor is back on the first block.
  ASSERT_TRUE(k2->WaitUntil([](const e2e::VtScreen& v) {
    return v.CursorColumn() == 1 && v.CursorRow() == 1 && v.CellAt(3, 24).fg == 14;
  })) << k2->Dump();
  const auto& s = k2->screen();
  EXPECT_EQ(s.CellAt(1, 1).bg, 3) << "a visible screen";
  EXPECT_EQ(s.CellAt(1, 2).bg, 2) << "a hidden screen";
  EXPECT_EQ(s.CellAt(2, 1).bg, 1) << "no screen";
  EXPECT_EQ(s.CellAt(80, 20).bg, 1) << "no screen, whatever its flag";
  EXPECT_EQ(s.CellAt(1, 21).fg, 2);
  EXPECT_EQ(s.CellAt(8, 21).fg, 15);
  EXPECT_EQ(s.CellAt(3, 24).fg, 14);
  EXPECT_EQ(s.CursorColumn(), 1);
  EXPECT_EQ(s.CursorRow(), 1);

  // Right to block 2 and Enter: a new screen, record 3, shown hidden.
  k2->Send(keys::kRight);
  ASSERT_TRUE(k2->WaitForTextAt(1, 21, "X:2 Y:1  Block: 2 Map: 0  (E)xtract")) << k2->Dump();
  k2->Send(keys::kEnter);
  ASSERT_TRUE(k2->WaitForTextAt(1, 21, "Block: 2 Map: 3 (E)xtract")) << k2->Dump();
  EXPECT_EQ(k2->screen().CellAt(2, 1).bg, 2);
  // T makes it visible; F forces block 1 (Left) to record 2.
  k2->Send("t");
  ASSERT_TRUE(k2->WaitUntil([](const e2e::VtScreen& v) { return v.CellAt(2, 1).bg == 3; }))
      << k2->Dump();
  k2->Send(keys::kLeft);
  ASSERT_TRUE(k2->WaitForTextAt(1, 21, "X:1 Y:1 ")) << k2->Dump();
  k2->Send("F");
  ASSERT_TRUE(k2->WaitForText("Force block to reference physical map record")) << k2->Dump();
  k2->Send("2\r");
  ASSERT_TRUE(k2->WaitForTextAt(1, 21, "Block: 1 Map: 2 (E)xtract")) << k2->Dump();
  EXPECT_EQ(k2->screen().CellAt(1, 1).bg, 3);
  k2->Send("q");
  ASSERT_TRUE(k2->WaitUntil(PtySession::MainMenuShown)) << k2->Dump();
  k2->Send("Q");
  EXPECT_EQ(k2->WaitExit(), 0) << k2->Dump();

  std::string expectedWorld = world;
  SetBlock(expectedWorld, 1, 2, 1);
  SetBlock(expectedWorld, 2, 3, 1);
  EXPECT_EQ(e2e::ReadWholeFile(dir.File("WORLD.DAT")), expectedWorld);
  const std::string after = e2e::ReadWholeFile(dir.File("MAP.DAT"));
  ASSERT_EQ(after.size(), 3 * kScreenSize);
  EXPECT_EQ(after.substr(0, map.size()), map);
  const std::string screen = after.substr(2 * kScreenSize);
  EXPECT_EQ(screen.substr(0, 9), std::string("\x08Screen 2"));
  EXPECT_EQ(screen.substr(31, 6), std::string("\x03\x00\xb0\x00\x00\x00", 6));
  EXPECT_EQ(screen.find_first_not_of('\0', 9631), std::string::npos);
}

// A screen the game cannot read stops the program with the error report;
// nothing of either file is lost.
TEST_F(WorldEditorE2e, ARecordThatIsNotThereStopsWithTheReport) {
  k2->Send("W");
  ASSERT_TRUE(k2->WaitForTextAt(1, 21, "Block: 1 Map: 1 (E)xtract")) << k2->Dump();
  k2->Send("F");
  ASSERT_TRUE(k2->WaitForText("Force block to reference physical map record")) << k2->Dump();
  k2->Send("9\r");
  ASSERT_TRUE(k2->WaitForTextAt(1, 21, "Block: 1 Map: 9 (E)xtract")) << k2->Dump();
  k2->Send(keys::kEnter);
  EXPECT_EQ(k2->WaitExit(10000), 1) << k2->Dump();
  EXPECT_NE(k2->screen().FindRow("with file MAP.DAT"), 0) << k2->Dump();
  std::string expectedWorld = world;
  SetBlock(expectedWorld, 1, 9, 1);
  EXPECT_EQ(e2e::ReadWholeFile(dir.File("WORLD.DAT")), expectedWorld);
  EXPECT_EQ(e2e::ReadWholeFile(dir.File("MAP.DAT")), map);
}

}  // namespace
