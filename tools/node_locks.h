#pragma once
// A game node's side of each DOS emulator's share protocol, as the
// emulators do it on the host: what a node of dosemu 1.x / DOSBox-X
// ("byte"), of dosemu2 since 2023 ("dosemu2"), of dosemu2 2.0pre9 ("pre9")
// or of an emulator without host locks ("none") does when its DOS program
// opens, closes or deletes a file. The simulated nodes (nodesim) and the
// tests of the configurator's share layer use it; it shares no code with
// that layer.
#include <string>
#include <string_view>
#include <vector>

#include "platform/share.h"

namespace nodelocks {

enum class Protocol { Byte, Dosemu2, Pre9, None };

bool ParseProtocol(std::string_view word, Protocol& protocol);
const char* ProtocolName(Protocol protocol);

// An open file of a node and what it holds beside it.
struct NodeFile {
  int fd = -1;
  int parentFd = -1;  // pre9: the parent folder with the inode byte locked
  struct Entry {
    int directoryFd = -1;
    int lckFd = -1;
    std::string lckPath, namePath, subPath;
  };
  std::vector<Entry> entries;  // dosemu2
};

struct Node {
  Protocol protocol = Protocol::None;
  std::string dosemu2Root;  // made (0755) when missing, as the emulator does
};

// Opens path as the node's DOS program asks; 0, or the DOS error it gets
// (5 access denied, 0x20 sharing violation).
int NodeOpen(const Node& node, const std::string& path, platform::ShareMode mode, NodeFile& file);
void NodeClose(NodeFile& file);
// Deletes path as the node's DOS program asks; 0 or the DOS error.
int NodeDelete(const Node& node, const std::string& path);

}  // namespace nodelocks
