#include "nodes/node_file.h"

#include <string_view>

#include "common/errors.h"
#include "common/files.h"
#include "common/format.h"
#include "console/keys.h"
#include "console/print.h"
#include "console/saving.h"
#include "game/data_directory.h"

namespace nodes {
namespace {

NodeConfig config;

// Lines 2 to 16 of a node made when neither its own file nor node 1's is there.
constexpr std::array<std::string_view, kNodeLines - 1> kNewNodeLines = {
    "BBSNAME A Pretty Cool BBS",
    "BBSTYPE QBBS",
    ";COMPORT 0",
    ";FOSSIL",
    "LOCKBAUD 0",
    "STATUS ON",
    "STATFORE 3",
    "STATBACK 7",
    ";COLOR1",
    ";NODIRECT",
    ";UNUSED",
    "BBSDROP C:\\BBS",
    ";UNUSED",
    ";UNUSED",
    ";UNUSED",
};

constexpr char kCtrlZ = 26;

std::string BareName(int16_t n) {
  return "NODE" + common::DecimalText(n) + ".DAT";
}

std::string Cut(std::string_view text) {
  return std::string(text.substr(0, kNodeLineLength));
}

std::string Header(int16_t n) {
  return "**Orvandel's Node Data System, for node " + common::DecimalText(n);
}

}  // namespace

NodeConfig& TheNodeConfig() {
  return config;
}

void ResetNodeModule() {
  config = NodeConfig{};
}

void SetNodeLine(int k, std::string_view text) {
  config.line(k) = Cut(text);
}

void SetNewNodeLines(int16_t n) {
  SetNodeLine(1, Header(n));
  for (size_t k = 0; k < kNewNodeLines.size(); ++k) config.lines[k + 1] = kNewNodeLines[k];
}

// The file as the game reads it: 16 lines, each ended by CR LF. A line
// never carries a line end or an end-of-text mark of its own (a Ctrl-J or
// Ctrl-Z typed into a field), which would move every later setting off its
// place or hide it.
std::string NodeFileText() {
  std::string text;
  for (const std::string& line : config.lines) {
    for (char ch : std::string_view(line).substr(0, kNodeLineLength)) {
      if (ch != '\r' && ch != '\n' && ch != kCtrlZ) text += ch;
    }
    text += "\r\n";
  }
  return text;
}

std::string NodeFileName(int16_t n) {
  return game::DataPath(BareName(n));
}

int ReadNodeLines(const std::string& path, std::array<std::string, kNodeLines>& lines) {
  common::SharedTextFile file;
  file.Assign(path);
  // Others may read and write the file meanwhile; only a node that keeps
  // everyone out is waited for.
  if (int code = common::RetryWhileDenied([&] { return file.OpenInput(); })) return code;
  lines = {};
  size_t k = 0;
  std::string read;
  while (k < lines.size() && file.ReadLine(read)) {
    // A line feed alone also ends a line, as in a file written on Linux;
    // one just before the CR LF does not make an extra empty line.
    std::string_view rest = read;
    for (;;) {
      const size_t lineFeed = rest.find('\n');
      lines[k++] = Cut(rest.substr(0, lineFeed));
      if (lineFeed == std::string_view::npos || k == lines.size()) break;
      rest.remove_prefix(lineFeed + 1);
      if (rest.empty()) break;
    }
  }
  file.Close();
  return 0;
}

void ReadNodeFile(int16_t n) {
  std::array<std::string, kNodeLines> lines;
  if (int code = ReadNodeLines(NodeFileName(n), lines))
    common::RuntimeError(code, "reading " + BareName(n));
  config.lines = lines;
}

std::string NodeHeader(int16_t n) {
  return Header(n);
}

bool WriteNodeFile(int16_t n) {
  const std::string text = NodeFileText();
  // A node that holds the file is waited for, never overwritten under it.
  return console::SaveWholeFileOrReport(NodeFileName(n), BareName(n), text.size(),
                                        std::vector<uint8_t>(text.begin(), text.end()));
}

void LoadOrCreateNode(int16_t n) {
  // A file that a node holds is there all the same: it is read (waiting for
  // it), never taken for missing and replaced.
  if (common::DataFileIsThere(NodeFileName(n))) {
    ReadNodeFile(n);
    return;
  }
  if (common::DataFileIsThere(NodeFileName(1))) {
    ReadNodeFile(1);
  } else {
    SetNewNodeLines(n);
  }
  if (n != 1) {
    console::PrintLine("`c  ** Creating Node " + common::DecimalText(n) +
                       "'s data with Node 1's attributes **");
    console::PrintLine("");
    console::MorePause();
  }
  SetNodeLine(1, Header(n));
  WriteNodeFile(n);
}

bool CheckNodesConfigured() {
  return common::DataFileIsThere(NodeFileName(1));
}

}  // namespace nodes
