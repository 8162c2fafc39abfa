#include "players/player_file.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "common/errors.h"
#include "common/files.h"
#include "common/format.h"
#include "console/saving.h"
#include "game/data_directory.h"

namespace players {
namespace {

constexpr const char* kFileName = "TRADER.DAT";

struct PlayerFileState {
  PlayerRecord editing;
  // The account as ReadAccount gave it: what the operator changed is what
  // differs from it.
  PlayerRecord loaded;
  std::array<AccountEntry, kMaxAccounts + 1> list{};  // entries 1 to kMaxAccounts
  int count = 0;
  int64_t inFile = 0;
};
PlayerFileState state;

// The byte ranges of the account's fields, one per value, so that a changed
// name is put in whole and never mixed with a node's.
const std::vector<common::FieldRange> kFieldRanges = common::FieldRanges(kPlayerRecordFields);

[[noreturn]] void StopNotFound() {
  common::Halt(1, {"TRADER.DAT not found!", "Halting!"});
}

[[noreturn]] void StopReadError(common::RecordFile& file) {
  file.Close();
  // A stop after an error never reports success to the shell.
  common::Halt(1, {"An error occurred reading TRADER.DAT!", "Halting!!!"});
}

// Opens TRADER.DAT with the open mode in force, waiting while a node holds
// it. A node that keeps it for the whole wait is reported as such.
void OpenOrStop(common::RecordFile& file, const std::string& path, std::string_view place) {
  const int code =
      common::RetryWhileDenied([&] { return file.OpenExisting(path, kPlayerRecordSize); });
  if (code == 5) common::RuntimeError(5, place);
  if (code != 0) StopNotFound();
}

void SeekOrStop(common::RecordFile& file, int n, std::string_view place) {
  if (int code = file.Seek(static_cast<int64_t>(n) - 1)) common::RuntimeError(code, place);
}

void CloseOrStop(common::RecordFile& file) {
  if (int code = file.Close()) common::RuntimeError(code, "closing TRADER.DAT");
}

}  // namespace

PlayerRecord& TheEditingBuffer() {
  return state.editing;
}

void ReadAccountInto(int n, PlayerRecord& record) {
  common::SetOpenMode(common::ReadDenyWrite);
  const std::string path = game::DataPath(kFileName);
  common::RecordFile file;
  OpenOrStop(file, path, "opening TRADER.DAT");
  SeekOrStop(file, n, "reading TRADER.DAT");
  PlayerRecord read;
  if (common::RetryWhileDenied([&] { return file.Read(read.data()); }) != 0) StopReadError(file);
  CloseOrStop(file);
  record = read;
}

void ReadAccount(int n) {
  ReadAccountInto(n, state.editing);
  state.loaded = state.editing;
}

AccountWrite WriteAccount(int n) {
  common::SetOpenMode(common::WriteExclusive);
  const std::string path = game::DataPath(kFileName);
  bool gone = false;
  PlayerRecord toWrite;
  const bool saved = console::SaveOrReport(kFileName, [&] {
    common::RecordFile file;
    const int opened =
        common::OpenForWriting(file, path, kPlayerRecordSize, common::WriteOpen::InPlace);
    // Only a node's hold (5) is a failed save; a file that is not there stops.
    if (opened != 0 && opened != 5) StopNotFound();
    // Every other process is kept out from here until the close, so nothing
    // a node writes can fall between this read and the write. The game may
    // have replaced the file meanwhile (a reset, then new players): an
    // account that is no longer there, or no longer the one loaded, is left
    // alone.
    PlayerRecord current;
    if (opened == 0 &&
        (n < 1 || file.RecordCount() < n || file.Seek(static_cast<int64_t>(n) - 1) != 0 ||
         common::RetryWhileDenied([&] { return file.Read(current.data()); }) != 0 ||
         current.handle() != state.loaded.handle())) {
      (void)file.Close();
      gone = true;
      return common::SaveResult{};
    }
    toWrite = current;
    common::PutChangedFields(toWrite, state.editing, state.loaded, kFieldRanges);
    return common::WriteRecordAndClose(file, opened, static_cast<int64_t>(n) - 1, toWrite.data(),
                                       current.data());
  });
  if (!saved) return AccountWrite::NotSaved;
  if (gone) return AccountWrite::Gone;
  state.editing = toWrite;
  state.loaded = toWrite;
  return AccountWrite::Written;
}

namespace {

// Builds the list as LoadAccountList says; false when a record could not be
// read (the file is closed then).
bool BuildAccountList() {
  const std::string path = game::DataPath(kFileName);
  std::fill(state.list.begin(), state.list.end(), AccountEntry{});
  state.count = 0;
  state.inFile = 0;
  // A file that a node holds at this moment is there all the same: the open
  // below waits for it.
  if (!common::DataFileIsThere(path)) return true;

  common::SetOpenMode(common::ReadDenyNone);
  common::RecordFile file;
  OpenOrStop(file, path, "opening TRADER.DAT");
  // The accounts a block at a time, up to the list's size: the end is where
  // the file ends now, whatever nodes appended before. The reads go apart
  // from the editing buffer, so that building the list never disturbs the
  // account being edited. An empty file, or one that ends inside an account
  // before the list is full, cannot be read.
  constexpr size_t kBlock = 16;
  std::vector<uint8_t> block(kBlock * kPlayerRecordSize);
  SeekOrStop(file, 1, "reading TRADER.DAT");
  int n = 0;
  PlayerRecord scan;
  for (;;) {
    const size_t wanted = std::min(kBlock, static_cast<size_t>(kMaxAccounts - n));
    size_t whole = 0;
    const int read =
        common::RetryWhileDenied([&] { return file.ReadMany(block.data(), wanted, whole); });
    for (size_t i = 0; i < whole; ++i) {
      std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(i * kPlayerRecordSize),
                  kPlayerRecordSize, scan.bytes.begin());
      AccountEntry& entry = state.list[static_cast<size_t>(++n)];
      entry.handle = scan.handle();
      entry.isBusy = scan.isBusy();
      entry.isBattling = scan.isBattling();
    }
    if (read != 0 || (n == 0 && whole == 0)) {
      file.Close();
      return false;
    }
    if (whole < wanted || n == kMaxAccounts) break;
  }
  state.inFile =
      std::max<int64_t>(n, static_cast<int64_t>(common::FileLength(path) / kPlayerRecordSize));
  CloseOrStop(file);
  state.count = n;
  return true;
}

}  // namespace

void LoadAccountList() {
  if (!BuildAccountList()) {
    common::RecordFile closed;
    StopReadError(closed);
  }
}

bool TryLoadAccountList() {
  if (BuildAccountList()) return true;
  state.count = 0;
  return false;
}

int AccountCount() {
  return state.count;
}

int64_t AccountsInFile() {
  return state.inFile;
}

const AccountEntry& AccountListEntry(int n) {
  static const AccountEntry kNone;
  if (n < 1 || n > kMaxAccounts) return kNone;
  return state.list[static_cast<size_t>(n)];
}

void ResetPlayerFile() {
  state = PlayerFileState{};
}

}  // namespace players
