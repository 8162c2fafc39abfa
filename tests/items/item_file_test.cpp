#include "items/item_file.h"

#include <gtest/gtest.h>

#include "platform/stop.h"
#include "support/shell_fixture.h"

namespace {

using testing_support::ReadBytes;
using testing_support::ShellTest;
using testing_support::WriteBytes;

class ItemFileTest : public ShellTest {};

TEST_F(ItemFileTest, FirstRunCreatesAnEmptyTable) {
  testing_support::TempDir elsewhere;
  WriteBytes(elsewhere / "ITEMS.DAT", std::vector<uint8_t>(20196, 9));
  testing_support::ChangeDirectory cwd(
      elsewhere.path());  // a file in the current directory does not count
  keys.Type(" ");
  items::LoadItems();
  EXPECT_EQ(ReadBytes(File("ITEMS.DAT")), std::vector<uint8_t>(20196, 0));
  EXPECT_EQ(screen().RowText(1).rfind(
                "  Creating ITEMS.DAT file from scratch.  Better put some in, eh.   ", 0),
            0u);
  EXPECT_EQ(keys.Remaining(), 0u);
}

TEST_F(ItemFileTest, ReservedBytesSurviveAndItem99IsTheLast204Bytes) {
  std::vector<uint8_t> bytes(20196);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 1);
  WriteBytes(File("ITEMS.DAT"), bytes);
  items::LoadItems();
  items::ItemDef item(items::TheItemTable(), 99);
  item.setGoldValue(123456);
  items::SaveItems();
  auto after = ReadBytes(File("ITEMS.DAT"));
  ASSERT_EQ(after.size(), 20196u);
  for (size_t i = 0; i < 20196; ++i) {
    if (i < 19992 + 77 || i >= 19992 + 81) {
      ASSERT_EQ(after[i], bytes[i]) << i;
    }
  }
  EXPECT_EQ(items::ItemDef(items::TheItemTable(), 99).goldValue(), 123456);
}

TEST_F(ItemFileTest, AFileTooShortStopsWithError100) {
  WriteBytes(File("ITEMS.DAT"), std::vector<uint8_t>(20195, 0));
  try {
    items::LoadItems();
    FAIL() << "a short ITEMS.DAT must stop the program";
  } catch (const platform::ProgramStop& stop) {
    EXPECT_EQ(stop.exitCode, 100);
  }
}

}  // namespace
