#pragma once
// NODE<n>.DAT: the per-node settings the game reads on each BBS node. A text
// file of exactly 16 lines, each ended by CR LF and at most 50 characters,
// known by position: line 1 the header, 2 the BBS name, 3 the BBS software,
// 4 the com port, 5 the com routines, 6 the locked speed, 7-9 the status
// line, 10 the special ANSI settings, 11 direct screen writes, 12 which
// DORINFO file, 13 the drop-file path, 14-16 the com port commands.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nodes {

constexpr int kNodeLines = 16;
constexpr size_t kNodeLineLength = 50;

// The lines of a node file by name, in file order: each is a text of at most
// kNodeLineLength characters, kept whole (keyword and value).
inline constexpr std::array<std::string_view, kNodeLines> kNodeLineNames = {
    "header",           "bbsName",      "bbsType",       "comPort",
    "comRoutines",      "lockBaud",     "statusLine",    "statusForeground",
    "statusBackground", "specialAnsi",  "directWrites",  "dorinfoFile",
    "dropPath",         "openComports", "resetComports", "asyncCommands",
};

// The node being edited, held once for the whole run.
struct NodeConfig {
  int16_t currentNode = 0;  // kept between visits to the editor
  std::array<std::string, kNodeLines> lines;
  // Line k, counted from 1 as in the file.
  std::string& line(int k) { return lines[static_cast<size_t>(k - 1)]; }
  const std::string& line(int k) const { return lines[static_cast<size_t>(k - 1)]; }
};
NodeConfig& TheNodeConfig();
// Node 0 and empty lines, as at program start.
void ResetNodeModule();

// Sets line k, cut to the 50 characters a line can hold.
void SetNodeLine(int k, std::string_view text);
// Node n's header and the settings of a node made when neither its own file
// nor node 1's is there.
void SetNewNodeLines(int16_t n);
// The 16 lines as NODE<n>.DAT holds them.
std::string NodeFileText();

// The data directory + "NODE" + n + ".DAT" (NODE3.DAT, NODE-2.DAT), found
// whatever its letter case.
std::string NodeFileName(int16_t n);
// Fills the 16 lines from NODE<n>.DAT.
void ReadNodeFile(int16_t n);
// The 16 lines of the node file at path, read as ReadNodeFile reads them,
// without stopping: 0 or the DOS code of the failed open.
int ReadNodeLines(const std::string& path, std::array<std::string, kNodeLines>& lines);
// The header line a node file made for node n starts with.
std::string NodeHeader(int16_t n);
// Writes the 16 lines to NODE<n>.DAT, replacing it (nothing when it holds
// them already). A save that fails is shown on the screen and leaves the
// file as it was, the lines in memory; false then.
bool WriteNodeFile(int16_t n);
// Makes NODE<n>.DAT exist (from node 1's settings or the defaults) and holds
// it in TheNodeConfig().
void LoadOrCreateNode(int16_t n);
// True when NODE1.DAT is in the data directory.
bool CheckNodesConfigured();

}  // namespace nodes
