#include <string>

#include "demo_data.h"
#include "nodes/node_file.h"

namespace demo {

// Two nodes of an invented board: node 1 with a FOSSIL driver and a locked
// port, node 2 on the game's own com routines with a forced port. The rest
// of each node is what the configurator gives a new node.
bool MakeNodes(const std::filesystem::path& directory) {
  auto node = [](int16_t n, const char* routines, const char* speed, const char* port) {
    nodes::ResetNodeModule();
    nodes::SetNewNodeLines(n);
    nodes::SetNodeLine(2, "BBSNAME The Rusty Lantern BBS");
    nodes::SetNodeLine(3, "BBSTYPE DOORSYS");
    nodes::SetNodeLine(4, port);
    nodes::SetNodeLine(5, routines);
    nodes::SetNodeLine(6, speed);
    nodes::SetNodeLine(13, "BBSDROP C:\\LANTERN\\NODE" + std::to_string(n));
    return nodes::NodeFileText();
  };
  const std::string first = node(1, "FOSSIL", "LOCKBAUD 38400", ";COMPORT 0");
  const std::string second = node(2, ";FOSSIL", "LOCKBAUD 0", "COMPORT 2");
  return WriteIfMissing(directory / "NODE1.DAT", reinterpret_cast<const uint8_t*>(first.data()),
                        first.size()) &&
         WriteIfMissing(directory / "NODE2.DAT", reinterpret_cast<const uint8_t*>(second.data()),
                        second.size());
}

}  // namespace demo
