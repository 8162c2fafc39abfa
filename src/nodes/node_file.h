#pragma once
// NODE<n>.DAT: the per-node settings the game reads on each BBS node.
namespace nodes {
// True when NODE1.DAT is in the data directory.
bool CheckNodesConfigured();
}  // namespace nodes
