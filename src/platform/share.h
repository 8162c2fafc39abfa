#pragma once
// DOS file sharing between this program and the game's nodes.
//
// Every open says what it does with the file (read, write or both) and what
// it lets other opens do meanwhile (the DOS sharing code). Linux has no such
// thing, so each open holds read locks (open-file-description locks, which
// belong to the open and vanish with it, even when its process is killed) on
// six bytes far past any data, at B = 0x100000000:
//
//   B+0 compatibility mode   B+1 a sharing mode   B+2 denies reading
//   B+3 denies writing       B+4 reads            B+5 writes
//
// An open first takes read locks on the bytes that describe it, then asks
// whether any other open holds a byte that rules it out; if one does, the
// descriptor is closed and the open is refused with DOS error 5:
//
//   compatibility mode : refused by any sharing-mode open (B+1)
//   sharing mode       : refused by compatibility opens (B+0); when it reads,
//                        by opens that deny reading (B+2); when it writes, by
//                        opens that deny writing (B+3); when it denies reading,
//                        by opens that read (B+4); when it denies writing, by
//                        opens that write (B+5)
//
// Data bytes are never locked. Opens that write use O_RDWR because a read
// lock needs read access. All descriptors are close-on-exec.
#include <cstdint>
#include <string>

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

}  // namespace platform
