// Reads an arbitrary VARLIST.DAT for both kinds of variable. Whatever its
// lines hold, no name is longer than 60 characters and nothing lands outside
// the variables 1 to 99.
#include <stdlib.h>

#include <cstdint>
#include <span>
#include <string>

#include "common/files.h"
#include "fuzz_support.h"
#include "players/variable_editors.h"

namespace {

void Check() {
  const players::VariableNameTable& names = players::VariableNames();
  if (!names[0].empty() || !names[100].empty()) abort();
  for (const std::string& name : names) {
    if (name.size() > players::kVariableNameCapacity) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // VARLIST.DAT is read from the current directory.
  const fuzz_support::InScratchDirectory inScratch;
  common::ResetFilesModule();
  fuzz_support::WriteFile("VARLIST.DAT", std::span(data, size));
  players::LoadVariableNames(players::kByteMarker);
  Check();
  players::LoadVariableNames(players::kLongMarker);
  Check();
  return 0;
}
