// Shows a text file in colour: the file's colour codes and ANSI sequences
// are carried out as it is copied to the screen character by character. The
// text simply scrolls; the caller may let the operator stop it.
#include "console/textfile.h"

#include <cstdint>
#include <string_view>

#include "common/files.h"
#include "console/console.h"
#include "console/keys.h"
#include "console/print.h"

namespace console {
namespace {

constexpr uint8_t kCtrlC = 3;

// Foreground codes of a file and the colours they select.
constexpr std::string_view kForegroundCodes = "1234567890!@#$%b";
constexpr uint8_t kForegroundColours[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20};

// A colour code of a file: the character after the backquote. Unlike the
// codes of on-screen texts there is no clear-screen code (a file clears with
// a form feed) and no black foreground; those characters do nothing.

void ApplyFileColourCode(int code, common::TextReader& file) {
  if (const size_t i = kForegroundCodes.find(static_cast<char>(code));
      i != std::string_view::npos) {
    SetForeground(kForegroundColours[i]);
  } else if (code == '\\') {
    WriteRaw("\r\n");
  } else if (code == 'r') {
    const int background = file.NextByte();
    if (background >= '0' && background <= '8')
      SetBackground(static_cast<uint8_t>(background - '0'));
  }
}

}  // namespace

void ShowTextFile(const std::string& name, bool allowStop) {
  common::TextReader file;
  if (file.Open(name) != 0) {
    WriteRaw("File " + name + " missing - please inform sysop");
    WriteRaw("\r\n");
    return;
  }
  for (int c = file.NextByte(); c >= 0; c = file.NextByte()) {
    if (KeyPressed()) {
      // Taken with the mouse, so that a click waiting here is passed over
      // rather than leaving the display stalled until a key comes.
      const uint8_t key = ReadKeyOrMouse();
      if (key == 0) ReadKey();
      if (allowStop && (key == ' ' || key == kCtrlC)) {
        file.Close();
        WriteRaw("\r\n");
        return;
      }
    }
    if (c == '`') {
      const int code = file.NextByte();
      if (code < 0) break;
      ApplyFileColourCode(code, file);
    } else {
      PutAnsiChar(static_cast<uint8_t>(c));
    }
  }
  file.Close();
}

}  // namespace console
