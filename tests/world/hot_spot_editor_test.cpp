// The hot spot and general information forms: what they show, the order of
// their fields, and how answers are stored.
#include "world/hot_spot_editor.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "console/windows.h"
#include "support/console_fixture.h"
#include "support/watched_keys.h"
#include "world/map_file.h"

namespace {

using platform::Char;
using world::MapScreen;
using world::TheMapScreen;

// Enter is character 13 and Esc is character 27; Enter on a form field moves on and leaves the
// field as it was shown.
const platform::Key kEnter = Char(13), kEsc = Char(27);

class FormTest : public testing_support::ConsoleTest {
 protected:
  // Both editors work on the shared screen record from TheMapScreen, so it is reset to a default
  // MapScreen before each test.
  void SetUp() override {
    ConsoleTest::SetUp();
    TheMapScreen() = MapScreen{};
  }
  MapScreen& map() { return TheMapScreen(); }
  // The HotSpot writes into and reads from map() itself, so values set before an editor runs are
  // what the form shows, and values read after it are what was stored.
  world::HotSpot spot(int slot) { return world::HotSpot(map(), slot); }
};

TEST_F(FormTest, HotSpotFormShowsEveryValueAndTakesTheFieldsInOrder) {
  world::HotSpot h = spot(4);
  h.setX(12);
  h.setY(7);
  h.setWarpMap(1234);
  h.setWarpX(-3);
  h.setWarpY(20);
  h.setRefFile("TOWN.REF");
  h.setRefName("START");
  // One key per field, so the screen at each wait shows where the field is.
  keys.Press({kEnter, kEnter, kEnter, kEnter, kEnter, kEnter, kEnter});
  testing_support::WatchedKeys watched(keys);
  platform::SetKeySource(&watched);
  // The screen as it was before the form opens is kept, so that the check further down can prove
  // the form's window put every cell back.
  const console::Screen before = screen();
  world::HotSpotEditor(4);
  ASSERT_EQ(watched.seen.size(), 7u);
  const console::Screen& form = watched.seen[0];
  EXPECT_NE(form.RowText(3).find(" Hot Spot editing "), std::string::npos);
  EXPECT_EQ(form.RowText(5).substr(5, 60),
            "  X: 12    Y: 7     <- Set these two to 0 to delete hotspot ");
  EXPECT_EQ(form.RowText(7).substr(5, 34), "  Map #: 1,234  X: -3    Y: 20    ");
  EXPECT_EQ(form.RowText(9).substr(5, 61),
            "  File to read from: TOWN.REF       Ref name: START          ");
  // These are the cursor's column and row at each wait, in field order: X and Y on row 5; map
  // number, X and Y on row 7; file and name on row 9.
  const std::pair<int, int> places[] = {{11, 5}, {20, 5}, {15, 7}, {25, 7},
                                        {34, 7}, {27, 9}, {52, 9}};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(watched.seen[i].cursorColumn, places[i].first) << i;
    EXPECT_EQ(watched.seen[i].cursorRow, places[i].second) << i;
    // The cell under the cursor carries attribute 0x5F, marking the field that waits for input.
    EXPECT_EQ(watched.seen[i].At(places[i].first, places[i].second).attr, 0x5F) << i;
  }
  EXPECT_EQ(screen().cells, before.cells);
  EXPECT_EQ(console::OpenWindowCount(), 0);
  EXPECT_EQ(h.x(), 12);
  EXPECT_EQ(h.warpX(), -3);
  EXPECT_EQ(h.refName(), "START");
}

TEST_F(FormTest, HotSpotAnswersAreStoredAndZeroesFreeTheSlot) {
  world::HotSpot h = spot(2);
  h.setX(12);
  h.setY(7);
  // X and Y are both set to 0, which frees slot 2; the other answers are still written into the
  // slot's fields.
  keys.Type("0\r0\r").Type("-999\r").Type("80\r-9\r");
  // Esc on the last field ends the form, and the ref name keeps its empty value.
  keys.Type("a.ref\r").Press(kEsc);
  world::HotSpotEditor(2);
  EXPECT_TRUE(map().hotSpotIsFree(2));
  EXPECT_EQ(h.warpMap(), -999);
  EXPECT_EQ(h.warpX(), 80);
  EXPECT_EQ(h.warpY(), -9);
  EXPECT_EQ(h.refFile(), "a.ref");
  EXPECT_EQ(h.refName(), "");
}

TEST_F(FormTest, GeneralInfoShowsAndStoresItsFields) {
  map().setScreenName("Harbour");
  map().setRandomRefFile("SEA.REF");
  map().setRandomRefName("GULLS");
  map().setRandomChance(1234567);
  // A byte of 1 is shown as N, and Enter keeps it.
  map().setNoFightingByte(1);
  keys.Press({kEnter, kEnter, kEnter, kEnter, kEnter});
  testing_support::WatchedKeys watched(keys);
  platform::SetKeySource(&watched);
  world::GeneralInfoEditor();
  ASSERT_EQ(watched.seen.size(), 5u);
  const console::Screen& form = watched.seen[0];
  EXPECT_NE(form.RowText(3).find(" General Info "), std::string::npos);
  EXPECT_EQ(form.RowText(5).substr(5, 22), "  Screen Name: Harbour");
  EXPECT_EQ(form.RowText(6).substr(5, 39), "  Map monster/random ref file: SEA.REF ");
  EXPECT_EQ(form.RowText(7).substr(5, 37), "  Map monster/random ref name: GULLS ");
  // The chance is shown grouped and offered for editing plain.
  EXPECT_EQ(form.RowText(8).substr(5, 48), "  Chances of running this ref are 1 in 1,234,567");
  // seen[3] is the wait at the chance field, where the value is offered without grouping commas
  // from column 44.
  EXPECT_EQ(watched.seen[3].RowText(8).substr(44, 11), "1234567    ");
  EXPECT_EQ(form.RowText(9).substr(5, 48), "  Is player fighting allowed on this screen? :N ");
  const int columns[] = {21, 37, 37, 45, 52};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(watched.seen[i].cursorColumn, columns[i]) << i;
    EXPECT_EQ(watched.seen[i].cursorRow, 5 + i) << i;
  }
  EXPECT_EQ(map().randomChance(), 1234567);
  EXPECT_EQ(map().noFightingByte(), 1);
}

TEST_F(FormTest, GeneralInfoAnswers) {
  map().setRandomChance(50);
  keys.Type("Harbour of the Northern Shores\r");
  // A grouped answer such as 1,000 is stored as 1000; y to fighting stores 0, the opposite sense
  // of the byte's name.
  keys.Type("WOODS.REF\r").Type("BEAR\r").Type("1,000\r").Type("y\r");
  world::GeneralInfoEditor();
  EXPECT_EQ(map().screenName(), "Harbour of the Northern Shores");
  EXPECT_EQ(map().randomRefFile(), "WOODS.REF");
  EXPECT_EQ(map().randomRefName(), "BEAR");
  EXPECT_EQ(map().randomChance(), 1000);
  EXPECT_EQ(map().noFightingByte(), 0);
}

// A map number of 12345 shows as 1234 in its field: left alone it stays,
// and 1234 typed on purpose is stored.
TEST_F(FormTest, ANumberTypedAsTheFieldShowsItIsStored) {
  spot(1).setWarpMap(12345);
  const MapScreen before = map();
  keys.Press({kEnter, kEnter, kEnter, kEnter, kEnter, kEnter, kEnter});
  world::HotSpotEditor(1);
  EXPECT_EQ(map(), before);
  // The two Enters pass X and Y, so 1234 goes into the map number field.
  keys.Press({kEnter, kEnter}).Type("1234\r").Press({kEnter, kEnter, kEnter, kEnter});
  world::HotSpotEditor(1);
  EXPECT_EQ(spot(1).warpMap(), 1234);
}

TEST_F(FormTest, ANumberTooLargeForItsFieldLeavesTheFieldAsItWas) {
  map().setRandomChance(77);
  keys.Press({kEnter, kEnter, kEnter}).Type("9999999999\r").Press(kEnter);
  world::GeneralInfoEditor();
  EXPECT_EQ(map().randomChance(), 77);
  map().setRandomChance(77);
  // 2147483648 is one more than INT_MAX, so it cannot be held and the old 77 stays.
  keys.Press({kEnter, kEnter, kEnter}).Type("2147483648\r").Press(kEnter);
  world::GeneralInfoEditor();
  EXPECT_EQ(map().randomChance(), 77);
}

}  // namespace
