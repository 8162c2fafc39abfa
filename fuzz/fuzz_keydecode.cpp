// Feeds the key decoder what a terminal might send, in pieces of any size,
// with pauses (time-outs) anywhere. Every key it gives must be a PC key: a
// character that is not 0, or character 0 with a scan code; after a pause
// nothing may stay pending; a mouse report (X10, any three bytes) that starts
// between keys gives no key; and a plain arrow afterwards still decodes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/keydecode.h"

namespace {

void TakeKeys(platform::KeyDecoder& decoder) {
  while (decoder.HasKey()) {
    platform::Key key = decoder.NextKey();
    if ((key.ch == 0) == (key.scan == 0)) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  platform::KeyDecoder decoder(input.ConsumeBool());
  while (input.remaining_bytes() > 0) {
    const std::string piece = input.ConsumeRandomLengthString(64);
    decoder.Feed(piece);
    TakeKeys(decoder);
    if (decoder.Pending() != (decoder.TimeoutMs() >= 0)) abort();
    if (input.ConsumeBool()) {
      decoder.Timeout();
      TakeKeys(decoder);
      if (decoder.Pending()) abort();
    }
    if (!decoder.Pending() && input.ConsumeBool()) {
      const std::string report = input.ConsumeBytesAsString(3);
      decoder.Feed("\x1b[M");
      decoder.Feed(report);
      if (decoder.HasKey()) abort();
      if (report.size() == 3 && decoder.Pending()) abort();
    }
  }
  decoder.Timeout();
  TakeKeys(decoder);
  decoder.Feed("\x1b[A");
  if (!decoder.HasKey() || !(decoder.NextKey() == platform::Extended(platform::scan::kUp))) abort();
  return 0;
}
