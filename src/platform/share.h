#pragma once
// DOS file sharing between this program and the game's nodes.
//
// Every open says what it does with the file (read, write or both) and what
// it lets other opens do meanwhile (the DOS sharing code). Linux has no such
// thing: only the nodes' DOS emulator turns their sharing codes into host
// locks, and each emulator family does it its own way. This layer speaks a
// chosen set of those ways at once (the protocols):
//
//   byte     one lock byte at 0x100000000 of the data file (dosemu 1.x,
//            dosemu2 up to 2.0pre8, DOSBox-X)
//   dosemu2  lock directories under a lock root in /tmp (dosemu2 since 2023)
//   pre9     six lock bytes at 0x100000000 and a lock on the parent folder
//            (dosemu2 2.0pre9)
//   lease    a write lease before writing or deleting: refused while any
//            other process has the file open, whatever it runs
//
// An open checks every active protocol and is refused with DOS error 5 if
// any refuses; it claims in every one, and a refusal undoes the claims made.
// The claims last until CloseShared. Data bytes are never locked and a data
// file is never flock()ed (a dosemu2 node would freeze on it). Opens that
// write use O_RDWR because a read lock needs read access. All descriptors
// are close-on-exec.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ShareAccess : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };
enum class ShareDeny : uint8_t { Compatibility = 0, All = 1, Write = 2, Read = 3, None = 4 };

struct ShareMode {
  ShareAccess access = ShareAccess::Read;
  ShareDeny deny = ShareDeny::Compatibility;
};

// A DOS open-mode byte: access code in bits 0-2, sharing code in bits 4-6
// (0, as written before DOS 3, is compatibility mode). False for codes DOS
// rejects (error 12).
bool DecodeOpenMode(uint8_t openMode, ShareMode& mode);

// The DOS error code of a failed open, create or delete.
int DosErrorFromErrno(int err);
// The same for an open of path: a missing name is 2 ("File not found") when
// its directory is there, 3 ("Path not found") when the directory is not.
int DosErrorOfOpen(const std::string& path, int err);

struct SharedOpen {
  int fd = -1;    // open descriptor, or -1
  int error = 0;  // DOS error code when fd is -1
};

// Opens never block, and take only plain files: a FIFO, a device or a
// directory is refused with 5, and so is a read-only file (no write bit)
// opened to write, whoever runs the program.

// Opens an existing file (no creation).
SharedOpen OpenShared(const std::string& path, ShareMode mode);

// Opens path to be written anew, creating it when it is not there, for
// reading and writing in compatibility mode. Nothing is emptied here: the
// caller writes the new contents over the old from byte 0 and cuts the
// length afterwards, so a file that another open holds is refused (5) with
// its contents whole.
SharedOpen CreateShared(const std::string& path);

// Creates a file that is not there yet (never one that is, nor through a
// symbolic link); a name that exists gives 5.
SharedOpen CreateNewShared(const std::string& path);

// Erases path unless another open holds it or it is read-only (no write
// bit in its mode): 5, as DOS refuses to delete a file in use or one with
// the read-only attribute. Returns the DOS error code, 0 when erased.
int DeleteShared(const std::string& path);

// Closes a descriptor of OpenShared, CreateShared or CreateNewShared and lets
// go of every claim its open made (any other descriptor is just closed).
// Returns close()'s result.
int CloseShared(int fd);

// ---- Choosing the protocols ----------------------------------------------

struct ShareSettings {
  bool byte = false;
  bool dosemu2 = false;
  bool pre9 = true;  // until the command line chooses: what two copies of this program both see
  bool lease = false;
  // The dosemu2 lock roots named by the operator; when none is named, the
  // roots /tmp/dosemu2_<uid>[_<suid>] that exist and that this program can
  // take part in (its own user's; every one when it runs as root).
  std::vector<std::string> dosemu2Roots;
};

// The program's choice when the operator names none.
constexpr std::string_view kDefaultShareProtocols = "byte,dosemu2,lease";

// Reads a comma-separated list of protocol words into settings (replacing
// its choice of protocols). Returns what is wrong with list, empty when fine.
std::string ParseShareProtocols(std::string_view list, ShareSettings& settings);
// What keeps this program from taking part in the dosemu2 lock root at
// path (and what to do about it); empty when it can.
std::string Dosemu2RootProblem(const std::string& path);

void SetShareSettings(const ShareSettings& settings);
const ShareSettings& CurrentShareSettings();

// The dosemu2 roots in use now, named or found.
std::vector<std::string> ActiveDosemu2Roots();
// For the default roots: the lock roots of other users that exist but that
// this program cannot take part in, one line each naming the user and the
// remedy.
std::vector<std::string> UnseenDosemu2Roots();

// Something the operator should be told once (a protocol that cannot work
// here); nothing when there is nothing new.
std::optional<std::string> TakeShareNotice();

// The dosemu2 key of a data file: its absolute path, every '/' a '\'.
std::string Dosemu2Key(const std::string& path);

// ---- Who holds a file ------------------------------------------------------

struct FileHolder {
  std::string protocol;  // "byte", "dosemu2", "pre9", "open" (seen only as an open descriptor)
  std::string mode;      // access and share mode where known ("r deny-write"), else empty
  pid_t pid = 0;         // 0 when not known
  std::string command;   // the holder's command name, when known
};

// The other processes that hold path open or locked, as far as they can be
// seen (this process is left out).
std::vector<FileHolder> FindHolders(const std::string& path);
// "dosemu2.bin, pid 4711" for the first holder that has a pid; empty when
// none is known.
std::string DescribeHolder(const std::string& path);

}  // namespace platform
