#include "console/saving.h"

#include "console/console.h"
#include "console/keys.h"
#include "console/print.h"
#include "console/state.h"
#include "console/windows.h"
#include "platform/keyboard.h"

namespace console {

void ShowProblem(std::string_view title, const std::vector<std::string>& lines) {
  Screen& screen = TheScreen();
  const int column = screen.cursorColumn, row = screen.cursorRow;
  const uint8_t attribute = screen.attribute;
  const CursorShape shape = screen.cursorShape;
  OpenWindow(7, 9, 6, 66, 15, 4, std::string(title), false);
  int at = 10;
  for (size_t i = 0; i < lines.size() && i < 4; ++i, ++at) {
    MoveCursor(8, at);
    Print("  `%" + lines[i]);
  }
  CursorUnderline();
  // One whole key press; a paste is no key press.
  ReadKeyPress();
  CloseWindow();
  MoveCursor(column, row);
  screen.attribute = attribute;
  screen.cursorShape = shape;
}

bool SaveOrReport(std::string_view fileName, const std::function<common::SaveResult()>& attempt) {
  const common::SaveResult result = attempt();
  if (result.ok()) return true;
  ShowProblem("SAVE FAILED", {std::string(fileName) + " was not saved; it keeps what it held.",
                              common::SaveFailureText(result) + ".",
                              "Your changes are still here.  Press a key."});
  return false;
}

bool SaveWholeFileOrReport(const std::string& path, std::string_view fileName, size_t recordSize,
                           const std::vector<uint8_t>& bytes) {
  return SaveOrReport(fileName, [&] { return common::SaveWholeFile(path, recordSize, bytes); });
}

}  // namespace console
