// Reads arbitrary NODE<n>.DAT files, draws the node editor's main screen from
// them and writes them back: no crash, the cursor stays on the screen, the
// written file is always 16 CR LF lines of at most 50 characters, and reading
// it again gives the very lines that were written.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "nodes/node_editor.h"
#include "nodes/node_file.h"
#include "platform/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string& directory = fuzz_support::ScratchDirectory();
  fuzz_support::ResetForInput(directory);
  nodes::ResetNodeModule();

  const int16_t node = input.ConsumeIntegral<int16_t>();
  const std::string path = directory + "NODE" + std::to_string(node) + ".DAT";
  fuzz_support::WriteFile(path, input.ConsumeRemainingBytesAsString());

  nodes::TheNodeConfig().currentNode = node;
  nodes::ReadNodeFile(node);
  nodes::DrawNodeScreen();
  fuzz_support::CheckCursorOnScreen();

  const std::array<std::string, nodes::kNodeLines> shown = nodes::TheNodeConfig().lines;
  nodes::WriteNodeFile(node);
  const std::string written = fuzz_support::ReadText(path);
  size_t start = 0;
  for (const std::string& line : shown) {
    const size_t end = written.find("\r\n", start);
    if (end == std::string::npos || end - start > nodes::kNodeLineLength) abort();
    const std::string text = written.substr(start, end - start);
    if (text.find_first_of("\r\n\x1a") != std::string::npos) abort();
    if (text != line) abort();
    start = end + 2;
  }
  if (start != written.size()) abort();
  nodes::ReadNodeFile(node);
  if (nodes::TheNodeConfig().lines != shown) abort();

  std::remove(path.c_str());
  platform::SetClock(nullptr);
  return 0;
}
