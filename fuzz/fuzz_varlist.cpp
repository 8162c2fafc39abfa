// Reads an arbitrary VARLIST.DAT for both kinds of variable. Whatever its
// lines hold, no name is longer than 60 characters and nothing lands outside
// the variables 1 to 99.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "common/files.h"
#include "players/variable_editors.h"

namespace {

bool EnterScratchDirectory() {
  char pattern[] = "/tmp/fuzz_varlist-XXXXXX";
  if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) abort();
  return true;
}

void Check() {
  const players::VariableNameTable& names = players::VariableNames();
  if (!names[0].empty() || !names[100].empty()) abort();
  for (const std::string& name : names) {
    if (name.size() > players::kVariableNameCapacity) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool inScratch = EnterScratchDirectory();
  (void)inScratch;
  common::ResetFilesModule();
  {
    std::ofstream out("VARLIST.DAT", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  players::LoadVariableNames(players::kByteMarker);
  Check();
  players::LoadVariableNames(players::kLongMarker);
  Check();
  return 0;
}
