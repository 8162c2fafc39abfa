/*
 * Reads the game's data files into a Game, part by part as a bit set asks, and checks the files
 * against each other. ReadGame goes through the parts in a fixed order and stops at the first file
 * that cannot be opened or read, returning its message. A missing file is not an error and leaves
 * that part empty. MAP.DAT is not loaded whole: its screens are read one at a time through
 * game.readScreen, which keeps the file open for as long as that function lives, and SetScreens
 * swaps in screens held in memory. CheckGame first tests each file's length against its record
 * size, then reads everything and reports references that point nowhere.
 */
#include "text/game_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>

#include "common/errors.h"
#include "common/files.h"
#include "common/format.h"

namespace text {
namespace {

std::string Dos(int code) {
  return common::ErrorText(code) + " (DOS error " + common::DecimalText(code) + ")";
}

// Adds the "/" that the path joins below rely on; an empty directory stays empty.
std::string Directory(const std::string& directory) {
  return directory.empty() || directory.back() == '/' ? directory : directory + "/";
}

// Opens name in directory for reading, others let in; false when it is not there.
int OpenToRead(common::RecordFile& file, const std::string& path, size_t recordSize) {
  // The mode is set before each open so that nodes holding the file are not shut out. A non-zero
  // result is the DOS error code the open ended with.
  common::SetOpenMode(common::ReadDenyNone);
  return common::RetryWhileDenied([&] { return file.OpenExisting(path, recordSize); });
}

// One record of a file that holds one.
template <typename Record>
std::string ReadOne(const std::string& directory, std::string_view name,
                    std::optional<Record>& record) {
  const std::string path = common::ResolveDataPath(directory, std::string(name));
  // Reset first so that a missing or failing file never leaves an older record behind. Only the
  // first record is read, whatever the file's length.
  record.reset();
  if (!common::DataFileIsThere(path)) return "";
  common::RecordFile file;
  if (int code = OpenToRead(file, path, Record::kSize))
    return std::string(name) + " cannot be opened: " + Dos(code);
  Record read;
  if (int code = file.Read(read.data())) {
    (void)file.Close();
    return std::string(name) + " cannot be read: " + Dos(code);
  }
  (void)file.Close();
  record = read;
  return "";
}

std::string ReadPlayers(const std::string& directory, Game& game) {
  const std::string path = common::ResolveDataPath(directory, "TRADER.DAT");
  game.players.clear();
  game.hasPlayers = common::DataFileIsThere(path);
  if (!game.hasPlayers) return "";
  common::RecordFile file;
  if (int code = OpenToRead(file, path, players::kPlayerRecordSize))
    return "TRADER.DAT cannot be opened: " + Dos(code);
  // The whole accounts there now; a node appending one meanwhile ends the
  // read inside it, and only the whole ones count.
  constexpr size_t kBlock = 64;
  std::vector<uint8_t> block(kBlock * players::kPlayerRecordSize);
  // Reserves room for the accounts counted now plus one block, so accounts appended during the
  // read fit without moving the vector.
  if (const int64_t count = file.RecordCount(); count > 0)
    game.players.reserve(static_cast<size_t>(count) + kBlock);
  for (;;) {
    size_t whole = 0;
    // whole counts the complete records in this block. A short block or an error ends the read and
    // keeps the accounts taken so far. With 130 accounts the blocks give 64, 64 and 2, and the
    // third ends the loop.
    const int code = file.ReadMany(block.data(), kBlock, whole);
    for (size_t i = 0; i < whole; ++i) {
      players::PlayerRecord& record = game.players.emplace_back();
      std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(i * players::kPlayerRecordSize),
                  players::kPlayerRecordSize, record.bytes.begin());
    }
    if (code != 0 || whole < kBlock) break;
  }
  (void)file.Close();
  return "";
}

std::string ReadScreens(const std::string& directory, Game& game) {
  const std::string path = common::ResolveDataPath(directory, "MAP.DAT");
  game.hasScreens = common::DataFileIsThere(path);
  game.screenCount = 0;
  game.readScreen = nullptr;
  if (!game.hasScreens) return "";
  auto file = std::make_shared<common::RecordFile>();
  if (int code = OpenToRead(*file, path, world::kMapScreenSize))
    return "MAP.DAT cannot be opened: " + Dos(code);
  // Screen numbers run from 1 to 32767, so a longer MAP.DAT is counted only up to INT16_MAX.
  game.screenCount = std::min<int64_t>(file->RecordCount(), INT16_MAX);
  // The lambda shares the open file, so the file stays open after ReadScreens returns, for as long
  // as game.readScreen or a copy of it lives. Screen n is record n - 1.
  game.readScreen = [file](int n, world::MapScreen& screen) -> std::string {
    int code = file->Seek(n - 1);
    if (code == 0) code = file->Read(screen.data());
    if (code == 0) return "";
    return "MAP.DAT screen " + common::DecimalText(n) + " cannot be read: " + Dos(code);
  };
  return "";
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

// Returns 0 for an unknown name, which is a set with no part in it.
unsigned PartOf(std::string_view name) {
  for (const PartName& part : kPartNames)
    if (part.name == name) return part.part;
  return 0;
}

std::vector<std::pair<int16_t, std::string>> NodeFileNames(const std::string& directory) {
  std::map<int16_t, std::string> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    const std::string upper = Upper(name);
    // Only names of the form NODE<number>.DAT, in any case, are taken; the shortest is "NODE1.DAT"
    // at 9 characters.
    if (upper.size() < 9 || upper.compare(0, 4, "NODE") != 0 ||
        upper.compare(upper.size() - 4, 4, ".DAT") != 0)
      continue;
    // Takes the part between "NODE" and ".DAT": "NODE-12.DAT" gives "-12". It may be a sign
    // followed by at most five digits, so stol cannot overflow.
    const std::string digits = upper.substr(4, upper.size() - 8);
    const bool negative = !digits.empty() && digits[0] == '-';
    const std::string bare = negative ? digits.substr(1) : digits;
    if (bare.empty() || bare.size() > 5 ||
        !std::all_of(bare.begin(), bare.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const long value = std::stol(digits);
    if (value < INT16_MIN || value > INT16_MAX) continue;
    const auto n = static_cast<int16_t>(value);
    // Written as the program names it: no leading zeros, no "-0".
    if ("NODE" + common::DecimalText(n) + ".DAT" != upper) continue;
    // Of two names that differ only in case, the one the program opens.
    found[n] = std::filesystem::path(
                   common::ResolveDataPath(directory, "NODE" + common::DecimalText(n) + ".DAT"))
                   .filename()
                   .string();
  }
  // A directory that cannot be listed gives no names, since error is not read.
  return {found.begin(), found.end()};
}

std::string ReadGame(const std::string& directoryGiven, unsigned parts, Game& game) {
  const std::string directory = Directory(directoryGiven);
  std::string error;
  // Each part is read only while no earlier part has failed, in the order settings, nodes, items,
  // players, world, screens. Parts not asked for are left as they were.
  if ((parts & kSettings) && error.empty()) error = ReadOne(directory, "GAME.DAT", game.settings);
  if ((parts & kNodes) && error.empty()) {
    game.nodes.clear();
    for (const auto& [number, name] : NodeFileNames(directory)) {
      NodeFile node;
      node.number = number;
      node.fileName = name;
      // The first node file that cannot be read ends the node list, which keeps the nodes read
      // before it.
      if (int code = nodes::ReadNodeLines(directory + name, node.lines)) {
        error = name + " cannot be read: " + Dos(code);
        break;
      }
      game.nodes.push_back(std::move(node));
    }
  }
  if ((parts & kItems) && error.empty()) error = ReadOne(directory, "ITEMS.DAT", game.items);
  if ((parts & kPlayers) && error.empty()) error = ReadPlayers(directory, game);
  if ((parts & kWorld) && error.empty()) error = ReadOne(directory, "WORLD.DAT", game.world);
  if ((parts & kScreens) && error.empty()) error = ReadScreens(directory, game);
  return error;
}

void SetScreens(Game& game, std::vector<world::MapScreen> screens) {
  auto held = std::make_shared<std::vector<world::MapScreen>>(std::move(screens));
  game.hasScreens = true;
  game.screenCount = static_cast<int64_t>(held->size());
  // The shared vector outlives SetScreens. n is not checked here and must be 1 to screenCount.
  game.readScreen = [held](int n, world::MapScreen& screen) -> std::string {
    screen = (*held)[static_cast<size_t>(n - 1)];
    return "";
  };
}

std::vector<std::string> CheckGame(const std::string& directoryGiven) {
  const std::string directory = Directory(directoryGiven);
  std::vector<std::string> faults;
  // Files that are not a whole number of records.
  struct Sized {
    const char* name;
    size_t recordSize;
    bool one;  // holds exactly one record
  };
  constexpr Sized kSized[] = {
      {"GAME.DAT", game::GameSettings::kSize, true},
      {"ITEMS.DAT", items::ItemTable::kSize, true},
      {"WORLD.DAT", world::WorldRecord::kSize, true},
      {"MAP.DAT", world::kMapScreenSize, false},
      {"TRADER.DAT", players::kPlayerRecordSize, false},
  };
  for (const Sized& file : kSized) {
    const std::string path = common::ResolveDataPath(directory, file.name);
    if (!common::DataFileIsThere(path)) continue;
    const uint64_t length = common::FileLength(path);
    const std::string size = common::DecimalText(static_cast<int32_t>(file.recordSize));
    // Only a single-record file is faulted when empty; an empty MAP.DAT or TRADER.DAT passes. A
    // 1000-byte file of 300-byte records leaves 100 bytes over and is reported.
    if (length % file.recordSize != 0 || (file.one && length == 0))
      faults.push_back(std::string(file.name) + ": " +
                       common::DecimalText(static_cast<int32_t>(length)) +
                       " bytes, not a whole number of " + size + "-byte records");
  }

  Game game;
  // A file that ReadGame cannot read ends the check with the size faults plus that one error.
  if (std::string error = ReadGame(directory, kAllParts, game); !error.empty()) {
    faults.push_back(error);
    return faults;
  }
  const auto text = [](int64_t n) { return common::DecimalText(static_cast<int32_t>(n)); };

  for (const NodeFile& node : game.nodes) {
    const std::string header = node.lines[0];
    const std::string expected = nodes::NodeHeader(node.number);
    // start is the expected header without the node's number. A header that begins with start but
    // ends in another number names a different node, so a NODE3.DAT whose header ends in 5 is
    // reported as naming node 5, not node 3.
    const std::string start = expected.substr(0, expected.size() - text(node.number).size());
    if (header == expected) continue;
    if (header.compare(0, start.size(), start) == 0)
      faults.push_back(node.fileName + ": its header names node " + header.substr(start.size()) +
                       ", not node " + text(node.number));
    else
      faults.push_back(node.fileName + ": its first line is no node header");
  }

  if (game.world) {
    for (int block = 1; block <= world::kBlockCount; ++block) {
      const int16_t record = game.world->blockMap(block);
      // A 0 leaves a block without a screen; any other number must be one of MAP.DAT's screens.
      // With no MAP.DAT, screenCount is 0, so every non-zero block is reported.
      if (record == 0 || (record >= 1 && record <= game.screenCount)) continue;
      faults.push_back("WORLD.DAT: block " + text(block) + " (column " +
                       text(world::BlockColumn(block)) + ", row " + text(world::BlockRow(block)) +
                       ") names screen " + text(record) + ", past the end of MAP.DAT (" +
                       text(game.screenCount) + " screens)");
    }
  }

  // A hot spot's map number is a screen of MAP.DAT, as a block's is.
  if (game.hasScreens) {
    world::MapScreen screen;
    for (int n = 1; n <= game.screenCount; ++n) {
      if (std::string error = game.readScreen(n, screen); !error.empty()) {
        faults.push_back(error);
        // The first screen that cannot be read is reported and ends the hot spot scan.
        break;
      }
      for (int slot = 1; slot <= world::kHotSpotCount; ++slot) {
        const world::ConstHotSpot spot(screen, slot);
        // A free slot, or one whose warp map, x and y are all 0, warps nowhere and is not checked.
        if (spot.isFree() || (spot.warpMap() == 0 && spot.warpX() == 0 && spot.warpY() == 0))
          continue;
        const int map = spot.warpMap();
        if (map >= 1 && map <= game.screenCount) continue;
        faults.push_back("MAP.DAT: screen " + text(n) + ", hot spot " + text(slot) +
                         " warps to map " + text(map) + ", which MAP.DAT does not hold (" +
                         text(game.screenCount) + " screens)");
      }
    }
  }

  std::map<std::string, int> handles;
  for (size_t i = 0; i < game.players.size(); ++i) {
    const players::PlayerRecord& player = game.players[i];
    const int n = static_cast<int>(i) + 1;
    for (int k = 1; k <= players::kMaxItemCounts; ++k) {
      const int16_t count = player.itemCount(k);
      // Item counts are checked only when ITEMS.DAT was read. An item name under 2 characters
      // marks an empty slot.
      if (count == 0 || !game.items) continue;
      if (items::ItemDef(*game.items, k).itemName().size() >= 2) continue;
      faults.push_back("TRADER.DAT: player " + text(n) + " (" + player.handle() + ") holds " +
                       text(count) + " of item " + text(k) + ", which ITEMS.DAT leaves empty");
    }
    const std::string handle = Upper(player.handle());
    // Handles are compared in upper case, so "Bob" and "BOB" clash, and handles under 2 characters
    // are left out. The first holder's number stays in the map, so players 2 and 5 sharing a
    // handle are reported as "players 2 and 5".
    if (handle.size() < 2) continue;
    if (auto [at, fresh] = handles.emplace(handle, n); !fresh)
      faults.push_back("TRADER.DAT: players " + text(at->second) + " and " + text(n) +
                       " have the same handle (" + player.handle() + ")");
  }
  return faults;
}

}  // namespace text
