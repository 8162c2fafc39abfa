#pragma once
namespace nodes {
// The main menu's S entry: the node set-up editor.
void NodeSetupEditor();
}  // namespace nodes
