// The hot spot and general information forms. Each opens a window, shows
// every value, then asks for every field in turn; Enter or Esc on a field
// keeps what it held. Records written elsewhere may hold values wider than
// their field or texts with a length byte beyond their capacity: a field
// left as it was shown writes nothing back, so such bytes survive.
#include "world/hot_spot_editor.h"

#include <string>

#include "common/format.h"
#include "console/console.h"
#include "console/fields.h"
#include "console/print.h"
#include "console/windows.h"
#include "world/map_file.h"

namespace world {
namespace {

using common::DecimalText;
using common::FitToWidth;
using common::GroupedDecimalText;

constexpr int kFieldBackground = 5;
constexpr int kFieldForeground = 15;

// The answer of a field that showed initial in maxLength cells is the value
// it started with: Enter without a change gives the shown part of it, Esc
// the whole of it.
bool Unchanged(const std::string& answer, const std::string& initial, int maxLength) {
  std::string whole = initial;
  console::TrimTrailing(whole);
  std::string shown = initial.substr(0, static_cast<size_t>(maxLength));
  console::TrimTrailing(shown);
  return answer == whole || answer == shown;
}

// Asks for a text field; the new text, or nothing when it was left as shown.
std::optional<std::string> AskText(int column, int row, int maxLength, const std::string& initial) {
  std::string answer;
  console::InputText(answer, column, row, maxLength, kFieldBackground, kFieldForeground, initial);
  if (Unchanged(answer, initial, maxLength)) return std::nullopt;
  return answer;
}

// Asks for a number field; the new number, or nothing when it was left as
// shown or does not fit lowest..highest.
std::optional<int32_t> AskNumber(int column, int row, int maxLength, int32_t value, int32_t lowest,
                                 int32_t highest) {
  std::optional<std::string> answer = AskText(column, row, maxLength, DecimalText(value));
  if (!answer) return std::nullopt;
  return NumberWithin(*answer, lowest, highest);
}

constexpr int32_t kI8Low = -128, kI8High = 127;
constexpr int32_t kI16Low = -32768, kI16High = 32767;

}  // namespace

std::optional<int32_t> NumberWithin(std::string_view text, int32_t lowest, int32_t highest) {
  const int32_t value = common::ParseNumber(text);
  // ParseNumber gives 0 both for no number and for one too large for 32
  // bits; only the latter is refused.
  if (value == 0) {
    const std::optional<common::WideNumber> read = common::ReadWideNumber(text);
    if (read && read->magnitude != 0) return std::nullopt;
  }
  if (value < lowest || value > highest) return std::nullopt;
  return value;
}

void HotSpotEditor(int slot) {
  MapScreen& map = TheMapScreen();
  HotSpot h(map, slot);
  console::OpenWindow(7, 4, 10, 71, 10, 1, "Hot Spot editing", false);
  console::MoveCursor(6, 5);
  console::Print("  `%X: " + FitToWidth(GroupedDecimalText(h.x()), 5) +
                 " Y: " + FitToWidth(GroupedDecimalText(h.y()), 5) +
                 " `0<- Set these two to 0 to delete hotspot");
  console::MoveCursor(6, 6);
  console::Print("  `0If the parms below are set to anything but 0, this hot spot will warp");
  console::MoveCursor(6, 7);
  console::Print("  `%Map #: " + FitToWidth(GroupedDecimalText(h.warpMap()), 5));
  console::Print("  `%X: " + FitToWidth(GroupedDecimalText(h.warpX()), 5) +
                 " Y: " + FitToWidth(GroupedDecimalText(h.warpY()), 5));
  console::MoveCursor(6, 8);
  console::Print("  `0If the above are 0's, the hotspot will run the .ref file below.");
  console::MoveCursor(6, 9);
  console::Print("  `%File to read from: " + FitToWidth(h.refFile(), 15) +
                 "Ref name: " + FitToWidth(h.refName(), 15));

  if (auto v = AskNumber(11, 5, 2, h.x(), kI8Low, kI8High)) h.setX(static_cast<int8_t>(*v));
  if (auto v = AskNumber(20, 5, 2, h.y(), kI8Low, kI8High)) h.setY(static_cast<int8_t>(*v));
  if (auto v = AskNumber(15, 7, 4, h.warpMap(), kI16Low, kI16High))
    h.setWarpMap(static_cast<int16_t>(*v));
  if (auto v = AskNumber(25, 7, 2, h.warpX(), kI8Low, kI8High)) h.setWarpX(static_cast<int8_t>(*v));
  if (auto v = AskNumber(34, 7, 2, h.warpY(), kI8Low, kI8High)) h.setWarpY(static_cast<int8_t>(*v));
  if (auto text = AskText(27, 9, 12, h.refFile())) h.setRefFile(*text);
  if (auto text = AskText(52, 9, 12, h.refName())) h.setRefName(*text);

  console::Print("`r0");
  console::CloseWindow();
}

void GeneralInfoEditor() {
  MapScreen& map = TheMapScreen();
  console::OpenWindow(7, 4, 10, 71, 10, 1, "General Info", false);
  console::MoveCursor(6, 5);
  console::Print("  `2Screen Name: `%" + map.screenName());
  console::MoveCursor(6, 6);
  console::Print("  `2Map monster/random ref file:`% " + map.randomRefFile());
  console::MoveCursor(6, 7);
  console::Print("  `2Map monster/random ref name: `%" + map.randomRefName());
  console::MoveCursor(6, 8);
  console::Print("  `2Chances of running this ref are 1 in `%" +
                 GroupedDecimalText(map.randomChance()));
  console::MoveCursor(6, 9);
  console::Print("  `2Is player fighting allowed on this screen? :`%");
  const std::string fighting = map.noFightingByte() == 0 ? "Y" : "N";
  console::Print(fighting);

  if (auto text = AskText(21, 5, 30, map.screenName())) map.setScreenName(*text);
  if (auto text = AskText(37, 6, 12, map.randomRefFile())) map.setRandomRefFile(*text);
  if (auto text = AskText(37, 7, 12, map.randomRefName())) map.setRandomRefName(*text);
  if (auto v = AskNumber(45, 8, 10, map.randomChance(), INT32_MIN, INT32_MAX))
    map.setRandomChance(*v);
  if (auto text = AskText(52, 9, 1, fighting)) map.setNoFighting(common::UpperText(*text) != "Y");

  console::Print("`r0");
  console::CloseWindow();
}

}  // namespace world
