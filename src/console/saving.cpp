/*
 * Windows that report a failed save or a file another program holds, and the call that runs a save
 * and routes its failure. Both windows note the cursor position, attribute and cursor shape before
 * opening and put them back after closing. SaveOrReport runs the attempt once; on failure it hands
 * the cause to the sink when one has been set, and otherwise opens ShowProblem.
 */
#include "console/saving.h"

#include "console/console.h"
#include "console/keys.h"
#include "console/print.h"
#include "console/state.h"
#include "console/windows.h"
#include "platform/keyboard.h"
#include "platform/share.h"

namespace console {

void ShowProblem(std::string_view title, const std::vector<std::string>& lines) {
  Screen& screen = TheScreen();
  const int column = screen.cursorColumn, row = screen.cursorRow;
  const uint8_t attribute = screen.attribute;
  const CursorShape shape = screen.cursorShape;
  OpenWindow(7, 9, 6, 66, 15, 4, std::string(title), false);
  int at = 10;
  // The window's inside spans rows 9 to 14, so lines go on rows 10 to 13, and any line past the
  // fourth is dropped.
  for (size_t i = 0; i < lines.size() && i < 4; ++i, ++at) {
    MoveCursor(8, at);
    Print("  `%" + lines[i]);
  }
  CursorUnderline();
  // One whole key press; a paste is no key press.
  ReadKeyPress();
  // CloseWindow puts back only the screen cells, so the cursor, attribute and shape are restored
  // by hand after it.
  CloseWindow();
  MoveCursor(column, row);
  screen.attribute = attribute;
  screen.cursorShape = shape;
}

bool AskRetryOrGiveUp(const std::string& path) {
  const size_t slash = path.rfind('/');
  // The name after the last slash, or the whole path when it has no slash.
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string holder = platform::DescribeHolder(path);
  Screen& screen = TheScreen();
  const int column = screen.cursorColumn, row = screen.cursorRow;
  const uint8_t attribute = screen.attribute;
  const CursorShape shape = screen.cursorShape;
  OpenWindow(7, 9, 6, 66, 15, 4, "FILE IN USE", false);
  MoveCursor(8, 10);
  Print("  `%" + name + " is in use by " + (holder.empty() ? "another program" : holder) + ".");
  MoveCursor(8, 11);
  Print("  `%Nothing has been written to it.");
  MoveCursor(8, 13);
  Print("  `2(`%R`2)etry  (`%G`2)ive up");
  CursorUnderline();
  bool retry = false;
  // Only R, G or Escape (27), in either case, ends the wait; every other key is passed over.
  for (;;) {
    const platform::Key key = platform::Keys().WaitKey();
    if (key.ch == 'R' || key.ch == 'r') {
      retry = true;
      break;
    }
    if (key.ch == 'G' || key.ch == 'g' || key.ch == 27) break;
  }
  CloseWindow();
  MoveCursor(column, row);
  screen.attribute = attribute;
  screen.cursorShape = shape;
  return retry;
}

namespace {
// Empty until SetSaveFailureSink is called; while it is empty, failures go to the window.
SaveFailureSink saveFailureSink;
}  // namespace

void SetSaveFailureSink(SaveFailureSink sink) {
  saveFailureSink = std::move(sink);
}

bool SaveOrReport(std::string_view fileName, const std::function<common::SaveResult()>& attempt) {
  const common::SaveResult result = attempt();
  // A save that succeeds returns at once and draws nothing.
  if (result.ok()) return true;
  if (saveFailureSink) {
    saveFailureSink(fileName, common::SaveFailureText(result));
    return false;
  }
  ShowProblem("SAVE FAILED", {std::string(fileName) + " was not saved; it keeps what it held.",
                              common::SaveFailureText(result) + ".",
                              "Your changes are still here.  Press a key."});
  return false;
}

bool SaveWholeFileOrReport(const std::string& path, std::string_view fileName, size_t recordSize,
                           const std::vector<uint8_t>& bytes) {
  // The lambda captures by reference, which holds because SaveOrReport calls it before returning.
  return SaveOrReport(fileName, [&] { return common::SaveWholeFile(path, recordSize, bytes); });
}

}  // namespace console
