// The item editor through a terminal: one field of the last item changed,
// and ITEMS.DAT written back with every other byte as it was.
#include <gtest/gtest.h>

#include <string>

#include "e2e/pty_session.h"

namespace {

using e2e::PtySession;
using e2e::TempDir;

TEST(ItemEditorE2e, GoldOfItem99ChangesOnlyItsOwnBytes) {
  TempDir dir;
  // Printable bytes without the colour-code backquote, so that every text
  // of every item shows as it is; every name length reads above capacity.
  std::string before(20196, '\0');
  for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<char>(33 + (i * 7) % 60);
  e2e::WriteWholeFile(dir.File("ITEMS.DAT"), before);

  PtySession k2(PtySession::InDirectory(dir.path()));
  ASSERT_TRUE(k2.PassToMainMenu()) << k2.Dump();
  k2.Send("I");
  ASSERT_TRUE(k2.WaitForText("editing item (1 of 99)")) << k2.Dump();
  k2.Send("[");
  ASSERT_TRUE(k2.WaitForText("editing item (99 of 99)")) << k2.Dump();
  k2.Send("H");
  k2.Send("1,234,567");
  k2.Send(e2e::keys::kEnter);
  ASSERT_TRUE(k2.WaitForTextAt(1, 11, "  (H) Gold value        : 1,234,567 ")) << k2.Dump();
  k2.Send("Q");
  ASSERT_TRUE(k2.WaitUntil(PtySession::MainMenuShown)) << k2.Dump();
  k2.Send("Q");
  ASSERT_EQ(k2.WaitExit(), 0) << k2.Dump();

  const std::string after = e2e::ReadWholeFile(dir.File("ITEMS.DAT"));
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    if (i < 19992) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i << " is not item 99's";
    }
  }
  std::string expected = before;
  const size_t gold = 19992 + 77;  // 1234567 = 0x0012D687, little-endian
  expected.replace(gold, 4, std::string("\x87\xD6\x12\x00", 4));
  EXPECT_EQ(after, expected) << "within item 99, only the gold value changed";
}

}  // namespace
