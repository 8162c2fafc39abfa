/*
 * Checks the shared-open layer: how open-mode bytes and errno values turn into modes and result
 * codes, and how opens, creates and deletes are let in or refused while a file is held. Each
 * holding open is made by a HolderProcess, so the file is held by a second process while the test
 * process tries its own open against it. HoldWith gives that holder 0 or the open's error, and
 * openResult() is checked before any try counts. A refused open, create or delete gives 5, the
 * same code ErrnoGivesDosCodes expects for EACCES.
 */
#include "platform/share.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "common/file_helpers.h"

namespace {

using platform::ShareAccess;
using platform::ShareDeny;
using platform::ShareMode;
using testing_support::HolderProcess;
using testing_support::ReadWholeFile;
using testing_support::ScratchDirectory;
using testing_support::WriteWholeFile;

// The five ways the configurator and the game's nodes open their files.
struct NamedMode {
  // Used only in failure messages, to say which mode was held and which was tried.
  const char* name;
  ShareMode mode;
};
// The order here is the order of kAllowed's rows and columns, so entry i must stay in step with
// row i and column i there.
const NamedMode kModes[5] = {
    {"ReadDenyWrite", {ShareAccess::Read, ShareDeny::Write}},
    {"WriteExclusive", {ShareAccess::Write, ShareDeny::All}},
    {"ReadWriteCompat", {ShareAccess::ReadWrite, ShareDeny::Compatibility}},
    {"ReadDenyNone", {ShareAccess::Read, ShareDeny::None}},
    {"WriteDenyNone", {ShareAccess::Write, ShareDeny::None}},
};

// Whether a second open (column) is let in while another process holds the
// file with the first (row), as DOS sharing decides it.
const bool kAllowed[5][5] = {
    //  RDW    WX     RWC    RDN    WDN
    {true, false, false, true, false},    // held ReadDenyWrite
    {false, false, false, false, false},  // held WriteExclusive
    {false, false, true, false, false},   // held ReadWriteCompat
    {true, false, false, true, true},     // held ReadDenyNone
    {false, false, false, true, true},    // held WriteDenyNone
};

// The SharedOpen is not closed here, so a successful open stays held after return; only the result
// code goes back to the caller.
int HoldWith(const std::string& path, ShareMode mode) {
  platform::SharedOpen opened = platform::OpenShared(path, mode);
  return opened.fd >= 0 ? 0 : opened.error;
}

// Only the bytes listed here are checked: seven decode to a mode, and 0x03, 0x50 and 0x0A are
// refused.
TEST(Share, OpenModeBytesDecode) {
  struct Case {
    uint8_t byte;
    bool valid;
    ShareAccess access;
    ShareDeny deny;
  };
  const Case cases[] = {
      {0x20, true, ShareAccess::Read, ShareDeny::Write},
      {0x11, true, ShareAccess::Write, ShareDeny::All},
      {0x02, true, ShareAccess::ReadWrite, ShareDeny::Compatibility},
      {0x40, true, ShareAccess::Read, ShareDeny::None},
      {0x41, true, ShareAccess::Write, ShareDeny::None},
      {0x00, true, ShareAccess::Read, ShareDeny::Compatibility},
      {0x01, true, ShareAccess::Write, ShareDeny::Compatibility},
      {0x03, false, {}, {}},
      {0x50, false, {}, {}},
      {0x0A, false, {}, {}},
  };
  for (const Case& c : cases) {
    ShareMode mode;
    // ASSERT stops at the first byte whose validity is wrong, since its mode fields would mean
    // nothing.
    ASSERT_EQ(platform::DecodeOpenMode(c.byte, mode), c.valid) << int(c.byte);
    // On a refused byte the mode is left unchecked, as DecodeOpenMode promises nothing about it.
    if (!c.valid) continue;
    EXPECT_EQ(mode.access, c.access) << int(c.byte);
    EXPECT_EQ(mode.deny, c.deny) << int(c.byte);
  }
}

TEST(Share, ErrnoGivesDosCodes) {
  const std::pair<int, int> cases[] = {{ENOENT, 2}, {ENOTDIR, 3},  {EMFILE, 4},
                                       {ENFILE, 4}, {EACCES, 5},   {EPERM, 5},
                                       {EROFS, 5},  {ENOSPC, 101}, {EIO, 101}};
  // Several errno values share a code: EMFILE and ENFILE both give 4, EACCES, EPERM and EROFS all
  // give 5, and ENOSPC and EIO both give 101.
  for (auto [err, code] : cases) EXPECT_EQ(platform::DosErrorFromErrno(err), code) << err;
}

TEST(Share, KindsAgainstKindsBetweenProcesses) {
  ScratchDirectory dir;
  const std::string path = dir.File("TRADER.DAT");
  WriteWholeFile(path, "data");
  for (int held = 0; held < 5; ++held) {
    // A fresh holder for each row, so every try in the row meets a file held in exactly one mode.
    HolderProcess holder([&] { return HoldWith(path, kModes[held].mode); });
    ASSERT_EQ(holder.openResult(), 0) << kModes[held].name;
    for (int tried = 0; tried < 5; ++tried) {
      platform::SharedOpen opened = platform::OpenShared(path, kModes[tried].mode);
      // For example, held ReadDenyNone (row 3) and tried WriteDenyNone (column 4) must open, while
      // held WriteDenyNone and tried ReadDenyWrite must fail, since the new open would deny the
      // writing the holder already does.
      EXPECT_EQ(opened.fd >= 0, kAllowed[held][tried])
          << "held " << kModes[held].name << ", tried " << kModes[tried].name;
      if (opened.fd >= 0) {
        // Closed at once, so only the holder's open is in force for the next column.
        platform::CloseShared(opened.fd);
      } else {
        // Every sharing refusal must report 5, never another code.
        EXPECT_EQ(opened.error, 5);
      }
    }
  }
}

TEST(Share, KilledHolderLeavesNoLock) {
  ScratchDirectory dir;
  const std::string path = dir.File("MAP.DAT");
  WriteWholeFile(path, "x");
  const ShareMode exclusive{ShareAccess::Write, ShareDeny::All};
  HolderProcess holder([&] { return HoldWith(path, exclusive); });
  ASSERT_EQ(holder.openResult(), 0);
  EXPECT_EQ(platform::OpenShared(path, exclusive).error, 5);
  // Once the holder is killed, the same exclusive open must succeed, so the lock does not outlive
  // the process that took it.
  holder.Kill();
  platform::SharedOpen opened = platform::OpenShared(path, exclusive);
  ASSERT_GE(opened.fd, 0);
  platform::CloseShared(opened.fd);
}

TEST(Share, CreateNeverEmptiesAHeldFile) {
  ScratchDirectory dir;
  const std::string path = dir.File("GAME.DAT");
  WriteWholeFile(path, "the sysop's settings");
  int heldFd = -1;  // in the holder process
  HolderProcess holder(
      [&] {
        platform::SharedOpen opened =
            platform::OpenShared(path, {ShareAccess::Read, ShareDeny::None});
        heldFd = opened.fd;
        return opened.error;
      },
      [&] { close(heldFd); });
  ASSERT_EQ(holder.openResult(), 0);
  // A reader with DenyNone still blocks a create, and the refused create must leave every byte of
  // the file in place.
  platform::SharedOpen created = platform::CreateShared(path);
  EXPECT_EQ(created.fd, -1);
  EXPECT_EQ(created.error, 5);
  EXPECT_EQ(ReadWholeFile(path), "the sysop's settings");

  // Let go, the file opens to be written anew; its old contents stay until
  // the writer has written the new ones and cut the length.
  ASSERT_TRUE(holder.Release());
  created = platform::CreateShared(path);
  ASSERT_GE(created.fd, 0);
  platform::CloseShared(created.fd);
  // A create that is opened and closed without writing leaves the old contents, so CreateShared
  // does not empty the file on opening it.
  EXPECT_EQ(ReadWholeFile(path), "the sysop's settings");
}

TEST(Share, OpensInOneProcessShareByTheSameRules) {
  ScratchDirectory dir;
  const std::string path = dir.File("ITEMS.DAT");
  WriteWholeFile(path, "x");
  // Within one process: held ReadDenyWrite, a WriteDenyNone open is refused and a ReadDenyNone
  // open is allowed, matching kAllowed[0][4] and kAllowed[0][3].
  platform::SharedOpen first = platform::OpenShared(path, {ShareAccess::Read, ShareDeny::Write});
  ASSERT_GE(first.fd, 0);
  EXPECT_EQ(platform::OpenShared(path, {ShareAccess::Write, ShareDeny::None}).error, 5);
  platform::SharedOpen second = platform::OpenShared(path, {ShareAccess::Read, ShareDeny::None});
  EXPECT_GE(second.fd, 0);
  platform::CloseShared(second.fd);
  platform::CloseShared(first.fd);
}

TEST(Share, MissingFilesAndDirectories) {
  ScratchDirectory dir;
  WriteWholeFile(dir.File("plain"), "x");
  const ShareMode read{ShareAccess::Read, ShareDeny::Compatibility};
  EXPECT_EQ(platform::OpenShared(dir.File("NONE.DAT"), read).error, 2);
  // A path through a plain file and a path through a missing directory both give 3, while a
  // missing file in an existing directory gives 2.
  EXPECT_EQ(platform::OpenShared(dir.File("plain/NONE.DAT"), read).error, 3);
  EXPECT_EQ(platform::OpenShared(dir.File("gone/NONE.DAT"), read).error, 3);
  EXPECT_EQ(platform::CreateShared(dir.File("gone/NONE.DAT")).error, 3);
  // A directory opened as a file is refused with 5, not treated as missing.
  EXPECT_EQ(platform::OpenShared(dir.path(), read).error, 5);
}

TEST(Share, DeleteRefusesAHeldFile) {
  ScratchDirectory dir;
  const std::string path = dir.File("BAR.TXT");
  WriteWholeFile(path, "x");
  {
    HolderProcess holder([&] {
      return HoldWith(path, {ShareAccess::ReadWrite, ShareDeny::Compatibility});
    });
    ASSERT_EQ(holder.openResult(), 0);
    // The delete is refused while the holder's scope lasts, and the file keeps its contents.
    EXPECT_EQ(platform::DeleteShared(path), 5);
    EXPECT_EQ(ReadWholeFile(path), "x");
  }
  EXPECT_EQ(platform::DeleteShared(path), 0);
  EXPECT_EQ(ReadWholeFile(path), "<missing>");
  // A second delete of the now-missing file gives 2.
  EXPECT_EQ(platform::DeleteShared(path), 2);
}

// A file with no write bit is read-only, as the DOS attribute was: it stays,
// whoever runs the program (the tests run as root, whom unlink lets through).
TEST(Share, DeleteRefusesAReadOnlyFile) {
  ScratchDirectory dir;
  const std::string path = dir.File("CASTLE1.DAT");
  const struct {
    mode_t mode;
    int result;
  } cases[] = {{0444, 5}, {0400, 5}, {0000, 5}, {0644, 0}, {0200, 0}, {0004 | 0020, 0}};
  for (const auto& c : cases) {
    WriteWholeFile(path, "x");
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    EXPECT_EQ(platform::DeleteShared(path), c.result) << std::oct << c.mode;
    EXPECT_EQ(ReadWholeFile(path), c.result == 0 ? "<missing>" : "x") << std::oct << c.mode;
    // The write bit goes back and the file is removed, so each case starts from a new plain file.
    chmod(path.c_str(), 0644);
    unlink(path.c_str());
  }
}

}  // namespace

// Only plain files are opened, and none blocks: a FIFO typed as a file name
// would otherwise wait for a writer for ever. A read-only file (no write
// bit) is read, never written, also by root.
TEST(Share, OnlyPlainFilesAndReadOnlyStaysReadOnly) {
  ScratchDirectory dir;
  const std::string fifo = dir.File("FIFO.DAT");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  const std::string readOnly = dir.File("ITEMS.TXT");
  WriteWholeFile(readOnly, "kept");
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  const ShareMode read{ShareAccess::Read, ShareDeny::None};
  const ShareMode write{ShareAccess::ReadWrite, ShareDeny::Compatibility};
  const struct {
    std::string path;
    ShareMode mode;
    bool create;
    int result;
  } cases[] = {
      {fifo, read, false, 5},        {fifo, write, false, 5},      {fifo, write, true, 5},
      {dir.path(), read, false, 5},  {dir.path(), write, true, 5}, {"/dev/null", write, false, 5},
      {"/dev/null", write, true, 5}, {readOnly, read, false, 0},   {readOnly, write, false, 5},
      {readOnly, write, true, 5},
  };
  // Create and open are both checked on the FIFO, the directory and /dev/null, and each gives 5;
  // only the read-only file opened for reading gives 0.
  for (const auto& c : cases) {
    platform::SharedOpen opened =
        c.create ? platform::CreateShared(c.path) : platform::OpenShared(c.path, c.mode);
    EXPECT_EQ(opened.error, c.result) << c.path << (c.create ? " create" : " open");
    if (opened.fd >= 0) platform::CloseShared(opened.fd);
  }
  // Neither the refused write open nor the refused create may change the read-only file.
  EXPECT_EQ(ReadWholeFile(readOnly), "kept");
  // Puts the owner's write bit back on the file.
  chmod(readOnly.c_str(), 0644);
}
