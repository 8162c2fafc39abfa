// Fills a demo game directory with an invented game: settings, items, nodes,
// a small world and a few players, so that every editor has something to
// show. Files already there are left alone.
#include <cstdio>
#include <filesystem>

#include "demo_data.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  std::filesystem::path directory = argv[1];
  std::filesystem::create_directories(directory);
  if (!demo::MakeSettings(directory) || !demo::MakeItems(directory) ||
      !demo::MakeNodes(directory) || !demo::MakeWorld(directory) || !demo::MakePlayers(directory)) {
    std::perror("make_demo_data");
    return 1;
  }
  return 0;
}
