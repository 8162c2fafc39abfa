#include "world/map_file.h"

#include "common/errors.h"
#include "common/files.h"
#include "common/format.h"
#include "console/saving.h"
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
  const bool there = common::DataFileIsThere(path);
  common::SetOpenMode(common::WriteExclusive);
  int64_t records = 0;
  const bool saved = console::SaveOrReport("MAP.DAT", [&] {
    common::RecordFile file;
    const int opened =
        common::OpenForWriting(file, path, kMapScreenSize,
                               there ? common::WriteOpen::InPlace : common::WriteOpen::Replace);
    // A MAP.DAT that is there but cannot be opened at all is not made
    // afresh: only a node's hold (5) is a failed save.
    if (opened != 0 && opened != 5) {
      if (there) common::Halt(1, {"MAP.DAT not found!", "Halting!"});
      common::RuntimeError(opened, "creating MAP.DAT");
    }
    // A trailing part of a record is overwritten: the new screen starts at
    // the end of the last whole one.
    if (opened == 0 && there) records = file.RecordCount();
    return common::WriteRecordAndClose(file, opened, records, screen.data(), nullptr);
  });
  if (!saved) return 0;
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

bool SaveScreen(int n) {
  return console::SaveOrReport("MAP.DAT", [&] {
    common::SetOpenMode(common::WriteExclusive);
    common::RecordFile file;
    const int opened = common::OpenForWriting(file, game::DataPath("MAP.DAT"), kMapScreenSize,
                                              common::WriteOpen::InPlace);
    // Only a node's hold (5) is a failed save; a MAP.DAT that cannot be
    // opened otherwise stops, and a save never makes one.
    if (opened != 0 && opened != 5) common::RuntimeError(opened, "opening MAP.DAT");
    // A screen that holds these bytes already is not written (nor backed up).
    MapScreen there;
    const bool read = opened == 0 && file.Seek(int64_t{n} - 1) == 0 && file.Read(there.data()) == 0;
    if (read && there.bytes == screen.bytes) {
      (void)file.Close();
      common::SaveResult same;
      same.unchanged = true;
      return same;
    }
    return common::WriteRecordAndClose(file, opened, int64_t{n} - 1, screen.data(),
                                       read ? there.data() : nullptr);
  });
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
