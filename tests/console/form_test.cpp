/*
 * Tests console::Form over a small Sample record. DrawForm draws the table's lines, HotKeys joins
 * their keys, and ActOnField runs the line whose key is given. Sample counts its setter calls in
 * stores, so a test can tell whether an edit stored anything. The sub-screen line's action bumps
 * the global subScreens. The edit cases share one Sample and run in order, so each case's expected
 * values include the results of the cases before it.
 */
#include "console/form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/format.h"
#include "console/console.h"
#include "console/keys.h"
#include "platform/keyboard.h"
#include "support/console_fixture.h"
#include "support/watched_keys.h"

namespace {

using platform::Char;

struct Sample {
  std::string name = "Bob";
  int16_t count = 7;
  bool flag = false;
  int stores = 0;  // calls of a setter

  std::string getName() const { return name; }
  void setName(std::string_view text) {
    name = text;
    ++stores;
  }
  int16_t getCount() const { return count; }
  void setCount(int16_t value) {
    count = value;
    ++stores;
  }
};

// The sub-screen lambda has no captures, so it can only reach this global; it is reset before the
// one check that counts it.
int subScreens = 0;

// Built once as a function-local static, so every test and call sees the same form object.
const console::Form<Sample>& SampleForm() {
  static const console::Form<Sample> form{
      3,
      {},
      {
          console::TextField<Sample>('A', "Name  : ", 10, &Sample::getName, &Sample::setName),
          console::NumberField<Sample, int16_t>('N', "`2Count : ", 6, &Sample::getCount,
                                                &Sample::setCount,
                                                [](int16_t n) { return common::DecimalText(n); }),
          console::ToggleField<Sample>(
              'F', "Flag  : ", [](const Sample& s) { return console::YesNoText(s.flag); },
              [](Sample& s) { s.flag = !s.flag; }),
          console::SubScreenLine<Sample>('S', "Sub", [] { ++subScreens; }),
          console::CommandLine<Sample>('Q', "Quit"),
      }};
  return form;
}

class FormKitTest : public testing_support::ConsoleTest {};

TEST_F(FormKitTest, LinesAndHotKeysComeFromTheTable) {
  const Sample sample;
  console::MoveCursor(1, 3);
  console::DrawForm(SampleForm(), sample);
  // The hot keys come out in table order, one per line, including the sub-screen and command
  // lines.
  EXPECT_EQ(console::HotKeys(SampleForm()), "ANFSQ");
  const char* rows[] = {"  (A) Name  : Bob", "  (N) Count : 7", "  (F) Flag  : No", "  (S) Sub",
                        "  (Q) Quit"};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    // Only each row's prefix is compared, so any padding after a value is not checked. The label's
    // backquote code leaves no text on the row.
    EXPECT_EQ(screen().RowText(3 + k).substr(0, std::string(rows[k]).size()), rows[k]);
  }
}

// Each field opens just after its label on its own row; what the operator
// leaves alone or the type refuses stores nothing.
TEST_F(FormKitTest, FieldsOpenAtTheirPlaceAndStoreOnlyWhatChanged) {
  Sample sample;
  struct Case {
    char key;
    const char* typed;
    int row;
    std::string name;
    int16_t count;
    int stores;
  };
  // The second case expects stores to stay at 1 because an empty entry writes nothing. In the
  // third case, 40000 is above int16_t's limit of 32767, so count stays at 7.
  const Case cases[] = {
      {'A', "Al\r", 3, "Al", 7, 1},
      {'A', "\r", 3, "Al", 7, 1},       // left alone
      {'N', "40000\r", 4, "Al", 7, 1},  // more than the count's type holds
      {'N', "12\r", 4, "Al", 12, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    keys.Type(c.typed);
    // WatchedKeys keeps a screen snapshot for each key read, so seen[0] shows the field as it
    // first opened. The fixture's key source is put back right after the call.
    testing_support::WatchedKeys watched(keys);
    platform::SetKeySource(&watched);
    EXPECT_TRUE(console::ActOnField(SampleForm(), sample, static_cast<uint8_t>(c.key)));
    platform::SetKeySource(&keys);
    ASSERT_FALSE(watched.seen.empty());
    // "  (A) Name  : " is 14 characters wide, so the field opens at column 15 on every row.
    EXPECT_EQ(watched.seen[0].cursorColumn, 15);
    EXPECT_EQ(watched.seen[0].cursorRow, c.row);
    EXPECT_EQ(sample.name, c.name);
    EXPECT_EQ(sample.count, c.count);
    EXPECT_EQ(sample.stores, c.stores);
  }

  // The toggle line writes directly to flag and returns true.
  EXPECT_TRUE(console::ActOnField(SampleForm(), sample, 'F'));
  EXPECT_TRUE(sample.flag);
  subScreens = 0;
  EXPECT_TRUE(console::ActOnField(SampleForm(), sample, 'S'));
  EXPECT_EQ(subScreens, 1);
  // The editor's own keys, and keys of no line.
  EXPECT_FALSE(console::ActOnField(SampleForm(), sample, 'Q'));
  EXPECT_FALSE(console::ActOnField(SampleForm(), sample, 'Z'));
}

}  // namespace
