#include "common/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <vector>

#include "common/backup.h"
#include "common/clock.h"
#include "common/errors.h"
#include "common/format.h"
#include "platform/clock.h"
#include "platform/fd_guard.h"
#include "platform/share.h"
#include "platform/signals.h"

namespace common {
namespace {

struct FilesState {
  uint8_t openMode = 0x02;
  int dosMajor = 7;
  uint16_t lastDosError = 0;
};
FilesState state;
void (*replaceSeam)() = nullptr;

constexpr uint8_t kCtrlZ = 26;
constexpr size_t kCopyBlock = 2048;
constexpr int kRetryPauseMs = 500;
constexpr int16_t kRetrySeconds = 10;
// What a plain text file is opened with: read-only, compatibility mode.
constexpr platform::ShareMode kTextRead{platform::ShareAccess::Read,
                                        platform::ShareDeny::Compatibility};

// Opens name with a DOS open-mode byte. Returns the descriptor or -1 with
// error set to the DOS code.
int OpenWithMode(const std::string& name, uint8_t openMode, int& error) {
  platform::ShareMode mode;
  if (!platform::DecodeOpenMode(openMode, mode)) {
    error = 12;  // invalid file access code
    return -1;
  }
  platform::SharedOpen opened = platform::OpenShared(name, mode);
  error = opened.error;
  return opened.fd;
}

// Reads up to count bytes, as many as the file has. -1 on a read error.
ssize_t ReadFully(int fd, uint8_t* data, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = read(fd, data + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// Writes count bytes; returns how many were written before the disk was full
// or the write failed (errorOut then holds errno, 0 on success).
size_t WriteFully(int fd, const uint8_t* data, size_t count, int& errorOut) {
  size_t done = 0;
  errorOut = 0;
  while (done < count) {
    ssize_t n = write(fd, data + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      errorOut = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  return done;
}

int WriteErrorCode(int err) {
  return err == EBADF ? 5 : 101;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperByte(static_cast<uint8_t>(a[i])) != UpperByte(static_cast<uint8_t>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

void SetOpenMode(uint8_t kind) {
  // Each kind's open-mode byte with DOS's sharing (DOS 3 on) and without it.
  struct ModeBytes {
    uint8_t sharing;
    uint8_t plain;
  };
  static constexpr ModeBytes kModeBytes[] = {
      {0x20, 0x00},  // ReadDenyWrite
      {0x11, 0x01},  // WriteExclusive
      {0x02, 0x02},  // ReadWriteCompat
      {0x40, 0x00},  // ReadDenyNone
      {0x41, 0x01},  // WriteDenyNone
  };
  if (kind >= std::size(kModeBytes)) return;
  state.openMode = state.dosMajor >= 3 ? kModeBytes[kind].sharing : kModeBytes[kind].plain;
}

uint8_t OpenMode() {
  return state.openMode;
}
void SetDosMajorVersion(int major) {
  state.dosMajor = major;
}
void ResetFilesModule() {
  state = FilesState{};
}
uint16_t LastDosError() {
  return state.lastDosError;
}

std::string ResolveDataPath(const std::string& directory, const std::string& name) {
  std::string exact = directory + name;
  struct stat info {};
  if (lstat(exact.c_str(), &info) == 0) return exact;
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return exact;
  // Of several spellings, the first in byte order, so the choice never
  // depends on the order the directory lists them.
  std::vector<std::string> matches;
  while (dirent* entry = readdir(dir)) {
    std::string entryName = entry->d_name;
    if (EqualIgnoringCase(entryName, name)) matches.push_back(entryName);
  }
  closedir(dir);
  if (matches.empty()) return exact;
  return directory + *std::min_element(matches.begin(), matches.end());
}

bool FileExists(const std::string& name) {
  SetOpenMode(ReadDenyNone);
  platform::SharedOpen opened = platform::OpenShared(name, kTextRead);
  if (opened.fd < 0) return false;
  close(opened.fd);
  return true;
}

bool ProbeNewFile(const std::string& path) {
  platform::SharedOpen created = platform::CreateNewShared(path);
  if (created.fd < 0) return false;
  // Erased only while the name still is the file made here.
  struct stat made {};
  struct stat named {};
  if (fstat(created.fd, &made) == 0 && lstat(path.c_str(), &named) == 0 &&
      made.st_dev == named.st_dev && made.st_ino == named.st_ino) {
    (void)unlink(path.c_str());
  }
  close(created.fd);
  return true;
}

uint64_t FileLength(const std::string& name) {
  std::error_code error;
  const uintmax_t length = std::filesystem::file_size(name, error);
  return error ? 0 : static_cast<uint64_t>(length);
}

void DeleteFile(const std::string& name) {
  if (!FileExists(name)) return;
  // A file that some open holds is not erased, as DOS refuses; that and every
  // other failure is passed over.
  (void)platform::DeleteShared(name);
}

int CopyFile(const std::string& source, const std::string& destination) {
  if (source == destination) return 1;
  // Another spelling of the same file (./x and x, a link) would be emptied
  // by the create below before a byte was read.
  struct stat sourceInfo {};
  struct stat destinationInfo {};
  if (stat(source.c_str(), &sourceInfo) == 0 && stat(destination.c_str(), &destinationInfo) == 0 &&
      sourceInfo.st_dev == destinationInfo.st_dev && sourceInfo.st_ino == destinationInfo.st_ino) {
    return 1;
  }
  int error = 0;
  platform::FdGuard in{OpenWithMode(source, state.openMode, error)};
  if (in.fd < 0) return 2;
  RecordFile out;
  if (OpenForWriting(out, destination, 1, WriteOpen::Replace) != 0) return 3;

  uint8_t block[kCopyBlock];
  size_t readCount = 0;
  size_t written = 0;
  do {
    SetOpenMode(ReadDenyWrite);
    ssize_t got = ReadFully(in.fd, block, sizeof block);
    if (got < 0) RuntimeError(100, "copying " + source);
    readCount = static_cast<size_t>(got);
    int writeError = 0;
    written = out.WritePart(block, readCount, writeError);
    // A full disk shows as a short block; any other write failure stops.
    if (writeError != 0 && writeError != ENOSPC && writeError != EDQUOT) {
      RuntimeError(101, "copying to " + destination);
    }
  } while (readCount != 0 && readCount == written);
  if (out.Close() != 0) return 4;
  return readCount == written ? 0 : 4;
}

void AppendLine(std::string_view line, const std::string& fileName) {
  SharedTextFile file;
  file.Assign(fileName);
  int result = FileExists(fileName) ? file.Append() : file.Create();
  if (result != 0) return;
  file.WriteLine(line);
  file.Close();
}

int OpenForWriting(RecordFile& file, const std::string& path, size_t recordSize, WriteOpen how) {
  // A data file's first change of the session: a copy of it as it is,
  // read through the open that will change it, before the first byte.
  const BackupNeed backup = BackupNeedBeforeWriting(path);
  const int code = RetryWhileDenied([&] {
    return how == WriteOpen::Replace ? file.Create(path, recordSize)
                                     : file.OpenExisting(path, recordSize);
  });
  if (code == 0) BackUpOpenedFile(path, file.Descriptor(), backup);
  return code;
}

void OpenForWritingOrStop(RecordFile& file, const std::string& path, size_t recordSize,
                          WriteOpen how, std::string_view place) {
  if (int code = OpenForWriting(file, path, recordSize, how)) RuntimeError(code, place);
}

void SetReplaceSeamForTests(void (*seam)()) {
  replaceSeam = seam;
}

int RetryWhileDenied(const std::function<int()>& operation) {
  const double start = SecondsSinceMidnight();
  for (;;) {
    int code = operation();
    if (code != 5) return code;
    platform::TheClock().SleepMs(kRetryPauseMs);
    if (SecondsHavePassed(start, kRetrySeconds)) return code;
  }
}

bool DataFileIsThere(const std::string& name) {
  if (FileExists(name)) return true;
  struct stat info {};
  return stat(name.c_str(), &info) == 0 || lstat(name.c_str(), &info) == 0;
}

void OpenExistingOrStop(RecordFile& file, const std::string& name, size_t recordSize,
                        std::string_view place) {
  int code = RetryWhileDenied([&] { return file.OpenExisting(name, recordSize); });
  if (code != 0) RuntimeError(code, place);
}

void ReadFirstRecordOrStop(const std::string& name, uint8_t* record, size_t recordSize,
                           std::string_view fileName) {
  const std::string file(fileName);
  RecordFile opened;
  OpenExistingOrStop(opened, name, recordSize, "opening " + file);
  if (int code = opened.Read(record)) RuntimeError(code, "reading " + file);
  if (int code = opened.Close()) RuntimeError(code, "closing " + file);
}

// ---- RecordFile -----------------------------------------------------------

RecordFile::~RecordFile() {
  Close();
}

int RecordFile::OpenExisting(const std::string& name, size_t recordSize) {
  Close();
  int error = 0;
  int fd = OpenWithMode(name, state.openMode, error);
  if (fd < 0) return error;
  fd_ = fd;
  recordSize_ = recordSize == 0 ? 1 : recordSize;
  return 0;
}

int RecordFile::Create(const std::string& name, size_t recordSize) {
  Close();
  platform::SharedOpen created = platform::CreateShared(name);
  if (created.fd < 0) return created.error;
  fd_ = created.fd;
  recordSize_ = recordSize == 0 ? 1 : recordSize;
  replacing_ = true;
  writtenEnd_ = 0;
  return 0;
}

void RecordFile::BeginWriting() {
  if (!replacing_ || holding_) return;
  platform::HoldEndingSignals();
  holding_ = true;
  if (replaceSeam != nullptr) replaceSeam();
}

size_t RecordFile::WritePart(const uint8_t* data, size_t count, int& errorOut) {
  errorOut = 0;
  if (fd_ < 0) {
    errorOut = EBADF;
    return 0;
  }
  if (count == 0) return 0;
  BeginWriting();
  const size_t written = WriteFully(fd_, data, count, errorOut);
  const off_t at = lseek(fd_, 0, SEEK_CUR);
  if (at > 0) writtenEnd_ = std::max(writtenEnd_, static_cast<uint64_t>(at));
  return written;
}

int RecordFile::Seek(int64_t recordIndex) {
  if (fd_ < 0) return 103;
  if (recordIndex < 0) return 100;
  off_t offset = static_cast<off_t>(recordIndex) * static_cast<off_t>(recordSize_);
  if (lseek(fd_, offset, SEEK_SET) < 0) return 100;
  return 0;
}

int RecordFile::Read(uint8_t* record) {
  if (fd_ < 0) return 103;
  ssize_t got = ReadFully(fd_, record, recordSize_);
  if (got < 0 || static_cast<size_t>(got) != recordSize_) return 100;
  return 0;
}

int RecordFile::ReadMany(uint8_t* records, size_t maxRecords, size_t& wholeRecords) {
  wholeRecords = 0;
  if (fd_ < 0) return 103;
  const ssize_t got = ReadFully(fd_, records, maxRecords * recordSize_);
  if (got < 0) return 100;
  wholeRecords = static_cast<size_t>(got) / recordSize_;
  return static_cast<size_t>(got) % recordSize_ == 0 ? 0 : 100;
}

int RecordFile::Write(const uint8_t* record) {
  return WriteBytes(record, recordSize_);
}

int RecordFile::WriteBytes(const uint8_t* data, size_t count) {
  if (fd_ < 0) return 103;
  int err = 0;
  if (WritePart(data, count, err) != count) return WriteErrorCode(err);
  return 0;
}

int64_t RecordFile::RecordCount() {
  if (fd_ < 0) return 0;
  struct stat info {};
  if (fstat(fd_, &info) != 0) return 0;
  return static_cast<int64_t>(info.st_size) / static_cast<int64_t>(recordSize_);
}

int RecordFile::Truncate(int64_t records) {
  if (fd_ < 0) return 103;
  if (records < 0) return 100;
  const off_t length = static_cast<off_t>(records) * static_cast<off_t>(recordSize_);
  if (ftruncate(fd_, length) != 0) return 101;
  if (writtenEnd_ > static_cast<uint64_t>(length)) writtenEnd_ = static_cast<uint64_t>(length);
  return 0;
}

int RecordFile::Close() {
  if (fd_ < 0) return 103;
  int result = 0;
  // A file written anew keeps only what was written.
  if (replacing_ && ftruncate(fd_, static_cast<off_t>(writtenEnd_)) != 0) result = 101;
  if (close(fd_) != 0) result = 101;
  fd_ = -1;
  replacing_ = false;
  writtenEnd_ = 0;
  if (holding_) {
    holding_ = false;
    platform::ReleaseEndingSignals();
  }
  return result;
}

// ---- SharedTextFile -------------------------------------------------------

SharedTextFile::~SharedTextFile() {
  if (IsOpen()) Close();
}

void SharedTextFile::Assign(const std::string& name) {
  if (IsOpen()) Close();
  name_ = name;
  mode_ = Mode::Closed;
  position_ = 0;
  end_ = 0;
}

int SharedTextFile::OpenInput() {
  if (IsOpen()) Close();
  SetOpenMode(ReadDenyNone);
  state.lastDosError = 0;
  int error = 0;
  int fd = OpenWithMode(name_, state.openMode, error);
  if (fd >= 0) {
    fd_ = fd;
    mode_ = Mode::Input;
  } else {
    state.lastDosError = static_cast<uint16_t>(error);
  }
  position_ = 0;
  end_ = 0;
  SetOpenMode(ReadWriteCompat);
  return fd >= 0 ? 0 : state.lastDosError;
}

int SharedTextFile::Create() {
  if (IsOpen()) Close();
  state.lastDosError = 0;
  const int code = OpenForWriting(output_, name_, 1, WriteOpen::Replace);
  if (code == 0) {
    mode_ = Mode::Output;
  } else {
    state.lastDosError = static_cast<uint16_t>(code);
  }
  position_ = 0;
  end_ = 0;
  SetOpenMode(ReadWriteCompat);
  return state.lastDosError;
}

int SharedTextFile::Append() {
  if (IsOpen()) Close();
  SetOpenMode(ReadWriteCompat);
  state.lastDosError = 0;
  const int code = OpenForWriting(output_, name_, 1, WriteOpen::InPlace);
  // Only a file that is not there is made afresh; one that cannot be
  // written (held past the wait, read-only, not a plain file) is refused.
  if (code == 2) return Create();
  if (code != 0) {
    state.lastDosError = static_cast<uint16_t>(code);
    return code;
  }
  mode_ = Mode::Output;
  const int fd = output_.Descriptor();
  // Text written before may end in Ctrl-Z: new lines go over the first one
  // in the last 128-byte block.
  struct stat info {};
  off_t length = fstat(fd, &info) == 0 ? info.st_size : 0;
  off_t appendAt = 0;
  if (length > 0) {
    off_t blockStart = (length - 1) / 128 * 128;
    uint8_t block[128];
    ssize_t got = pread(fd, block, sizeof block, blockStart);
    if (got < 0) got = 0;
    const uint8_t* ctrlZ = std::find(block, block + got, kCtrlZ);
    appendAt = blockStart + (ctrlZ - block);
  }
  lseek(fd, appendAt, SEEK_SET);
  position_ = 0;
  end_ = 0;
  SetOpenMode(ReadWriteCompat);
  return 0;
}

int SharedTextFile::Refill() {
  position_ = 0;
  end_ = 0;
  ssize_t got = ReadFully(fd_, buffer_, sizeof buffer_);
  if (got > 0) end_ = static_cast<uint16_t>(got);
  return end_;
}

bool SharedTextFile::AtEnd() {
  if (mode_ != Mode::Input) return true;
  if (position_ >= end_ && Refill() == 0) return true;
  return buffer_[position_] == kCtrlZ;
}

bool SharedTextFile::ReadLine(std::string& line) {
  line.clear();
  if (AtEnd()) return false;
  for (;;) {
    if (position_ >= end_ && Refill() == 0) return true;
    uint8_t ch = buffer_[position_];
    if (ch == kCtrlZ) return true;  // the end of the text; stays there
    ++position_;
    if (ch == '\r') break;
    line += static_cast<char>(ch);
  }
  // The line feed after the carriage return belongs to this line.
  if (position_ >= end_) Refill();
  if (position_ < end_ && buffer_[position_] == '\n') ++position_;
  return true;
}

void SharedTextFile::Flush() {
  if (position_ > 0 && output_.IsOpen()) {
    (void)output_.WriteBytes(buffer_, position_);  // a failed write is not reported
  }
  position_ = 0;
  end_ = 0;
}

void SharedTextFile::Write(std::string_view text) {
  if (mode_ != Mode::Output) return;
  for (char ch : text) {
    buffer_[position_++] = static_cast<uint8_t>(ch);
    if (position_ == sizeof buffer_) Flush();
  }
}

void SharedTextFile::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void SharedTextFile::Close() {
  if (mode_ == Mode::Output) Flush();
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (output_.IsOpen()) (void)output_.Close();
  position_ = 0;
  end_ = 0;
  mode_ = Mode::Closed;
  SetOpenMode(ReadWriteCompat);
}

// ---- TextReader -----------------------------------------------------------

TextReader::~TextReader() {
  Close();
}

int TextReader::Open(const std::string& name) {
  Close();
  platform::SharedOpen opened = platform::OpenShared(name, kTextRead);
  if (opened.fd < 0) return opened.error;
  fd_ = opened.fd;
  name_ = name;
  return 0;
}

int TextReader::NextByte() {
  if (fd_ < 0) return -1;
  if (position_ >= end_) {
    position_ = 0;
    end_ = 0;
    ssize_t got = ReadFully(fd_, buffer_, sizeof buffer_);
    // A file that opened but cannot be read is a fault of the disk, not an end.
    if (got < 0) RuntimeError(100, "reading " + name_);
    if (got == 0) return -1;
    end_ = static_cast<size_t>(got);
  }
  return buffer_[position_++];
}

void TextReader::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  position_ = 0;
  end_ = 0;
}

}  // namespace common
