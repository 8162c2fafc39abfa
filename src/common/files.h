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
// Whether a new file can be made at path: creates it (never over a file or
// link of that name, which gives false) and deletes what it created.
bool ProbeNewFile(const std::string& path);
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
  // To be written anew (created when it is not there), read/write,
  // compatibility mode. Nothing is emptied here: what is written goes over
  // the old contents from byte 0 and Close cuts the length after the last
  // byte written. From the first byte written to the close the signals
  // that end the program are held, so the file has its old contents or its
  // new ones, never none. A file that someone else holds is refused (5).
  int Create(const std::string& name, size_t recordSize);
  int Seek(int64_t recordIndex);
  // A whole record; 100 when the file ends before it.
  int Read(uint8_t* record);
  // Up to maxRecords records in one read, from the current position;
  // wholeRecords tells how many came whole. 100 when the file ends inside
  // a record (or cannot be read); 0 when it ends after a whole one or
  // maxRecords were read.
  int ReadMany(uint8_t* records, size_t maxRecords, size_t& wholeRecords);
  int Write(const uint8_t* record);
  // count bytes at the current position, whatever the record size.
  int WriteBytes(const uint8_t* data, size_t count);
  // As many of count bytes as the disk takes; errorOut holds errno (0 when
  // all were written).
  size_t WritePart(const uint8_t* data, size_t count, int& errorOut);
  int64_t RecordCount();  // whole records in the file
  // Cuts the file after its first records records (a longer file keeps
  // only those); 101 when the disk refuses.
  int Truncate(int64_t records);
  int Close();
  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }

 private:
  void BeginWriting();
  int fd_ = -1;
  size_t recordSize_ = 1;
  bool replacing_ = false;  // opened by Create: cut at the close
  bool holding_ = false;    // the ending signals are held
  uint64_t writtenEnd_ = 0;
};

// How a writer opens its file.
enum class WriteOpen : uint8_t {
  InPlace,  // an existing file, with OpenMode(); records are written where they are
  Replace,  // the whole file written anew, as RecordFile::Create
};

// The one way every file of this program is opened for writing. While
// another process (a node reading the file for a moment) holds it, the open
// waits under the retry rule; returns 0 or the DOS code of the last try.
int OpenForWriting(RecordFile& file, const std::string& path, size_t recordSize, WriteOpen how);
// As OpenForWriting; any failure stops the program with the run-time error
// report naming place.
void OpenForWritingOrStop(RecordFile& file, const std::string& path, size_t recordSize,
                          WriteOpen how, std::string_view place);

// Tests only: called when a file being written anew receives its first
// byte, the ending signals already held (nullptr: nothing).
void SetReplaceSeamForTests(void (*seam)());

// A file that the caller loads when it is there and creates when it is not
// (GAME.DAT, ITEMS.DAT, WORLD.DAT, MAP.DAT, node files). FileExists says no
// for a file that a node holds; such a file is there all the same and must
// never be replaced by a fresh one. Returns true when the file is there (so
// the caller opens it), false only when no file of that name exists.
bool DataFileIsThere(const std::string& name);
// Opens an existing data file for reading with OpenMode(), waiting under the
// retry rule while it is refused; any failure stops the program with the
// run-time error report naming place.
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
  bool IsOpen() const { return fd_ >= 0 || output_.IsOpen(); }

 private:
  int Refill();
  void Flush();
  int fd_ = -1;  // input
  RecordFile output_;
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
