// Feeds the key decoder mouse reports with arbitrary parameters, finals and
// breaks, mixed with other bytes. A mouse key always carries a place on the
// terminal (column and row from 1) and a button without modifier bits; the
// report never swallows the key after it; an arrow afterwards still decodes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/keydecode.h"

namespace {

void TakeKeys(platform::KeyDecoder& decoder) {
  while (decoder.HasKey()) {
    const platform::Key key = decoder.NextKey();
    if ((key.ch == 0) == (key.scan == 0)) abort();
    if (key.scan == platform::scan::kMouse) {
      const platform::MouseEvent& e = key.mouse;
      if (e.column < 1 || e.row < 1) abort();
      if (e.button & (4 | 8 | 16 | 32)) abort();
    } else if (!(key.mouse == platform::MouseEvent{})) {
      abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  platform::KeyDecoder decoder(input.ConsumeBool());
  while (input.remaining_bytes() > 0) {
    std::string piece;
    if (input.ConsumeBool()) {
      // A report, perhaps broken: ESC [ < params final
      piece = "\x1b[<" + input.ConsumeRandomLengthString(24);
      piece += input.ConsumeBool() ? 'M' : 'm';
    } else {
      piece = input.ConsumeRandomLengthString(16);
    }
    decoder.Feed(piece);
    TakeKeys(decoder);
    if (input.ConsumeBool()) {
      decoder.Timeout();
      TakeKeys(decoder);
    }
  }
  decoder.Timeout();
  TakeKeys(decoder);
  decoder.Feed("\x1b[A");
  if (!decoder.HasKey() || !(decoder.NextKey() == platform::Extended(platform::scan::kUp))) abort();
  return 0;
}
