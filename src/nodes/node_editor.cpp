#include "nodes/node_editor.h"

namespace nodes {
void NodeSetupEditor() {}
}  // namespace nodes
