// Keys in the PC's two-step form, and the prompts built on them: the hot-key
// menu prompt with its check-mark marker, the MORE pause and the Yes/No text.
#include "console/keys.h"

#include <optional>

#include "common/backup.h"
#include "common/format.h"
#include "console/console.h"
#include "console/key_codes.h"
#include "console/print.h"
#include "console/saving.h"
#include "console/state.h"
#include "console/windows.h"
#include "platform/keyboard.h"
#include "platform/share.h"
#include "platform/terminal.h"

namespace console {
namespace {

constexpr size_t kMaxKeys = 255;
constexpr uint8_t kMarker = 251;  // a check mark in code page 437

struct KeysState {
  int16_t menuSelection = 1;
  // The scan code of an extended key whose 0 has been given already.
  std::optional<uint8_t> pendingScan;
  platform::MouseEvent lastMouse;
  std::string lastPaste;
  // CtrlZIsAKey objects alive.
  int ctrlZKeys = 0;
};
KeysState keysState;

void EraseMarker() {
  WriteRaw("\b ");
}

// Copies of data files could not be made before a change: the operator
// hears of it at the next key wait, in a window over the screen that waits
// for a key: the cause once, and each file left without a copy.
void ShowBackupProblems(std::vector<std::string> problems) {
  if (problems.size() > 3) {
    const size_t more = problems.size() - 2;
    problems.resize(2);
    problems.push_back("... and " + std::to_string(more) + " more changed without a copy.");
  }
  problems.push_back("The change went on.  Press a key.");
  ShowProblem("BACKUP FAILED", problems);
}

// Nodes whose locks cannot be seen, and the like: told once, the same way.
void ShowShareNotice(const std::string& message) {
  const size_t lineBreak = message.find('\n');
  std::vector<std::string> lines = {message.substr(0, lineBreak)};
  if (lineBreak != std::string::npos) lines.push_back(message.substr(lineBreak + 1));
  lines.push_back("");
  lines.push_back("Press a key.");
  ShowProblem("FILE LOCKS", lines);
}

}  // namespace

void ResetKeysModule() {
  const int ctrlZKeys = keysState.ctrlZKeys;
  keysState = KeysState{};
  keysState.ctrlZKeys = ctrlZKeys;
}

namespace {

constexpr uint8_t kCtrlZ = 26;

// The characters of a paste's first line, controls left out, taken up to
// the paste's end.
std::string TakePaste() {
  std::string text;
  bool lineEnded = false;
  for (;;) {
    const platform::Key key = platform::Keys().WaitKey();
    if (key.ch == 0 &&
        (key.scan == platform::scan::kPasteEnd || key.scan == platform::scan::kPasteStart))
      return text;
    if (key.ch == kEnter || key.ch == '\n') lineEnded = true;
    if (lineEnded || key.ch < 0x20 || key.ch == 0x7F) continue;
    if (text.size() < common::kMaxText) text += static_cast<char>(key.ch);
  }
}

uint8_t NextKey(bool mouse, bool paste = false) {
  if (keysState.pendingScan) {
    const uint8_t scan = *keysState.pendingScan;
    keysState.pendingScan.reset();
    return scan;
  }
  if (std::vector<std::string> problems = common::TakeBackupProblems(); !problems.empty())
    ShowBackupProblems(std::move(problems));
  if (std::optional<std::string> notice = platform::TakeShareNotice()) ShowShareNotice(*notice);
  for (;;) {
    const platform::Key key = platform::Keys().WaitKey();
    if (key.ch == kCtrlZ && keysState.ctrlZKeys == 0) {
      platform::SuspendAsShellWould();
      continue;
    }
    if (key.ch != 0) return key.ch;
    if (key.scan == platform::scan::kPasteEnd) continue;  // a paste's end alone
    if (key.scan == platform::scan::kPasteStart) {
      keysState.lastPaste = TakePaste();
      if (!paste) {
        WriteRawChar(kBell);
        continue;
      }
    }
    if (key.scan == platform::scan::kMouse) {
      // A screen that takes no clicks never sees one.
      if (!mouse) continue;
      keysState.lastMouse = key.mouse;
    }
    keysState.pendingScan = key.scan;
    return 0;
  }
}

}  // namespace

uint8_t ReadKey() {
  return NextKey(false);
}

uint8_t ReadKeyOrMouse() {
  return NextKey(true);
}

const platform::MouseEvent& LastMouseEvent() {
  return keysState.lastMouse;
}

uint8_t ReadKeyOrPaste() {
  return NextKey(false, true);
}

const std::string& LastPaste() {
  return keysState.lastPaste;
}

CtrlZIsAKey::CtrlZIsAKey() {
  ++keysState.ctrlZKeys;
}

CtrlZIsAKey::~CtrlZIsAKey() {
  --keysState.ctrlZKeys;
}

uint8_t ReadKeyPress() {
  const uint8_t key = ReadKey();
  if (key == 0) ReadKey();
  return key;
}

bool KeyPressed() {
  return keysState.pendingScan.has_value() || platform::Keys().KeyWaiting();
}

int16_t& MenuSelection() {
  return keysState.menuSelection;
}

uint8_t HotKeyPrompt(std::string_view keys, int column, int row, int initialItem) {
  if (keys.size() > kMaxKeys) keys = keys.substr(0, kMaxKeys);
  int16_t& selection = keysState.menuSelection;
  if (initialItem != 0) selection = static_cast<int16_t>(initialItem);
  if (keys.empty()) return 0;
  const int16_t count = static_cast<int16_t>(keys.size());
  // A selection left over from a longer menu starts this one at its top.
  if (selection < 1 || selection > count) selection = 1;

  auto markedKey = [&] { return static_cast<uint8_t>(keys[selection - 1]); };
  uint8_t result = 0;
  for (bool done = false; !done;) {
    MoveCursor(column, row - 1 + selection);
    WriteRawChar(kMarker);
    for (;;) {
      const uint8_t k = common::UpperByte(ReadKey());
      if (k == 0) {
        const uint8_t scan = ReadKey();
        if (scan == platform::scan::kUp) {
          selection = selection == 1 ? count : selection - 1;
          EraseMarker();
          break;
        }
        if (scan == platform::scan::kDown) {
          selection = selection == count ? 1 : selection + 1;
          EraseMarker();
          break;
        }
        result = scan == platform::scan::kDelete ? markedKey() : 0;
        done = true;
        break;
      }
      if (k == kEsc) {
        result = kEsc;
      } else if (keys.find(static_cast<char>(k)) != std::string_view::npos) {
        result = k;
      } else if (k == ' ' || k == kEnter) {
        result = markedKey();
      } else {
        continue;  // not one of this menu's keys: keep waiting
      }
      done = true;
      break;
    }
  }
  EraseMarker();
  return result;
}

void PutMarkerOn(int entry) {
  HotKeyPrompt("", 0, 0, entry);
}

void MorePause() {
  constexpr int kPromptWidth = 8;  // "  [MORE]" as it shows on the screen
  SetForeground(2);
  Print("  `![`9MORE`!]");
  ReadKeyPress();
  for (int i = 0; i < kPromptWidth; ++i) Print("\b");
  for (int i = 0; i < kPromptWidth; ++i) Print(" ");
  for (int i = 0; i < kPromptWidth; ++i) Print("\b");
}

std::string YesNoText(bool flag) {
  return flag ? "`%Yes" : "`4No ";
}

}  // namespace console
