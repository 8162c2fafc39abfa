#include "text/text_commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/files.h"
#include "console/saving.h"
#include "game/data_directory.h"
#include "platform/keyboard.h"
#include "platform/stop.h"

namespace text {
namespace {

int Fail(std::FILE* err, const std::string& message) {
  std::fprintf(err, "k2cfg: %s\n", message.c_str());
  return 1;
}

// The whole of a document (a pipe's too), read at once; false with errno set
// when it cannot be read.
bool ReadDocument(const std::string& file, std::string& document) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (in == nullptr) return false;
  struct stat status {};
  if (fstat(fileno(in), &status) == 0 && S_ISREG(status.st_mode))
    document.reserve(static_cast<size_t>(status.st_size));
  char buffer[1 << 16];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) document.append(buffer, got);
  const bool read = std::ferror(in) == 0;
  const int error = errno;
  std::fclose(in);
  errno = error;
  return read;
}

void PrintLines(std::FILE* file, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::fprintf(file, "%s\n", line.c_str());
}

// The record that a save merges into: read fresh, with the document's
// changes (what differs from before to after) put in field by field.
template <size_t N>
void PutChanges(common::RecordBytes<N>& fresh, const common::RecordBytes<N>& after,
                const common::RecordBytes<N>& before, common::FieldTable fields, size_t base = 0) {
  const std::vector<common::FieldRange> ranges = common::FieldRanges(fields, base);
  common::PutChangedFields(fresh, after, before, ranges);
}

class AnswerAtOnce : public platform::KeySource {
 public:
  platform::Key WaitKey() override { return platform::Key{27, 1}; }
  bool KeyWaiting() override { return true; }
};

// A failed save's line, with its cause when the save told one (cause is
// emptied for the next save).
void Saved(bool saved, const std::string& name, std::string& cause, std::FILE* err,
           std::vector<std::string>& unsaved) {
  if (!saved) {
    Fail(err, name + " was not saved; it keeps what it held" + (cause.empty() ? "" : ": " + cause));
    unsaved.push_back(name);
  }
  cause.clear();
}

bool StillThere(const char* name, std::FILE* err, std::vector<std::string>& unsaved) {
  if (common::DataFileIsThere(game::DataPath(name))) return true;
  Fail(err, std::string(name) + " is gone from the data directory; not written");
  unsaved.push_back(name);
  return false;
}

}  // namespace

void WritePlan(const LoadPlan& plan, std::FILE* err, std::vector<std::string>& unsaved) {
  // No one is at a screen: a failed save is told on standard error with
  // its cause, and a window that would still wait for a key is answered
  // at once.
  std::string cause;
  console::SetSaveFailureSink(
      [&cause](std::string_view, const std::string& failure) { cause = failure; });
  AnswerAtOnce answer;
  platform::KeySource* before = &platform::Keys();
  platform::SetKeySource(&answer);
  struct Restore {
    platform::KeySource* source;
    ~Restore() {
      platform::SetKeySource(source);
      console::SetSaveFailureSink(nullptr);
    }
  } restore{before};
  if (plan.settings && StillThere("GAME.DAT", err, unsaved)) {
    game::LoadGameSettings();
    PutChanges(game::TheGameSettings(), plan.settings->after, plan.settings->before,
               game::kGameSettingsFields);
    Saved(game::SaveGameSettings(), "GAME.DAT", cause, err, unsaved);
  }
  for (const NodeChange& change : plan.nodes) {
    nodes::ReadNodeFile(change.number);
    for (int k = 1; k <= nodes::kNodeLines; ++k) {
      const size_t i = static_cast<size_t>(k - 1);
      if (change.after[i] != change.before[i]) nodes::SetNodeLine(k, change.after[i]);
    }
    Saved(nodes::WriteNodeFile(change.number), change.fileName, cause, err, unsaved);
  }
  if (plan.items && StillThere("ITEMS.DAT", err, unsaved)) {
    // The table as it is under the open that writes it, with the changed
    // values put in: what a node wrote while the save waited for it stays.
    const auto merged = [&](const std::vector<uint8_t>& now, bool there) {
      items::ItemTable fresh = plan.items->before;
      if (there && now.size() >= items::ItemTable::kSize)
        std::copy_n(now.begin(), items::ItemTable::kSize, fresh.bytes.begin());
      for (int k = 1; k <= items::MaxItems; ++k)
        PutChanges(fresh, plan.items->after, plan.items->before, items::kItemDefFields,
                   static_cast<size_t>(k - 1) * items::kItemDefSize);
      return std::vector<uint8_t>(fresh.bytes.begin(), fresh.bytes.end());
    };
    const bool saved = console::SaveOrReport("ITEMS.DAT", [&] {
      return common::SaveWholeFile(game::DataPath("ITEMS.DAT"), items::ItemTable::kSize, merged);
    });
    Saved(saved, "ITEMS.DAT", cause, err, unsaved);
  }
  for (const RecordChange<players::PlayerRecord>& change : plan.players) {
    // As the player editor does: the account read again, the changed fields
    // put in, and the write merging them into what a node wrote meanwhile.
    players::ReadAccount(change.number);
    PutChanges(players::TheEditingBuffer(), change.after, change.before,
               players::kPlayerRecordFields);
    const players::AccountWrite written = players::WriteAccount(change.number);
    if (written == players::AccountWrite::NotSaved) {
      Saved(false, "TRADER.DAT", cause, err, unsaved);
    } else if (written == players::AccountWrite::Gone) {
      Fail(err, "TRADER.DAT: account " + std::to_string(change.number) +
                    " is no longer the one read; left as it is");
      unsaved.push_back("TRADER.DAT");
    }
  }
  if (plan.world && StillThere("WORLD.DAT", err, unsaved)) {
    // As the world editor does: loaded again just before the change.
    world::LoadWorld();
    PutChanges(world::TheWorldRecord(), plan.world->after, plan.world->before,
               world::kWorldRecordFields);
    Saved(world::SaveWorld(), "WORLD.DAT", cause, err, unsaved);
  }
  for (const RecordChange<world::MapScreen>& change : plan.screens) {
    world::LoadScreen(change.number);
    PutChanges(world::TheMapScreen(), change.after, change.before, world::kMapScreenFields);
    for (int slot = 1; slot <= world::kHotSpotCount; ++slot)
      PutChanges(world::TheMapScreen(), change.after, change.before, world::kHotSpotFields,
                 world::MapScreen::HotSpotOffset(slot));
    Saved(world::SaveScreen(change.number), "MAP.DAT", cause, err, unsaved);
  }
}

int DumpCommand(const std::vector<std::string>& names, std::FILE* out, std::FILE* err) {
  unsigned parts = names.empty() ? unsigned{kAllParts} : 0u;
  for (const std::string& name : names) {
    const unsigned part = PartOf(name);
    if (part == 0) {
      std::error_code code;
      const bool directory = std::filesystem::is_directory(name, code);
      return Fail(err, "no part '" + name +
                           "' (settings, nodes, items, players, world or screens)" +
                           (directory ? "; a data directory goes after -d or before --dump" : ""));
    }
    parts |= part;
  }
  Game game;
  if (std::string error = ReadGame(game::DataDirectory(), parts, game); !error.empty())
    return Fail(err, error);
  const std::string error = DumpGame(
      game, parts, [out](std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); });
  if (!error.empty()) return Fail(err, error);
  return 0;
}

int LoadCommand(const std::string& file, std::FILE* out, std::FILE* err) {
  std::string document;
  if (!ReadDocument(file, document))
    return Fail(err, file + " cannot be read: " + std::strerror(errno));

  Game game;
  if (std::string error = ReadGame(game::DataDirectory(), kAllParts, game); !error.empty())
    return Fail(err, error);
  const LoadPlan plan = PlanLoad(document, file, game);
  if (!plan.problems.empty()) {
    PrintLines(err, plan.problems);
    return 1;
  }
  game = Game{};  // MAP.DAT closed before it is written
  try {
    std::vector<std::string> unsaved;
    WritePlan(plan, err, unsaved);
    // The lines of the files written.
    for (size_t i = 0; i < plan.changes.size(); ++i)
      if (std::find(unsaved.begin(), unsaved.end(), plan.changeFiles[i]) == unsaved.end())
        std::fprintf(out, "%s\n", plan.changes[i].c_str());
    return unsaved.empty() ? 0 : 1;
  } catch (const platform::ProgramStop& stop) {
    for (const std::string& line : stop.shellLines) Fail(err, line);
    return stop.exitCode != 0 ? stop.exitCode : 1;
  }
}

int DiffCommand(const std::string& otherDirectory, std::FILE* out, std::FILE* err) {
  // 1 says that the games differ; a diff that cannot be made says 2.
  constexpr int kFailed = 2;
  std::error_code code;
  if (!std::filesystem::is_directory(otherDirectory, code))
    return Fail(err, otherDirectory + ": no such directory"), kFailed;
  Game mine, other;
  if (std::string error = ReadGame(game::DataDirectory(), kAllParts, mine); !error.empty())
    return Fail(err, error), kFailed;
  if (std::string error = ReadGame(otherDirectory, kAllParts, other); !error.empty())
    return Fail(err, otherDirectory + ": " + error), kFailed;
  std::string error;
  const std::vector<std::string> lines = DiffGames(other, mine, error);
  if (!error.empty()) return Fail(err, error), kFailed;
  PrintLines(out, lines);
  return lines.empty() ? 0 : 1;
}

int CheckCommand(std::FILE* out, std::FILE*) {
  const std::vector<std::string> faults = CheckGame(game::DataDirectory());
  PrintLines(out, faults);
  return faults.empty() ? 0 : 1;
}

}  // namespace text
