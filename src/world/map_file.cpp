#include "world/map_file.h"

#include "common/errors.h"
#include "common/files.h"
#include "common/format.h"
#include "game/data_directory.h"
#include "platform/clock.h"

namespace world {
namespace {

MapScreen screen;
int16_t recordCount = kStartMapRecordCount;

// A failing step of a screen read is tried again for 3 seconds before the
// error is shown, logged and the program stops. The pause between attempts
// keeps a node's brief hold from costing the CPU a busy loop.
constexpr int kReadRetryWindow = 300;  // hundredths
constexpr int kReadRetryPauseMs = 10;

template <typename Step>
void RetryReadStep(Step step) {
  common::CheckFileResult(0, 0, "");
  for (;;) {
    if (common::CheckFileResult(kReadRetryWindow, step(), "MAP.DAT")) return;
    platform::TheClock().SleepMs(kReadRetryPauseMs);
  }
}

// Record n (from 1) of a file of MAP.DAT's format into the buffer. The
// buffer changes only when the whole record has been read.
void ReadScreenRecord(const std::string& path, int n) {
  common::SetOpenMode(common::ReadDenyWrite);
  common::RecordFile file;
  MapScreen read;
  RetryReadStep([&] { return file.OpenExisting(path, kMapScreenSize); });
  RetryReadStep([&] { return file.Seek(int64_t{n} - 1); });
  // A failed read leaves the file position anywhere; each attempt goes back
  // to the record first.
  RetryReadStep([&] {
    if (int code = file.Seek(int64_t{n} - 1)) return code;
    return file.Read(read.data());
  });
  (void)file.Close();
  screen = read;
}

void FillFreshScreen(int block) {
  screen.bytes.fill(0);
  screen.setScreenName("Screen " + common::GroupedDecimalText(block));
  for (int x = 1; x <= kScreenColumns; ++x) {
    for (int y = 1; y <= kScreenRows; ++y) {
      screen.setCellForeground(x, y, 3);
      screen.setCellBackground(x, y, 0);
      screen.setCellGlyph(x, y, 176);  // light shade
    }
  }
}

// Writes the buffer as the only record of a new file.
void CreateWithScreen(const std::string& path, const std::string& name) {
  common::RecordFile file;
  common::OpenForWritingOrStop(file, path, kMapScreenSize, common::WriteOpen::Replace,
                               "creating " + name);
  if (int code = file.Write(screen.data())) common::RuntimeError(code, "writing " + name);
  if (int code = file.Close()) common::RuntimeError(code, "closing " + name);
}

}  // namespace

MapScreen& TheMapScreen() {
  return screen;
}

int16_t MapRecordCount() {
  return recordCount;
}

void InitMapState() {
  recordCount = kStartMapRecordCount;
}

int CreateScreen(int block) {
  FillFreshScreen(block);
  common::SetOpenMode(common::ReadDenyNone);
  const std::string path = game::DataPath("MAP.DAT");
  // A MAP.DAT that a node holds reads as missing to FileExists; creating it
  // afresh would throw away every screen of the world, so it is waited for.
  if (!common::DataFileIsThere(path)) {
    common::SetOpenMode(common::WriteExclusive);
    CreateWithScreen(path, "MAP.DAT");
    recordCount = 1;
    return 1;
  }
  common::SetOpenMode(common::WriteExclusive);
  common::RecordFile file;
  int code = common::OpenForWriting(file, path, kMapScreenSize, common::WriteOpen::InPlace);
  if (code != 0 && code != 5) common::Halt(1, {"MAP.DAT not found!", "Halting!"});
  if (code == 5) common::RuntimeError(code, "taking the size of MAP.DAT");
  // A trailing part of a record is overwritten: the new screen starts at
  // the end of the last whole one.
  const int64_t records = file.RecordCount();
  if (int seek = file.Seek(records)) common::RuntimeError(seek, "seeking in MAP.DAT");
  code = common::RetryWhileDenied([&] { return file.Write(screen.data()); });
  if (code != 0) {
    (void)file.Close();
    // Not a success: the stop says so to the shell.
    common::Halt(1, {"An error occurred writing the map file!", "Halting!!!"});
  }
  if (int closed = file.Close()) common::RuntimeError(closed, "closing MAP.DAT");
  recordCount = static_cast<int16_t>(records + 1);
  return static_cast<int>(records + 1);
}

void LoadScreen(int n) {
  ReadScreenRecord(game::DataPath("MAP.DAT"), n);
}

namespace {

// Record n of path into the buffer, never stopping: 0 or the DOS code.
int TryReadScreenRecord(const std::string& path, int n) {
  common::SetOpenMode(common::ReadDenyWrite);
  common::RecordFile file;
  MapScreen read;
  int code = common::RetryWhileDenied([&] { return file.OpenExisting(path, kMapScreenSize); });
  if (code == 0) code = file.Seek(int64_t{n} - 1);
  if (code == 0) code = file.Read(read.data());
  if (file.IsOpen()) (void)file.Close();
  if (code == 0) screen = read;
  return code;
}

}  // namespace

int ImportScreen(int n) {
  return TryReadScreenRecord(game::ImportPath(), n);
}

int LoadScreenIfThere(int n) {
  return TryReadScreenRecord(game::DataPath("MAP.DAT"), n);
}

void SaveScreen(int n) {
  common::SetOpenMode(common::WriteExclusive);
  common::RecordFile file;
  common::OpenForWritingOrStop(file, game::DataPath("MAP.DAT"), kMapScreenSize,
                               common::WriteOpen::InPlace, "opening MAP.DAT");
  // A screen that holds these bytes already is not written (nor backed up).
  MapScreen there;
  if (file.Seek(int64_t{n} - 1) == 0 && file.Read(there.data()) == 0 && there.bytes == screen.bytes)
    return;
  if (int code = file.Seek(int64_t{n} - 1)) common::RuntimeError(code, "seeking in MAP.DAT");
  if (int code = file.Write(screen.data())) common::RuntimeError(code, "writing MAP.DAT");
  if (int code = file.Close()) common::RuntimeError(code, "closing MAP.DAT");
}

ExportResult AppendScreenTo(const std::string& path) {
  const bool exists = common::DataFileIsThere(path);
  common::SetOpenMode(common::WriteExclusive);
  common::RecordFile file;
  ExportResult result;
  result.dosError = common::OpenForWriting(
      file, path, kMapScreenSize, exists ? common::WriteOpen::InPlace : common::WriteOpen::Replace);
  if (result.dosError != 0) return result;
  const int64_t records = exists ? file.RecordCount() : 0;
  // Something else (WORLD.DAT, a text) would be written over from byte 0.
  if (records == 0 && exists && common::FileLength(path) > 0) {
    (void)file.Close();
    result.notAMapFile = true;
    return result;
  }
  result.dosError = file.Seek(records);
  if (result.dosError == 0) result.dosError = file.Write(screen.data());
  const int closed = file.Close();
  if (result.dosError == 0) result.dosError = closed;
  if (result.dosError == 0) result.record = static_cast<int>(records + 1);
  return result;
}

}  // namespace world
