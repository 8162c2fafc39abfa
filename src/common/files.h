#pragma once
// Files shared with the game's nodes. Every open says what this program
// wants and what others may do meanwhile (the DOS sharing modes); a refused
// open gives DOS error 5. Results are DOS error codes: 0 success, 2 file not
// found, 3 path not found, 4 too many open files, 5 access denied, 100 read
// past the end, 101 disk write error.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace common {

// Open-mode kinds.
enum OpenModeKind : uint8_t {
  ReadDenyWrite = 0,
  WriteExclusive = 1,
  ReadWriteCompat = 2,
  ReadDenyNone = 3,
  WriteDenyNone = 4,
};

void SetOpenMode(uint8_t kind);
// The DOS open-mode byte in force (0x02 at start).
uint8_t OpenMode();
// The DOS major version SetOpenMode consults (tests may lower it).
void SetDosMajorVersion(int major);
// Start state of this module (OpenMode 0x02, DOS 7, LastDosError 0).
void ResetFilesModule();

// The path of a data file: directory + name, where an existing file whose
// name differs only in letter case is taken instead (game.dat for GAME.DAT).
std::string ResolveDataPath(const std::string& directory, const std::string& name);

bool FileExists(const std::string& name);
// The file's length now, as an end-of-file test sees it; 0 when it cannot be told.
uint64_t FileLength(const std::string& name);
void DeleteFile(const std::string& name);
// 0 copied, 1 same file, 2 source not opened, 3 destination not created, 4 short write.
int CopyFile(const std::string& source, const std::string& destination);
void AppendLine(std::string_view line, const std::string& fileName);
// Repeats operation every 500 ms while it gives 5, for up to 10 seconds.
int RetryWhileDenied(const std::function<int()>& operation);

// A file of fixed-size records, numbered from 0 for seeking.
class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // An existing file, opened with OpenMode().
  int OpenExisting(const std::string& name, size_t recordSize);
  // Created anew (truncated when it exists), read/write, compatibility mode.
  // The sharing locks are taken before the truncation, so a file that
  // someone else holds is refused (5), never emptied.
  int Create(const std::string& name, size_t recordSize);
  int Seek(int64_t recordIndex);
  // A whole record; 100 when the file ends before it.
  int Read(uint8_t* record);
  int Write(const uint8_t* record);
  int64_t RecordCount();  // whole records in the file
  int Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  size_t recordSize_ = 1;
};

// A file that the caller loads when it is there and creates when it is not
// (GAME.DAT, ITEMS.DAT, WORLD.DAT, MAP.DAT, node files). FileExists says no
// for a file that a node holds; such a file is there all the same and must
// never be replaced by a fresh one. Returns true when the file is there (so
// the caller opens it), false only when no file of that name exists.
bool DataFileIsThere(const std::string& name);
// Opens an existing data file with OpenMode(), waiting under the retry rule
// while it is refused; any failure stops the program with the run-time error
// report naming place.
void OpenExistingOrStop(RecordFile& file, const std::string& name, size_t recordSize,
                        std::string_view place);
// Reads the first record of an existing data file, opened as above; any
// failure of the open, the read (100 for a file too short) or the close
// stops the program, the report naming fileName.
void ReadFirstRecordOrStop(const std::string& name, uint8_t* record, size_t recordSize,
                           std::string_view fileName);

// The DOS code of the last failed open or create of a SharedTextFile.
uint16_t LastDosError();

// A text file opened with the sharing rules, read and written through a
// 128-byte buffer. Lines end in CR LF; a read line stops at CR or Ctrl-Z.
class SharedTextFile {
 public:
  SharedTextFile() = default;
  ~SharedTextFile();
  SharedTextFile(const SharedTextFile&) = delete;
  SharedTextFile& operator=(const SharedTextFile&) = delete;

  void Assign(const std::string& name);
  int OpenInput();  // read-only, others may read and write
  int Create();     // output, truncating
  int Append();     // output at the append point (first Ctrl-Z of the last block)
  // False at the end of the file.
  bool ReadLine(std::string& line);
  bool AtEnd();
  void Write(std::string_view text);
  void WriteLine(std::string_view text);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int Refill();
  void Flush();
  int fd_ = -1;
  enum class Mode { Closed, Input, Output } mode_ = Mode::Closed;
  uint16_t position_ = 0;
  uint16_t end_ = 0;
  uint8_t buffer_[128] = {};
  std::string name_;
};

// A plain text file read byte by byte (read-only, compatibility mode), as
// the text-file display reads it.
class TextReader {
 public:
  ~TextReader();
  int Open(const std::string& name);
  // -1 at the end of the file; a read error stops the program.
  int NextByte();
  void Close();

 private:
  std::string name_;
  int fd_ = -1;
  uint8_t buffer_[4096] = {};
  size_t position_ = 0;
  size_t end_ = 0;
};

}  // namespace common
