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
#include <vector>

#include "common/backup.h"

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

// What became of a save: code 0, or the DOS code of the step that failed
// ("opening", "reading", "writing" or "closing"). A save that fails leaves
// the file as it was, its bytes and its length.
struct SaveResult {
  int code = 0;
  std::string step;
  bool unchanged = false;  // the file held these bytes already: nothing was written
  int error = 0;           // the system's errno of a failed write or sync, when known
  bool ok() const { return code == 0; }
};
// "Disk write error while writing (No space left on device)": the cause of
// a failed save for the operator.
std::string SaveFailureText(const SaveResult& result);

// Copies source over destination as a whole-file save of destination
// (SaveWholeFile): the source is read whole before the destination is
// opened, so a source that cannot be read leaves the destination alone
// (step "reading"). The same file under two names is not copied (code 5,
// step "same file"). The open mode is left at ReadDenyWrite.
SaveResult CopyFile(const std::string& source, const std::string& destination);
void AppendLine(std::string_view line, const std::string& fileName);
// Repeats operation every 500 ms while it gives 5, for up to 10 seconds.
// With the path of a file to be written, a refusal that outlasts that asks
// the operator (SetHeldFileChoice) whether to try again for another round
// or give up (5).
int RetryWhileDenied(const std::function<int()>& operation, const std::string& path = {});
// Asks the operator about a file still held after the retry rule: true to
// retry, false to give up. Nothing set (no terminal): give up at once.
void SetHeldFileChoice(std::function<bool(const std::string& path)> choice);

// How a writer opens its file.
enum class WriteOpen : uint8_t {
  InPlace,  // an existing file, with OpenMode(); records are written where they are
  Replace,  // the whole file written anew, as RecordFile::Create
};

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
  // the old contents from byte 0, the old bytes it covers kept in memory
  // first, and Close, once every byte is written and synced, cuts the
  // length after the last byte written. A write or a sync that fails puts
  // the old bytes back and the old length (a file this open made is
  // removed again); later writes are refused. From the first byte written
  // to the close the signals that end the program are held, so the file
  // has its old contents or its new ones, never none. A file that someone
  // else holds is refused (5).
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
  // errno of the last failed write, sync or cut (0: none).
  int LastError() const { return lastError_; }
  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }

 private:
  friend int OpenForWriting(RecordFile&, const std::string&, size_t, WriteOpen);
  friend SaveResult SaveWholeFile(
      const std::string&, size_t,
      const std::function<std::vector<uint8_t>(const std::vector<uint8_t>&, bool)>&);
  // Before the first byte of any write: the backup the open asked for, then
  // the hold of the ending signals until the close.
  void BeginWriting();
  bool KeepOldBytes(uint64_t end, int& errorOut);
  void PutOldBytesBack();
  // Closes without writing or cutting anything.
  void CloseUntouched();
  int fd_ = -1;
  size_t recordSize_ = 1;
  bool replacing_ = false;  // opened by Create: cut at the close
  bool holding_ = false;    // the ending signals are held
  bool failed_ = false;     // a write failed; the old bytes are back
  bool madeHere_ = false;   // Create made the file
  int lastError_ = 0;
  uint64_t writtenEnd_ = 0;
  uint64_t oldLength_ = 0;
  std::vector<uint8_t> oldBytes_;  // the old contents as far as writes went over them
  std::string path_;
  BackupNeed backup_ = BackupNeed::None;
};

// The one way every file of this program is opened for writing. While
// another process (a node reading the file for a moment) holds it, the open
// waits under the retry rule; returns 0 or the DOS code of the last try.
int OpenForWriting(RecordFile& file, const std::string& path, size_t recordSize, WriteOpen how);
// As OpenForWriting; any failure stops the program with the run-time error
// report naming place.
void OpenForWritingOrStop(RecordFile& file, const std::string& path, size_t recordSize,
                          WriteOpen how, std::string_view place);

// A save of one record into a file opened for writing (OpenForWriting, the
// open's code in opened): writes record as record index and closes the
// file, never stopping the program. A write that fails puts old back (the
// record as read under this open, when known), so the file keeps what it
// held; the result names the step that failed.
SaveResult WriteRecordAndClose(RecordFile& file, int opened, int64_t index, const uint8_t* record,
                               const uint8_t* old);

// The new contents of a file from what it holds now (empty, and there
// false, when it is not there yet).
using NewContents =
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>& old, bool there)>;

// The whole-file save every editor uses. Opens path as OpenForWriting does
// (the retry rule, the backup), reads what it holds, and writes the new
// contents unless they are the same bytes (then nothing is written or
// backed up). Never stops the program: a failure comes back as the result,
// with the file as it was.
//
// Two ways, chosen per save:
// * Beside: when the file is there, has one name (one link), and no other
//   process has it open (a write lease is granted), the new contents go to
//   a new file beside it, with its owner and mode, synced, and renamed over
//   it. A failure anywhere leaves the old file untouched. A node that opens
//   the file meanwhile breaks the lease: the rename is not done and the
//   save goes the other way.
// * In place: otherwise (a node has it open, it has more names, its owner
//   cannot be given to a new file, a new file cannot be made beside it) the
//   bytes go over the old ones as RecordFile::Create writes them.
SaveResult SaveWholeFile(const std::string& path, size_t recordSize, const NewContents& contents);
SaveResult SaveWholeFile(const std::string& path, size_t recordSize,
                         const std::vector<uint8_t>& bytes);

// Tests only: called when a file being written anew receives its first
// byte, the ending signals already held (nullptr: nothing).
void SetReplaceSeamForTests(void (*seam)());
// Tests only: the next sync at the close of a file written anew (either
// way) fails with error (0: none), as a disk that takes the bytes and fails
// to store them does.
void SetSyncFaultForTests(int error);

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
