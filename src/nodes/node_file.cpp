#include "nodes/node_file.h"

namespace nodes {
bool CheckNodesConfigured() {
  return false;
}
}  // namespace nodes
