#pragma once
// The game's data files of one directory, read for the text form of the
// game (dump, load, diff, check) without changing anything: every file is
// opened letting the game's nodes go on reading and writing it, and a file a
// node holds for a moment is waited for.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_settings.h"
#include "items/item_file.h"
#include "nodes/node_file.h"
#include "players/player_file.h"
#include "world/map_file.h"
#include "world/world_file.h"

namespace text {

// The parts of the game, in the order of the document.
enum Part : unsigned {
  kSettings = 1,
  kNodes = 2,
  kItems = 4,
  kPlayers = 8,
  kWorld = 16,
  kScreens = 32,
  kAllParts = 63,
};
struct PartName {
  Part part;
  std::string_view name;  // as the command line and the document name it
  std::string_view file;  // the file it comes from ("NODE<n>.DAT" for the nodes)
};
inline constexpr PartName kPartNames[] = {
    {kSettings, "settings", "GAME.DAT"}, {kNodes, "nodes", "NODE<n>.DAT"},
    {kItems, "items", "ITEMS.DAT"},      {kPlayers, "players", "TRADER.DAT"},
    {kWorld, "world", "WORLD.DAT"},      {kScreens, "screens", "MAP.DAT"},
};
// The part of a name; 0 for none.
unsigned PartOf(std::string_view name);

struct NodeFile {
  int16_t number = 0;
  std::string fileName;  // as it lies in the directory (NODE3.DAT, node3.dat)
  std::array<std::string, nodes::kNodeLines> lines;
};

// The records of one game. A file that is not there leaves its part empty.
struct Game {
  std::optional<game::GameSettings> settings;
  std::vector<NodeFile> nodes;  // by number
  std::optional<items::ItemTable> items;
  bool hasPlayers = false;
  std::vector<players::PlayerRecord> players;  // account n at n - 1
  std::optional<world::WorldRecord> world;
  // MAP.DAT, a screen at a time (the file can hold hundreds of megabytes):
  // screen n (1..screenCount) into the buffer, or an error line.
  bool hasScreens = false;
  int64_t screenCount = 0;
  std::function<std::string(int n, world::MapScreen&)> readScreen;
};

// Reads the parts of directory (ending in "/"); an error line naming the
// file and what failed, empty when everything there was read.
std::string ReadGame(const std::string& directory, unsigned parts, Game& game);

// A game held in memory whose screens are given.
void SetScreens(Game& game, std::vector<world::MapScreen> screens);

// The node files of directory, by number: NODE<n>.DAT for a 16-bit n
// written without leading zeros, whatever the letter case.
std::vector<std::pair<int16_t, std::string>> NodeFileNames(const std::string& directory);

// What the game would trip on in directory, one line each, empty when clean.
std::vector<std::string> CheckGame(const std::string& directory);

}  // namespace text
