#pragma once
// Data files the end-to-end tests lay out before starting the program.
#include <string>

namespace e2e {

// GAME.DAT as the program writes it on a first run: 15 nodes, the editor
// path, and its default settings.
inline std::string NewGameFile() {
  std::string bytes(2222, '\0');
  bytes[8] = 15;
  const std::string path = "C:\\WINDOWS\\COMMAND\\EDIT.COM";
  bytes[162] = static_cast<char>(path.size());
  bytes.replace(163, path.size(), path);
  bytes[223] = 100;
  bytes[227] = 100;
  bytes[231] = 1;
  return bytes;
}

}  // namespace e2e
