#include <string>

#include "demo_data.h"

namespace demo {

// Two nodes of an invented board: node 1 with a FOSSIL driver and a locked
// port, node 2 on the game's own com routines with a forced port.
bool MakeNodes(const std::filesystem::path& directory) {
  auto node = [](int n, const char* routines, const char* speed, const char* port) {
    const std::string lines[16] = {
        "**Orvandel's Node Data System, for node " + std::to_string(n),
        "BBSNAME The Rusty Lantern BBS",
        "BBSTYPE DOORSYS",
        port,
        routines,
        speed,
        "STATUS ON",
        "STATFORE 3",
        "STATBACK 7",
        ";COLOR1",
        ";NODIRECT",
        ";UNUSED",
        "BBSDROP C:\\LANTERN\\NODE" + std::to_string(n),
        ";UNUSED",
        ";UNUSED",
        ";UNUSED",
    };
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  };
  const std::string first = node(1, "FOSSIL", "LOCKBAUD 38400", ";COMPORT 0");
  const std::string second = node(2, ";FOSSIL", "LOCKBAUD 0", "COMPORT 2");
  return WriteIfMissing(directory / "NODE1.DAT", reinterpret_cast<const uint8_t*>(first.data()),
                        first.size()) &&
         WriteIfMissing(directory / "NODE2.DAT", reinterpret_cast<const uint8_t*>(second.data()),
                        second.size());
}

}  // namespace demo
