// The hot spot and general information forms. Each opens a window, shows
// every value, then asks for every field in turn; Enter or Esc on a field
// keeps what it held. Records written elsewhere may hold values wider than
// their field or texts with a length byte beyond their capacity: a field
// left alone writes nothing back, so such bytes survive.
#include "world/hot_spot_editor.h"

#include <optional>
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

// Asks for a text field; the new text, or nothing when it was left alone.
std::optional<std::string> AskText(int column, int row, int maxLength, const std::string& initial) {
  const console::TextAnswer answer =
      console::InputText({column, row, maxLength, kFieldBackground, kFieldForeground}, initial);
  if (!answer.edited) return std::nullopt;
  return answer.text;
}

// Asks for a number field over a value of type Number; the new number, or
// nothing when it was left alone or does not fit.
template <typename Number>
std::optional<Number> AskNumber(int column, int row, int maxLength, Number value) {
  const console::NumberAnswer<Number> answer =
      console::InputNumber({column, row, maxLength, kFieldBackground, kFieldForeground}, value,
                           console::NumberForm::Text);
  if (!answer.Accepted()) return std::nullopt;
  return answer.value;
}

}  // namespace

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

  if (auto v = AskNumber(11, 5, 2, h.x())) h.setX(*v);
  if (auto v = AskNumber(20, 5, 2, h.y())) h.setY(*v);
  if (auto v = AskNumber(15, 7, 4, h.warpMap())) h.setWarpMap(*v);
  if (auto v = AskNumber(25, 7, 2, h.warpX())) h.setWarpX(*v);
  if (auto v = AskNumber(34, 7, 2, h.warpY())) h.setWarpY(*v);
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
  if (auto v = AskNumber(45, 8, 10, map.randomChance())) map.setRandomChance(*v);
  if (auto text = AskText(52, 9, 1, fighting)) map.setNoFighting(common::UpperText(*text) != "Y");

  console::Print("`r0");
  console::CloseWindow();
}

}  // namespace world
