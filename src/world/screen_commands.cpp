/*
 * Carries out the command-line picture and .ANS commands on the game's MAP.DAT and WORLD.DAT, with
 * no terminal. Each command runs its file check first (the output check, or for import the input
 * check), then opens the game's files under the shared retry rule, reads one screen record or one
 * row of them at a time, passes them to the ANSI or PNG code and writes the result as a whole
 * file. Every failure becomes one line on standard error and exit code 1. The atlas first scans
 * WORLD.DAT's block map for the smallest rectangle holding every block that names a screen, then
 * streams rows through RenderAtlas on one open MAP.DAT.
 */
#include "world/screen_commands.h"

#include <cstdio>
#include <ctime>

#include "common/errors.h"
#include "common/files.h"
#include "common/format.h"
#include "game/outputs.h"
#include "world/ansi_art.h"
#include "world/map_file.h"
#include "world/picture.h"
#include "world/world_file.h"

namespace world {
namespace {

// Art files larger than this are no screen's art.
constexpr uint64_t kMaxArtBytes = 16 * 1024 * 1024;

// Returns 1 so that callers can return Fail(...) as their exit code.
int Fail(const std::string& message) {
  std::fprintf(stderr, "k2cfg: %s\n", message.c_str());
  return 1;
}

// Code 5, for example, gives ErrorText(5) followed by " (DOS error 5)".
std::string Dos(int code) {
  return common::ErrorText(code) + " (DOS error " + common::DecimalText(code) + ")";
}

std::string MapPath(const std::string& dataDirectory) {
  std::string directory = dataDirectory;
  // Adds a trailing slash, so "data" and "data/" resolve to the same file.
  if (directory.empty() || directory.back() != '/') directory += '/';
  return common::ResolveDataPath(directory, "MAP.DAT");
}

// Opens MAP.DAT (waiting while a node holds it) and checks that record n is
// there. Returns an error line, empty when the file is open on the record.
std::string OpenMapRecord(common::RecordFile& file, const std::string& path, int n, uint8_t mode) {
  // The sharing mode is set first because the open calls below take no mode of their own.
  common::SetOpenMode(mode);
  // Any mode other than the two read modes opens the file for writing in place. Read modes retry
  // while another node denies access.
  const bool writing = mode != common::ReadDenyWrite && mode != common::ReadDenyNone;
  const int code =
      writing ? common::OpenForWriting(file, path, kMapScreenSize, common::WriteOpen::InPlace)
              : common::RetryWhileDenied([&] { return file.OpenExisting(path, kMapScreenSize); });
  if (code != 0) return "MAP.DAT cannot be opened: " + Dos(code);
  const int64_t records = file.RecordCount();
  // n counts from 1. With 40 records, n from 1 to 40 passes, while 0 or 41 gives the error naming
  // 40.
  if (n < 1 || n > records)
    return "MAP.DAT has no screen " + common::DecimalText(n) + " (it holds " +
           common::DecimalText(static_cast<int32_t>(records)) + ")";
  // Record n lies at index n - 1.
  if (int code = file.Seek(n - 1)) return "MAP.DAT cannot be read: " + Dos(code);
  return "";
}

std::string ReadScreen(const std::string& dataDirectory, int n, MapScreen& screen) {
  common::RecordFile file;
  std::string error = OpenMapRecord(file, MapPath(dataDirectory), n, common::ReadDenyWrite);
  if (error.empty()) {
    if (int code = file.Read(screen.data())) error = "MAP.DAT cannot be read: " + Dos(code);
  }
  (void)file.Close();
  return error;
}

int WritePng(const CellGrid& grid, const std::string& file) {
  const Picture picture = RenderPng(grid);
  if (!picture.error.empty()) return Fail(picture.error);
  // The PNG bytes are copied into a string because WriteWholeFile takes one.
  const std::string bytes(picture.png.begin(), picture.png.end());
  if (int code = WriteWholeFile(file, bytes))
    return Fail(file + " cannot be written: " + Dos(code));
  return 0;
}

// False when file may be written; true when it may not, said on standard
// error.
bool OutputRefused(const std::string& file, bool force) {
  // An empty problem means the file may be written.
  const std::string problem = game::CommandOutputProblem(file, force);
  if (problem.empty()) return false;
  Fail(problem);
  return true;
}

}  // namespace

int ReadWholeFile(const std::string& path, std::string& bytes) {
  // ReadDenyNone lets other processes keep reading and writing the file meanwhile.
  common::SetOpenMode(common::ReadDenyNone);
  common::RecordFile file;
  // With a record size of 1, RecordCount below is the file's length in bytes.
  if (int code = common::RetryWhileDenied([&] { return file.OpenExisting(path, 1); })) return code;
  const int64_t length = file.RecordCount();
  // A negative length, or one over kMaxArtBytes, gives code 100. A short read below gives the same
  // code.
  if (length < 0 || static_cast<uint64_t>(length) > kMaxArtBytes) {
    (void)file.Close();
    return 100;
  }
  bytes.assign(static_cast<size_t>(length), '\0');
  size_t got = 0;
  const int code = file.ReadMany(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), got);
  (void)file.Close();
  // A file that shrank since its length was taken ends too early.
  return code == 0 && got != bytes.size() ? 100 : code;
}

int WriteWholeFile(const std::string& path, const std::string& bytes) {
  common::RecordFile file;
  // An empty string still opens with records of 1 byte and writes nothing, so the file is created
  // or replaced empty.
  const size_t size = bytes.empty() ? 1 : bytes.size();
  if (int code = common::OpenForWriting(file, path, size, common::WriteOpen::Replace)) return code;
  int code = bytes.empty() ? 0 : file.Write(reinterpret_cast<const uint8_t*>(bytes.data()));
  const int closed = file.Close();
  // A write error is returned in preference to a close error.
  return code != 0 ? code : closed;
}

std::string TodayForSauce() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  // tm_year counts from 1900 and tm_mon from 0. The modulos keep each field to its width, so the
  // text fits the 16-byte buffer.
  std::snprintf(text, sizeof text, "%04d%02d%02d", (local.tm_year + 1900) % 10000,
                (local.tm_mon + 1) % 100, local.tm_mday % 100);
  return text;
}

int ExportAnsiCommand(const std::string& dataDirectory, int n, const std::string& file,
                      bool force) {
  // The output is checked before MAP.DAT is touched, so a refused file costs no wait on a held
  // MAP.DAT.
  if (OutputRefused(file, force)) return 1;
  MapScreen screen;
  if (std::string error = ReadScreen(dataDirectory, n, screen); !error.empty()) return Fail(error);
  const AnsiExport art = ExportAnsi(screen, TodayForSauce());
  if (int code = WriteWholeFile(file, art.bytes))
    return Fail(file + " cannot be written: " + Dos(code));
  // The blanked count is reported only after the file has been written.
  if (art.blanked > 0)
    std::fprintf(stderr,
                 "k2cfg: %d cell(s) hold a glyph an .ANS file cannot show (7, 8, 9, 10, 13, 26 or "
                 "27); written as blanks\n",
                 art.blanked);
  return 0;
}

int ImportAnsiCommand(const std::string& dataDirectory, int n, const std::string& file) {
  if (std::string problem = game::InputProblem(file); !problem.empty())
    return Fail("not read: " + problem);
  std::string art;
  if (int code = ReadWholeFile(file, art)) return Fail(file + " cannot be read: " + Dos(code));
  common::RecordFile map;
  // Read, changed and written back under one open that shuts others out, so
  // nothing can come between.
  std::string error = OpenMapRecord(map, MapPath(dataDirectory), n, common::WriteExclusive);
  if (!error.empty()) return Fail(error);
  MapScreen screen;
  if (int code = map.Read(screen.data())) return Fail("MAP.DAT cannot be read: " + Dos(code));
  // This copy tells whether the import changed anything.
  const MapScreen before = screen;
  const AnsiImport result = ImportAnsi(art, screen);
  // An unchanged screen returns without seeking, writing or reporting bright backgrounds.
  if (screen.bytes == before.bytes) return 0;  // nothing to write, nor to back up
  // Seeks back to record n, since the read moved past it.
  if (int code = map.Seek(n - 1)) return Fail("MAP.DAT cannot be written: " + Dos(code));
  if (int code = map.Write(screen.data())) return Fail("MAP.DAT cannot be written: " + Dos(code));
  // The close is checked here, as the write is only complete once the file closes.
  if (int code = map.Close()) return Fail("MAP.DAT cannot be written: " + Dos(code));
  if (result.brightBackgrounds > 0)
    std::fprintf(stderr,
                 "k2cfg: %d cell(s) had a bright background (iCE colours); given its dark form\n",
                 result.brightBackgrounds);
  return 0;
}

int PngCommand(const std::string& dataDirectory, int n, const std::string& file, bool force) {
  if (OutputRefused(file, force)) return 1;
  MapScreen screen;
  if (std::string error = ReadScreen(dataDirectory, n, screen); !error.empty()) return Fail(error);
  return WritePng(GridOfScreen(screen), file);
}

int AtlasCommand(const std::string& dataDirectory, const std::string& file,
                 const AtlasStyle& style, bool force) {
  if (OutputRefused(file, force)) return 1;
  // Scale 0 draws full glyphs; 1 to kMaxAtlasScale are pixels per cell.
  if (style.scale < 0 || style.scale > kMaxAtlasScale)
    return Fail("the scale is 1 to " + common::DecimalText(kMaxAtlasScale) + " pixels per cell");
  std::string directory = dataDirectory;
  if (directory.empty() || directory.back() != '/') directory += '/';
  WorldRecord world;
  {
    common::SetOpenMode(common::ReadDenyWrite);
    common::RecordFile worldFile;
    const std::string path = common::ResolveDataPath(directory, "WORLD.DAT");
    if (int code = common::RetryWhileDenied(
            [&] { return worldFile.OpenExisting(path, WorldRecord::kSize); }))
      return Fail("WORLD.DAT cannot be opened: " + Dos(code));
    if (int code = worldFile.Read(world.data()))
      return Fail("WORLD.DAT cannot be read: " + Dos(code));
    (void)worldFile.Close();
  }
  common::RecordFile map;
  common::SetOpenMode(common::ReadDenyWrite);
  if (int code = common::RetryWhileDenied(
          [&] { return map.OpenExisting(MapPath(directory), kMapScreenSize); }))
    return Fail("MAP.DAT cannot be opened: " + Dos(code));
  const int64_t records = map.RecordCount();
  // A block names a screen when its record number is 1 or more; one past
  // MAP.DAT's end is drawn as a crossed box.
  auto kind = [&](int block) {
    // With 12 records in MAP.DAT, record 12 is a Screen, 13 is Missing, and 0 or a negative record
    // is Empty.
    const int16_t record = world.blockMap(block);
    if (record < 1) return AtlasBlock::Kind::Empty;
    return record <= records ? AtlasBlock::Kind::Screen : AtlasBlock::Kind::Missing;
  };
  // The bounds start past the grid. right stays 0 only when every block is Empty.
  int left = kWorldColumns + 1, right = 0, top = kWorldRows + 1, bottom = 0;
  int missing = 0;
  for (int block = 1; block <= kBlockCount; ++block) {
    if (kind(block) == AtlasBlock::Kind::Empty) continue;
    // A Missing block still widens the bounds, so its crossed box is drawn.
    if (kind(block) == AtlasBlock::Kind::Missing) ++missing;
    left = std::min(left, BlockColumn(block));
    right = std::max(right, BlockColumn(block));
    top = std::min(top, BlockRow(block));
    bottom = std::max(bottom, BlockRow(block));
  }
  if (right == 0) return Fail("no block of the world names a screen of MAP.DAT");
  // Blocks in columns 3 to 5 give 5 - 3 + 1 = 3 block columns.
  const int blockColumns = right - left + 1;
  const int blockRows = bottom - top + 1;
  // Only full-glyph pictures are measured here, in cells, so the error can name the world's size
  // in blocks and point to --scale.
  if (style.scale == 0) {
    if (std::string tooLarge = PictureTooLarge(int64_t{blockColumns} * kScreenColumns,
                                               int64_t{blockRows} * kScreenRows);
        !tooLarge.empty())
      return Fail("the world's " + common::DecimalText(blockColumns) + " x " +
                  common::DecimalText(blockRows) + " blocks are too large for one picture: " +
                  tooLarge + "; --scale draws it smaller");
  }
  // One buffer per column, reused on every row. Each block's screen pointer is valid only until
  // the next row is filled.
  std::vector<MapScreen> screens(static_cast<size_t>(blockColumns));
  const Picture picture =
      RenderAtlas(blockColumns, blockRows, style, [&](int row, std::vector<AtlasBlock>& blocks) {
        for (int column = 0; column < blockColumns; ++column) {
          // The callback's row and column count from 0 within the rectangle, so they are offset by
          // its top-left block.
          const int block = BlockNumber(left + column, top + row);
          AtlasBlock& shown = blocks[static_cast<size_t>(column)];
          shown.number = block;
          shown.kind = kind(block);
          if (shown.kind != AtlasBlock::Kind::Screen) continue;
          const int record = world.blockMap(block);
          MapScreen& screen = screens[static_cast<size_t>(column)];
          int code = map.Seek(record - 1);
          if (code == 0) code = map.Read(screen.data());
          // A returned error line stops RenderAtlas, which then carries the error in its Picture.
          if (code != 0)
            return "MAP.DAT screen " + common::DecimalText(record) +
                   " cannot be read: " + Dos(code);
          shown.screen = &screen;
        }
        return std::string();
      });
  (void)map.Close();
  if (!picture.error.empty()) return Fail(picture.error);
  const std::string bytes(picture.png.begin(), picture.png.end());
  if (int code = WriteWholeFile(file, bytes))
    return Fail(file + " cannot be written: " + Dos(code));
  // Missing blocks are reported after the picture is written, with the record count they were
  // compared against.
  if (missing > 0)
    std::fprintf(stderr,
                 "k2cfg: %d block(s) name a screen past the end of MAP.DAT (it holds %lld); "
                 "drawn as crossed boxes\n",
                 missing, static_cast<long long>(records));
  return 0;
}

}  // namespace world
