// Reads arbitrary NODE<n>.DAT files, draws the node editor's main screen from
// them and writes them back: no crash, the cursor stays on the screen, the
// written file is always 16 CR LF lines of at most 50 characters, and reading
// it again gives the very lines that were written.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "console/console.h"
#include "game/data_directory.h"
#include "nodes/node_editor.h"
#include "nodes/node_file.h"
#include "platform/clock.h"

namespace {

const std::string& DataDirectory() {
  static const std::string directory = [] {
    std::string pattern = "/tmp/k2cfg_fuzz_nodes_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) abort();
    return pattern + "/";
  }();
  return directory;
}

std::string WholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  static platform::FakeClock clock;
  platform::SetClock(&clock);
  console::ResetConsole();
  nodes::ResetNodeModule();
  game::SetDataDirectory(DataDirectory());

  const int16_t node = input.ConsumeIntegral<int16_t>();
  const std::string path = DataDirectory() + "NODE" + std::to_string(node) + ".DAT";
  {
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }

  nodes::TheNodeConfig().currentNode = node;
  nodes::ReadNodeFile(node);
  nodes::DrawNodeScreen();
  const int column = console::CursorColumn();
  const int row = console::CursorRow();
  if (column < 1 || column > console::kColumns || row < 1 || row > console::kRows) abort();

  const std::array<std::string, nodes::kNodeLines> shown = nodes::TheNodeConfig().lines;
  nodes::WriteNodeFile(node);
  const std::string written = WholeFile(path);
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
