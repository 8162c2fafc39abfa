#pragma once
// The game as text: its records as one TOML document, every field under its
// own name, in file order, with a comment heading each record; a document
// read back as the changes it makes; and the changes between two games. The
// fields of each record come from the table beside its accessors, so dump,
// load, diff and check name and place every field the same way.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/game_files.h"

namespace text {

// Writes the parts of game as one document, a piece at a time; an error line
// when a record cannot be read (what was written so far is not a whole
// document then).
std::string DumpGame(const Game& game, unsigned parts,
                     const std::function<void(std::string_view)>& write);

template <typename Record>
struct RecordChange {
  int number = 0;  // the account or screen (1..); unused for a file of one record
  Record before;
  Record after;
};

struct NodeChange {
  int16_t number = 0;
  std::string fileName;  // as it lies in the directory
  std::array<std::string, nodes::kNodeLines> before;
  std::array<std::string, nodes::kNodeLines> after;
};

// What a document does to a game: every problem found in it, or the records
// it changes and one line per changed value.
struct LoadPlan {
  // "FILE:LINE:COLUMN: message", in the order of the document.
  std::vector<std::string> problems;
  // "items[5].goldValue: 100 -> 120", in file order.
  std::vector<std::string> changes;
  // The file each of those lines changes ("ITEMS.DAT", "NODE2.DAT").
  std::vector<std::string> changeFiles;
  // Only what changes.
  std::optional<RecordChange<game::GameSettings>> settings;
  std::vector<NodeChange> nodes;
  std::optional<RecordChange<items::ItemTable>> items;
  std::vector<RecordChange<players::PlayerRecord>> players;
  std::optional<RecordChange<world::WorldRecord>> world;
  std::vector<RecordChange<world::MapScreen>> screens;
};

// Reads document (named source in the problems) against the game as it is.
// Nothing is written.
LoadPlan PlanLoad(std::string_view document, const std::string& source, const Game& current);

// The lines of every value that differs from other to mine, in file order;
// error holds a line when a screen cannot be read.
std::vector<std::string> DiffGames(const Game& other, const Game& mine, std::string& error);

}  // namespace text
