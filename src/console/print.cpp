// The colour-code interpreter and the collector of ANSI escape sequences.
//
// A text is a string of code page 437 bytes, at most 255 of them. A backquote
// and one code character set colours, clear the screen or end a line; the
// codes are looked up in one table below. ESC starts an escape sequence whose
// characters are gathered in AnsiState::sequence until a final letter comes,
// when CarryOutSequence (ansi.cpp) acts on it.
#include "console/print.h"

#include <array>

#include "common/format.h"
#include "console/console.h"
#include "console/key_codes.h"
#include "console/state.h"

namespace console {
namespace {

constexpr size_t kMaxText = 255;
constexpr uint8_t kFormFeed = 12;
using common::kEscapeByte;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kBackquote = '`';

AnsiState ansiState;

// What the character after a backquote does.
enum class CodeAction : uint8_t { None, Foreground, ClearScreen, NewLine, Background };

struct ColourCode {
  CodeAction action = CodeAction::None;
  uint8_t colour = 0;
};

constexpr std::array<ColourCode, 256> MakeColourCodes() {
  std::array<ColourCode, 256> codes{};
  for (uint8_t digit = 1; digit <= 9; ++digit) codes['0' + digit] = {CodeAction::Foreground, digit};
  codes['0'] = {CodeAction::Foreground, 10};
  codes['!'] = {CodeAction::Foreground, 11};
  codes['@'] = {CodeAction::Foreground, 12};
  codes['#'] = {CodeAction::Foreground, 13};
  codes['$'] = {CodeAction::Foreground, 14};
  codes['%'] = {CodeAction::Foreground, 15};
  codes['*'] = {CodeAction::Foreground, 0};
  codes['b'] = {CodeAction::Foreground, 20};  // red with blink
  codes['c'] = {CodeAction::ClearScreen, 0};
  codes['C'] = {CodeAction::ClearScreen, 0};
  codes['\\'] = {CodeAction::NewLine, 0};
  codes['r'] = {CodeAction::Background, 0};
  return codes;
}
constexpr std::array<ColourCode, 256> kColourCodes = MakeColourCodes();

bool IsFinalLetter(uint8_t ch) {
  switch (ch) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'H':
    case 'J':
    case 'K':
    case 'f':
    case 'k':
    case 'm':
    case 's':
    case 'u':
      return true;
    default:
      return false;
  }
}

void NewLine() {
  WriteRaw("\r\n");
}

// One character that arrived while a sequence is being collected.
void CollectEscapeChar(uint8_t ch) {
  AnsiState& state = ansiState;
  if (state.afterEscape && ch != '[') {
    // Not a sequence after all: show the ESC as its glyph, drop the character.
    state.bold = false;
    state.blink = false;
    state.inEscape = false;
    state.afterEscape = false;
    state.sequence.clear();
    WriteRawChar(kEscapeByte);
    return;
  }
  state.afterEscape = false;
  if (state.sequence.size() < kMaxText) state.sequence.push_back(static_cast<char>(ch));
  if (ch == kCarriageReturn) {
    state.inEscape = false;
    state.sequence.clear();
    return;
  }
  if (IsFinalLetter(ch)) {
    state.inEscape = false;
    // Take the sequence out first: carrying it out may print.
    std::string sequence;
    sequence.swap(state.sequence);
    CarryOutSequence(sequence);
  }
}

void WriteTab() {
  do {
    WriteRawChar(' ');
  } while (CursorColumn() % 8 != 0);
}

// The handling shared by Print and PutAnsiChar for a character that is not a
// colour code. What it carries out is IsPrinterControl's list.
void PutChar(uint8_t ch) {
  static_assert(IsPrinterControl(kFormFeed) && IsPrinterControl(kTab) &&
                IsPrinterControl(kEscapeByte) && IsPrinterControl(kBell) &&
                IsPrinterControl(kBackspace) && IsPrinterControl(kCarriageReturn) &&
                IsPrinterControl(10));
  if (ch == kFormFeed) {
    ClearScreen();
  } else if (ch == kTab) {
    WriteTab();
  } else if (ch == kEscapeByte) {
    ansiState.inEscape = true;
    ansiState.afterEscape = true;
  } else if (ansiState.inEscape) {
    CollectEscapeChar(ch);
  } else {
    WriteRawChar(ch);
  }
}

}  // namespace

AnsiState& TheAnsiState() {
  return ansiState;
}

void ResetAnsiState() {
  ansiState.inEscape = false;
  ansiState.bold = false;
  ansiState.blink = false;
  ansiState.sequence.clear();
}

void ResetPrintModule() {
  ansiState = AnsiState{};
}

void PutAnsiChar(uint8_t ch) {
  PutChar(ch);
}

void Print(std::string_view text) {
  if (text.size() > kMaxText) text = text.substr(0, kMaxText);
  ResetAnsiState();
  const size_t length = text.size();
  for (size_t i = 0; i < length; ++i) {
    const uint8_t ch = static_cast<uint8_t>(text[i]);
    if (ch != kBackquote) {
      PutChar(ch);
      continue;
    }
    // A colour code; a backquote that ends the text is dropped.
    if (i + 1 >= length) break;
    const ColourCode code = kColourCodes[static_cast<uint8_t>(text[++i])];
    switch (code.action) {
      case CodeAction::None:
        break;
      case CodeAction::Foreground:
        SetForeground(code.colour);
        break;
      case CodeAction::ClearScreen:
        ClearScreen();
        ResetAnsiState();
        NewLine();
        NewLine();
        break;
      case CodeAction::NewLine:
        NewLine();
        break;
      case CodeAction::Background: {
        if (i + 1 >= length) break;
        const uint8_t choice = static_cast<uint8_t>(text[++i]);
        if (choice >= '0' && choice <= '8') SetBackground(static_cast<uint8_t>(choice - '0'));
        break;
      }
    }
  }
}

void PrintLine(std::string_view text) {
  Print(text);
  NewLine();
}

}  // namespace console
