#pragma once
// The demo data maker: each editor's files are made by its own function, in
// its own file. A file already in the directory is left alone.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace demo {

// Writes bytes as a new file; true when the file was already there or is written.
inline bool WriteIfMissing(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  if (std::filesystem::exists(path)) return true;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}
template <typename Record>
bool WriteIfMissing(const std::filesystem::path& path, const Record& record) {
  return WriteIfMissing(path, record.data(), Record::kSize);
}

// Each returns false when a file could not be written.
bool MakeSettings(const std::filesystem::path& directory);  // GAME.DAT
bool MakeItems(const std::filesystem::path& directory);     // ITEMS.DAT
bool MakeNodes(const std::filesystem::path& directory);     // NODE1.DAT, NODE2.DAT
bool MakeWorld(const std::filesystem::path& directory);     // WORLD.DAT, MAP.DAT, .REF files
bool MakePlayers(const std::filesystem::path& directory);   // TRADER.DAT, VARLIST.DAT, UPDATE.TMP

}  // namespace demo
