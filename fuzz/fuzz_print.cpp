// Feeds arbitrary bytes to the colour-code interpreter and the escape
// collector: the first byte picks how the rest is split; each piece goes to
// Print (at most 255 bytes at a time) or, byte by byte, to PutAnsiChar.
// Whatever arrives, the cursor must stay on the 80 x 25 screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/console.h"
#include "console/print.h"

namespace {

void CheckCursor() {
  const int column = console::CursorColumn();
  const int row = console::CursorRow();
  if (column < 1 || column > console::kColumns || row < 1 || row > console::kRows) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  console::ResetConsole();
  if (size == 0) return 0;
  // Piece lengths 1-256: a piece of 256 also checks that Print cuts at 255.
  const size_t pieceLength = static_cast<size_t>(data[0]) + 1;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  bool toPrint = true;
  while (!rest.empty()) {
    const std::string_view piece = rest.substr(0, pieceLength);
    rest.remove_prefix(piece.size());
    if (toPrint) {
      console::Print(piece);
      CheckCursor();
    } else {
      for (char ch : piece) {
        console::PutAnsiChar(static_cast<uint8_t>(ch));
        CheckCursor();
      }
    }
    toPrint = !toPrint;
  }
  if (console::TheAnsiState().sequence.size() > 255) std::abort();
  return 0;
}
