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
#include <optional>
#include <system_error>
#include <utility>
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
std::function<bool(const std::string&)> heldFileChoice;
int syncFault = 0;

constexpr uint8_t kCtrlZ = 26;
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

// The whole file from byte 0, whatever the position; 0 or 100.
int ReadAllAt(int fd, std::vector<uint8_t>& bytes) {
  bytes.clear();
  uint8_t block[1 << 14];
  for (off_t at = 0;;) {
    const ssize_t got = pread(fd, block, sizeof block, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return 100;
    if (got == 0) return 0;
    bytes.insert(bytes.end(), block, block + got);
    at += got;
  }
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
  heldFileChoice = nullptr;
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
  platform::CloseShared(opened.fd);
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
  platform::CloseShared(created.fd);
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

SaveResult CopyFile(const std::string& source, const std::string& destination) {
  SetOpenMode(ReadDenyWrite);
  if (source == destination) return {5, "same file"};
  // Another spelling of the same file (./x and x, a link) is no copy.
  struct stat sourceInfo {};
  struct stat destinationInfo {};
  if (stat(source.c_str(), &sourceInfo) == 0 && stat(destination.c_str(), &destinationInfo) == 0 &&
      sourceInfo.st_dev == destinationInfo.st_dev && sourceInfo.st_ino == destinationInfo.st_ino) {
    return {5, "same file"};
  }
  // The source is read whole before the destination is touched.
  int error = 0;
  platform::FdGuard in{OpenWithMode(source, state.openMode, error)};
  if (in.fd < 0) return {error, "reading"};
  std::vector<uint8_t> bytes;
  if (ReadAllAt(in.fd, bytes) != 0) return {100, "reading"};
  SaveResult result = SaveWholeFile(destination, 1, bytes);
  SetOpenMode(ReadDenyWrite);
  return result;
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
  // read through the open that will change it, just before its first byte
  // is written (a save that changes nothing copies nothing).
  const BackupNeed backup = BackupNeedBeforeWriting(path);
  const int code = RetryWhileDenied(
      [&] {
        return how == WriteOpen::Replace ? file.Create(path, recordSize)
                                         : file.OpenExisting(path, recordSize);
      },
      path);
  if (code == 0) {
    file.path_ = path;
    file.backup_ = backup;
  }
  return code;
}

void OpenForWritingOrStop(RecordFile& file, const std::string& path, size_t recordSize,
                          WriteOpen how, std::string_view place) {
  if (int code = OpenForWriting(file, path, recordSize, how)) RuntimeError(code, place);
}

void SetReplaceSeamForTests(void (*seam)()) {
  replaceSeam = seam;
}

void SetSyncFaultForTests(int error) {
  syncFault = error;
}

namespace {

// Syncs a file written anew; 0 or errno.
int SyncWritten(int fd) {
  if (syncFault != 0) return std::exchange(syncFault, 0);
  if (fdatasync(fd) == 0) return 0;
  // A file system that keeps nothing to sync (a pipe-like or special one).
  return errno == EINVAL || errno == EROFS ? 0 : errno;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The beside way of SaveWholeFile; nullopt when it cannot be taken and the
// save is to be made in place.
std::optional<SaveResult> ReplaceBeside(int original, const std::string& path,
                                        const std::vector<uint8_t>& bytes,
                                        const std::function<void()>& beginWriting) {
  struct stat info {};
  if (fstat(original, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1)
    return std::nullopt;
  // While the lease is held a node's open of the file waits, and this
  // program hears of it by SIGIO, held with the ending signals.
  platform::HoldEndingSignals();
  struct Hold {
    int fd;
    bool leased = false;
    std::string temporary;
    ~Hold() {
      if (!temporary.empty()) (void)unlink(temporary.c_str());
      if (leased) (void)fcntl(fd, F_SETLEASE, F_UNLCK);
      platform::ReleaseEndingSignals();
    }
  } hold{original, false, {}};
  // Refused while any other process has the file open, or where leases
  // are not to be had: then in place.
  if (fcntl(original, F_SETLEASE, F_WRLCK) != 0) return std::nullopt;
  hold.leased = true;
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string temporary =
      DirectoryOf(path) + "." + name + "." + std::to_string(getpid()) + ".new";
  (void)unlink(temporary.c_str());  // left by a run that was killed
  platform::FdGuard out{
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
  if (out.fd < 0) return std::nullopt;
  hold.temporary = temporary;
  if (fchown(out.fd, info.st_uid, info.st_gid) != 0 || fchmod(out.fd, info.st_mode & 07777) != 0)
    return std::nullopt;
  beginWriting();
  if (replaceSeam != nullptr) replaceSeam();
  int error = 0;
  if (WriteFully(out.fd, bytes.data(), bytes.size(), error) != bytes.size())
    return SaveResult{WriteErrorCode(error), "writing", false, error};
  if (int synced = SyncWritten(out.fd)) return SaveResult{101, "closing", false, synced};
  if (close(std::exchange(out.fd, -1)) != 0) return SaveResult{101, "closing", false, errno};
  // A node asked for the file meanwhile: it would open the old one.
  if (fcntl(original, F_GETLEASE) != F_WRLCK) return std::nullopt;
  if (rename(temporary.c_str(), path.c_str()) != 0)
    return SaveResult{platform::DosErrorFromErrno(errno), "closing", false, errno};
  hold.temporary.clear();
  platform::FdGuard directory{open(DirectoryOf(path).empty() ? "." : DirectoryOf(path).c_str(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (directory.fd >= 0) (void)fsync(directory.fd);
  return SaveResult{};
}

}  // namespace

SaveResult SaveWholeFile(const std::string& path, size_t recordSize, const NewContents& contents) {
  RecordFile file;
  if (int code = OpenForWriting(file, path, recordSize, WriteOpen::Replace))
    return {code, "opening"};
  std::vector<uint8_t> old;
  if (ReadAllAt(file.fd_, old) != 0) {
    file.CloseUntouched();
    return {100, "reading"};
  }
  const std::vector<uint8_t> bytes = contents(old, !file.madeHere_);
  if (!file.madeHere_ && bytes == old) {
    file.CloseUntouched();
    return {0, "", true};
  }
  if (!file.madeHere_) {
    std::optional<SaveResult> beside = ReplaceBeside(file.fd_, path, bytes, [&] {
      if (file.backup_ != BackupNeed::None)
        BackUpOpenedFile(file.path_, file.fd_, std::exchange(file.backup_, BackupNeed::None));
    });
    if (beside) {
      file.CloseUntouched();
      return *beside;
    }
  }
  if (int code = file.WriteBytes(bytes.data(), bytes.size())) {
    const int error = file.LastError();
    (void)file.Close();
    return {code, "writing", false, error};
  }
  const int code = file.Close();
  if (code != 0) return {code, "closing", false, file.LastError()};
  return {};
}

std::string SaveFailureText(const SaveResult& result) {
  if (result.step == "same file") return "the same file under another name";
  std::string text = ErrorText(result.code);
  if (!result.step.empty()) text += " while " + result.step;
  if (result.error != 0) text += " (" + std::string(std::strerror(result.error)) + ")";
  return text;
}

SaveResult WriteRecordAndClose(RecordFile& file, int opened, int64_t index, const uint8_t* record,
                               const uint8_t* old) {
  SaveResult result;
  if (opened != 0) {
    if (file.IsOpen()) (void)file.Close();
    result.code = opened;
    result.step = "opening";
    return result;
  }
  struct stat before {};
  if (fstat(file.Descriptor(), &before) != 0) before.st_size = 0;
  int code = file.Seek(index);
  if (code != 0) {
    result.step = "seeking";
  } else if ((code = RetryWhileDenied([&] { return file.Write(record); })) != 0) {
    result.step = "writing";
    result.error = file.LastError();
    // A record written over in place may be part new: the old bytes go
    // back, and a file the write made longer gets its old length.
    if (old != nullptr && file.Seek(index) == 0) (void)file.Write(old);
    struct stat now {};
    if (fstat(file.Descriptor(), &now) == 0 && now.st_size > before.st_size)
      if (ftruncate(file.Descriptor(), before.st_size) != 0) result.error = errno;
  }
  const int closed = file.Close();
  if (code == 0 && closed != 0) {
    code = closed;
    result.step = "closing";
    result.error = file.LastError();
  }
  result.code = code;
  return result;
}

SaveResult SaveWholeFile(const std::string& path, size_t recordSize,
                         const std::vector<uint8_t>& bytes) {
  return SaveWholeFile(path, recordSize, [&](const std::vector<uint8_t>&, bool) { return bytes; });
}

int RetryWhileDenied(const std::function<int()>& operation, const std::string& path) {
  // Only a file can be held by a node: a directory or a device named for
  // writing is refused for good, and at once. (A name not there yet may be
  // claimed by a node about to make it, and is waited for.)
  auto refusedForGood = [&path] {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
  };
  double start = SecondsSinceMidnight();
  for (;;) {
    int code = operation();
    if (code != 5 || refusedForGood()) return code;
    platform::TheClock().SleepMs(kRetryPauseMs);
    if (!SecondsHavePassed(start, kRetrySeconds)) continue;
    // A node that keeps a file never costs the operator's work: the
    // operator says whether to wait another round.
    if (path.empty() || !heldFileChoice || !heldFileChoice(path)) return code;
    start = SecondsSinceMidnight();
  }
}

void SetHeldFileChoice(std::function<bool(const std::string& path)> choice) {
  heldFileChoice = std::move(choice);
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
  struct stat before {};
  const bool there = lstat(name.c_str(), &before) == 0;
  platform::SharedOpen created = platform::CreateShared(name);
  if (created.fd < 0) return created.error;
  fd_ = created.fd;
  recordSize_ = recordSize == 0 ? 1 : recordSize;
  replacing_ = true;
  failed_ = false;
  lastError_ = 0;
  madeHere_ = !there;
  writtenEnd_ = 0;
  struct stat info {};
  oldLength_ = fstat(fd_, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
  oldBytes_.clear();
  path_ = name;
  return 0;
}

void RecordFile::BeginWriting() {
  if (backup_ != BackupNeed::None)
    BackUpOpenedFile(path_, fd_, std::exchange(backup_, BackupNeed::None));
  // Held for records written in place too: a write past the size limit
  // (`ulimit -f`) then fails with EFBIG and is reported, where its SIGXFSZ
  // would end the program.
  if (holding_) return;
  platform::HoldEndingSignals();
  holding_ = true;
  if (replacing_ && replaceSeam != nullptr) replaceSeam();
}

bool RecordFile::KeepOldBytes(uint64_t end, int& errorOut) {
  const uint64_t want = std::min(end, oldLength_);
  const size_t have = oldBytes_.size();
  if (want <= have) return true;
  oldBytes_.resize(want);
  size_t done = have;
  while (done < want) {
    const ssize_t got = pread(fd_, oldBytes_.data() + done, want - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      oldBytes_.resize(have);
      errorOut = got < 0 ? errno : EIO;
      return false;
    }
    done += static_cast<size_t>(got);
  }
  return true;
}

void RecordFile::PutOldBytesBack() {
  failed_ = true;
  if (madeHere_) {
    // Nothing was there: what this open made goes again, while the name
    // still is that file.
    struct stat made {};
    struct stat named {};
    if (fstat(fd_, &made) == 0 && lstat(path_.c_str(), &named) == 0 &&
        made.st_dev == named.st_dev && made.st_ino == named.st_ino) {
      (void)unlink(path_.c_str());
    }
    (void)ftruncate(fd_, 0);
    return;
  }
  const size_t back = static_cast<size_t>(std::min<uint64_t>(writtenEnd_, oldBytes_.size()));
  for (size_t done = 0; done < back;) {
    const ssize_t put = pwrite(fd_, oldBytes_.data() + done, back - done, static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  struct stat info {};
  if (fstat(fd_, &info) == 0 && static_cast<uint64_t>(info.st_size) != oldLength_)
    (void)ftruncate(fd_, static_cast<off_t>(oldLength_));
}

void RecordFile::CloseUntouched() {
  replacing_ = false;
  backup_ = BackupNeed::None;
  (void)Close();
}

size_t RecordFile::WritePart(const uint8_t* data, size_t count, int& errorOut) {
  errorOut = 0;
  if (fd_ < 0) {
    errorOut = EBADF;
    return 0;
  }
  if (failed_) {
    errorOut = EIO;
    return 0;
  }
  if (count == 0) return 0;
  BeginWriting();
  if (replacing_) {
    const off_t from = lseek(fd_, 0, SEEK_CUR);
    if (from < 0 || !KeepOldBytes(static_cast<uint64_t>(from) + count, errorOut)) {
      if (from < 0) errorOut = errno;
      lastError_ = errorOut;
      PutOldBytesBack();
      return 0;
    }
  }
  const size_t written = WriteFully(fd_, data, count, errorOut);
  if (errorOut != 0) lastError_ = errorOut;
  const off_t at = lseek(fd_, 0, SEEK_CUR);
  if (at > 0) writtenEnd_ = std::max(writtenEnd_, static_cast<uint64_t>(at));
  if (replacing_ && written != count) PutOldBytesBack();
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
  BeginWriting();
  const off_t length = static_cast<off_t>(records) * static_cast<off_t>(recordSize_);
  if (ftruncate(fd_, length) != 0) return 101;
  if (writtenEnd_ > static_cast<uint64_t>(length)) writtenEnd_ = static_cast<uint64_t>(length);
  return 0;
}

int RecordFile::Close() {
  if (fd_ < 0) return 103;
  int result = 0;
  // A file written anew keeps only what was written, once all of it is
  // written and stored; otherwise it keeps what it held.
  if (replacing_ && failed_) result = 101;
  if (replacing_ && !failed_) {
    int error = SyncWritten(fd_);
    if (error == 0 && ftruncate(fd_, static_cast<off_t>(writtenEnd_)) != 0) error = errno;
    if (error != 0) {
      lastError_ = error;
      PutOldBytesBack();
      result = 101;
    }
  }
  if (platform::CloseShared(fd_) != 0) result = 101;
  fd_ = -1;
  replacing_ = false;
  failed_ = false;
  madeHere_ = false;
  writtenEnd_ = 0;
  oldLength_ = 0;
  oldBytes_.clear();
  oldBytes_.shrink_to_fit();
  backup_ = BackupNeed::None;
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
  if (fd_ >= 0) platform::CloseShared(fd_);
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
  if (fd_ >= 0) platform::CloseShared(fd_);
  fd_ = -1;
  position_ = 0;
  end_ = 0;
}

}  // namespace common
