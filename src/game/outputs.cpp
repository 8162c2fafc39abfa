#include "game/outputs.h"

#include "console/keys.h"
#include "console/print.h"
#include "game/data_directory.h"
#include "platform/directory.h"

namespace game {
namespace {

// The game's files by name pattern (any letter case).
constexpr std::string_view kGameFiles[] = {
    "GAME.DAT",         "ITEMS.DAT",      "WORLD.DAT",     "MAP.DAT", "TRADER.DAT", "VARLIST.DAT",
    "NODE[0-9]*.DAT",   "UPDATE.TMP",     "TIME.DAT",      "BAR.TXT", "LOGNOW.TXT", "LOGOLD.TXT",
    "CASTLE[0-9]*.DAT", "TRES[0-9]*.DAT", "BOUNTY.[0-9]*", "*.REF",   "ERROR.LOG",
};

// A path as a reason names it: a long one by its end, so that the line fits.
std::string Shown(const std::string& path) {
  constexpr size_t kLongest = 40;
  return path.size() <= kLongest ? path : "..." + path.substr(path.size() - (kLongest - 3));
}

std::string_view LastPart(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Why path names nothing a file can be written to or read from; empty for
// a plain file or nothing at all.
std::string KindProblem(const std::string& path, const platform::PathInfo& info) {
  switch (info.kind) {
    case platform::PathInfo::Kind::Directory:
      return Shown(path) + " is a directory";
    case platform::PathInfo::Kind::Fifo:
      return Shown(path) + " is a FIFO";
    case platform::PathInfo::Kind::Device:
      return Shown(path) + " is a device";
    case platform::PathInfo::Kind::Socket:
      return Shown(path) + " is a socket";
    default:
      return {};
  }
}

}  // namespace

bool IsGameFileName(std::string_view name) {
  for (std::string_view pattern : kGameFiles)
    if (platform::NameMatches(name, pattern)) return true;
  return false;
}

OutputCheck CheckOutput(const std::string& path) {
  using Verdict = OutputCheck::Verdict;
  const std::string_view name = LastPart(path);
  if (IsGameFileName(name))
    return {Verdict::Refused, std::string(name) + " is one of the game's files"};
  const platform::PathInfo info = platform::InfoOf(path);
  if (std::string problem = KindProblem(path, info); !problem.empty())
    return {Verdict::Refused, problem};
  if (info.kind != platform::PathInfo::Kind::File) return {};  // the open tells what is wrong
  // The same file by a link, or under a name that only looks different.
  const std::string resolved = platform::ResolvedPath(path);
  const std::string_view target = LastPart(resolved);
  if (IsGameFileName(target))
    return {Verdict::Refused,
            std::string(name) + " leads to " + std::string(target) + ", one of the game's files"};
  for (const std::string& other : platform::NamesMatching(DataDirectory(), "*")) {
    if (IsGameFileName(other) && platform::InfoOf(DataDirectory() + other).Same(info))
      return {Verdict::Refused,
              std::string(name) + " is the game's " + other + " under another name"};
  }
  return {Verdict::Replaces, std::string(name) + " exists"};
}

std::string CommandOutputProblem(const std::string& path, bool force) {
  const OutputCheck check = CheckOutput(path);
  switch (check.verdict) {
    case OutputCheck::Verdict::New:
      return {};
    case OutputCheck::Verdict::Replaces:
      return force ? std::string() : path + " exists; give --force to replace it";
    case OutputCheck::Verdict::Refused:
      break;
  }
  return "not written: " + check.reason;
}

bool MayWriteOutput(const std::string& path, std::string& refusal) {
  refusal.clear();
  const OutputCheck check = CheckOutput(path);
  switch (check.verdict) {
    case OutputCheck::Verdict::New:
      return true;
    case OutputCheck::Verdict::Refused:
      refusal = "Not written: " + check.reason + ".";
      return false;
    case OutputCheck::Verdict::Replaces:
      break;
  }
  console::Print("`%" + check.reason + ". Replace it? `2(Y/N) ");
  const uint8_t key = console::ReadKeyPress();
  return key == 'Y' || key == 'y';
}

std::string InputProblem(const std::string& path) {
  return KindProblem(path, platform::InfoOf(path));
}

}  // namespace game
