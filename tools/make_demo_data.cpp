// Fills a demo game directory with a GAME.DAT of defaults and an ITEMS.DAT
// holding a handful of sample items, so the configurator has something to
// show. Files already there are left alone.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "items/item_file.h"
#include "shell/game_settings.h"

namespace {

template <typename Record>
bool WriteIfMissing(const std::filesystem::path& path, const Record& record) {
  if (std::filesystem::exists(path)) return true;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(record.data()), Record::kSize);
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  std::filesystem::path directory = argv[1];
  std::filesystem::create_directories(directory);

  shell::GameSettings settings;
  settings.setEditorPath("/usr/bin/nano");
  settings.setInactiveDays(15);
  settings.setPollMilliseconds(100);
  settings.setUnlabelledSetting(100);
  settings.setBufferKeystrokesByte(1);

  struct Sample {
    const char* name;
    int32_t gold;
    const char* description;
  } samples[] = {
      {"Rusty Dagger", 25, "Better than bare hands"},
      {"Oak Staff", 60, "A walking stick, mostly"},
      {"Leather Jerkin", 120, "Smells of the tannery"},
      {"Lantern", 40, "Keeps the dark at bay"},
      {"Loaf of Bread", 2, "Yesterday's, but filling"},
      {"Salt Sack", 15, "Worth more than it looks"},
  };
  items::ItemTable table;
  int number = 1;
  for (const Sample& s : samples) {
    items::ItemDef item(table, number++);
    item.setItemName(s.name);
    item.setGoldValue(s.gold);
    item.setDescription(s.description);
    item.setCanBeSold(true);
  }

  if (!WriteIfMissing(directory / "GAME.DAT", settings) ||
      !WriteIfMissing(directory / "ITEMS.DAT", table)) {
    std::perror("k2demo");
    return 1;
  }
  return 0;
}
