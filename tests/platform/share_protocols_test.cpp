// The share layer against simulated nodes of each emulator family (a node's
// side written apart from the layer, tools/node_locks.*), in two processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "common/file_helpers.h"
#include "node_locks.h"
#include "platform/share.h"

namespace {

using nodelocks::Node;
using nodelocks::NodeFile;
using nodelocks::Protocol;
using platform::ShareAccess;
using platform::ShareDeny;
using platform::ShareMode;
using testing_support::HolderProcess;
using testing_support::ScratchDirectory;
using testing_support::WriteWholeFile;

bool Reads(ShareMode m) {
  return m.access != ShareAccess::Write;
}
bool Writes(ShareMode m) {
  return m.access != ShareAccess::Read;
}
bool DenyR(ShareMode m) {
  return m.deny == ShareDeny::All || m.deny == ShareDeny::Read;
}
bool DenyW(ShareMode m) {
  return m.deny == ShareDeny::All || m.deny == ShareDeny::Write;
}

// DOS with SHARE: whether `second` is let in beside `first`.
bool DosGrants(ShareMode first, ShareMode second) {
  const bool firstCompat = first.deny == ShareDeny::Compatibility;
  const bool secondCompat = second.deny == ShareDeny::Compatibility;
  if (firstCompat || secondCompat) return firstCompat && secondCompat;
  return !(Reads(second) && DenyR(first)) && !(Writes(second) && DenyW(first)) &&
         !(Reads(first) && DenyR(second)) && !(Writes(first) && DenyW(second));
}

// dosemu2 also lets some refused reads in.
bool Dosemu2Grants(ShareMode first, ShareMode second) {
  if (DosGrants(first, second)) return true;
  if (second.access != ShareAccess::Read) return false;
  if (second.deny == ShareDeny::Compatibility) return !DenyR(first) && !Writes(first);
  if (!DenyR(second)) return first.deny == ShareDeny::Compatibility && !Writes(first);
  return false;
}

// The one-byte scheme as its tables give it. The lock a node leaves:
short NodeByteLock(ShareMode m) {
  switch (m.deny) {
    case ShareDeny::All:
      return m.access == ShareAccess::Read ? F_RDLCK : F_WRLCK;
    case ShareDeny::Write:
      return m.access == ShareAccess::Write ? F_UNLCK : F_RDLCK;
    case ShareDeny::Read:
      return m.access == ShareAccess::Read ? F_UNLCK : F_WRLCK;
    default:
      return F_UNLCK;
  }
}
// ... and the one this program shows: read with deny-write, write when writing.
short OwnByteLock(ShareMode m) {
  if (Writes(m)) return F_WRLCK;
  return DenyW(m) ? F_RDLCK : F_UNLCK;
}
// Whether a node's open of m is refused beside a lock of type held.
bool NodeByteRefused(ShareMode m, short held) {
  if (held == F_UNLCK) return false;
  const bool w = held == F_WRLCK;
  if (m.access == ShareAccess::ReadWrite || m.deny == ShareDeny::All) return true;
  if (m.access == ShareAccess::Read) return w || m.deny == ShareDeny::Read;
  return m.deny == ShareDeny::Read || m.deny == ShareDeny::None ? !w : true;
}
// This program is refused where a node would be, and wherever its own lock
// cannot be set.
bool OwnByteRefused(ShareMode m, short held) {
  const short mine = OwnByteLock(m);
  return NodeByteRefused(m, held) || (held == F_WRLCK && mine != F_UNLCK) ||
         (held == F_RDLCK && mine == F_WRLCK);
}

struct Kind {
  const char* name;
  ShareMode mode;
};
// The ways this program opens a data file.
const Kind kOwnKinds[] = {
    {"ReadDenyWrite", {ShareAccess::Read, ShareDeny::Write}},
    {"WriteExclusive", {ShareAccess::Write, ShareDeny::All}},
    {"ReadWriteCompat", {ShareAccess::ReadWrite, ShareDeny::Compatibility}},
    {"ReadDenyNone", {ShareAccess::Read, ShareDeny::None}},
    {"WriteDenyNone", {ShareAccess::Write, ShareDeny::None}},
    {"TextRead", {ShareAccess::Read, ShareDeny::Compatibility}},
};

std::vector<ShareMode> AllNodeModes() {
  std::vector<ShareMode> modes;
  for (ShareAccess a : {ShareAccess::Read, ShareAccess::Write, ShareAccess::ReadWrite})
    for (ShareDeny d : {ShareDeny::Compatibility, ShareDeny::All, ShareDeny::Write, ShareDeny::Read,
                        ShareDeny::None})
      modes.push_back({a, d});
  return modes;
}

std::string Describe(ShareMode m) {
  static const char* const kAccess[] = {"r", "w", "rw"};
  static const char* const kDeny[] = {"compat", "deny-all", "deny-write", "deny-read", "deny-none"};
  return std::string(kAccess[static_cast<int>(m.access)]) + " " + kDeny[static_cast<int>(m.deny)];
}

class ShareProtocols : public testing::Test {
 protected:
  void Use(Protocol protocol) {
    platform::ShareSettings settings;
    settings.pre9 = protocol == Protocol::Pre9;
    settings.byte = protocol == Protocol::Byte;
    settings.dosemu2 = protocol == Protocol::Dosemu2;
    settings.dosemu2Roots = {root_};
    platform::SetShareSettings(settings);
    node_.protocol = protocol;
    node_.dosemu2Root = root_;
  }
  void TearDown() override { platform::SetShareSettings(platform::ShareSettings{}); }

  // Whether this program's open of mode is granted beside the node's
  // first (firstIsNode) or the node's beside this program's first.
  bool Expected(Protocol protocol, bool firstIsNode, ShareMode first, ShareMode second) {
    switch (protocol) {
      case Protocol::Pre9:
        return DosGrants(first, second);
      case Protocol::Dosemu2:
        return Dosemu2Grants(first, second);
      case Protocol::Byte:
        return firstIsNode ? !OwnByteRefused(second, NodeByteLock(first))
                           : !NodeByteRefused(second, OwnByteLock(first));
      case Protocol::None:
        return true;
    }
    return false;
  }

  void CheckBothOrders(Protocol protocol) {
    Use(protocol);
    const std::string path = dir_.File("GAME.DAT");
    WriteWholeFile(path, "settings");
    const std::vector<ShareMode> nodeModes = AllNodeModes();
    // A node holds the file; this program tries each of its kinds.
    for (ShareMode nodeMode : nodeModes) {
      HolderProcess node([&] {
        static NodeFile held;
        return nodelocks::NodeOpen(node_, path, nodeMode, held);
      });
      ASSERT_EQ(node.openResult(), 0) << Describe(nodeMode);
      for (const Kind& kind : kOwnKinds) {
        platform::SharedOpen opened = platform::OpenShared(path, kind.mode);
        EXPECT_EQ(opened.fd >= 0, Expected(protocol, true, nodeMode, kind.mode))
            << nodelocks::ProtocolName(protocol) << ": node holds " << Describe(nodeMode)
            << ", this program opens " << kind.name;
        if (opened.fd >= 0) platform::CloseShared(opened.fd);
      }
    }
    // This program holds the file; a node tries each mode.
    for (const Kind& kind : kOwnKinds) {
      HolderProcess own([&] {
        platform::SharedOpen opened = platform::OpenShared(path, kind.mode);
        return opened.fd >= 0 ? 0 : opened.error;
      });
      ASSERT_EQ(own.openResult(), 0) << kind.name;
      for (ShareMode nodeMode : nodeModes) {
        NodeFile file;
        const int result = nodelocks::NodeOpen(node_, path, nodeMode, file);
        EXPECT_EQ(result == 0, Expected(protocol, false, kind.mode, nodeMode))
            << nodelocks::ProtocolName(protocol) << ": this program holds " << kind.name
            << ", node opens " << Describe(nodeMode);
        nodelocks::NodeClose(file);
      }
    }
  }

  ScratchDirectory dir_;
  std::string root_ = dir_.File("dosemu2_root");
  Node node_;
};

TEST_F(ShareProtocols, ByteAgainstByteNodes) {
  CheckBothOrders(Protocol::Byte);
}

TEST_F(ShareProtocols, Pre9AgainstPre9Nodes) {
  CheckBothOrders(Protocol::Pre9);
}

TEST_F(ShareProtocols, Dosemu2AgainstDosemu2Nodes) {
  mkdir(root_.c_str(), 0755);
  CheckBothOrders(Protocol::Dosemu2);
  // Everything this program held is let go (the nodes' leftovers are stale).
  NodeFile file;
  EXPECT_EQ(nodelocks::NodeOpen(node_, dir_.File("GAME.DAT"),
                                {ShareAccess::ReadWrite, ShareDeny::All}, file),
            0);
  nodelocks::NodeClose(file);
}

TEST_F(ShareProtocols, DeletesBesideHolders) {
  for (Protocol protocol : {Protocol::Byte, Protocol::Pre9, Protocol::Dosemu2}) {
    Use(protocol);
    mkdir(root_.c_str(), 0755);
    const std::string path = dir_.File("NODE1.DAT");
    WriteWholeFile(path, "node");
    const char* name = nodelocks::ProtocolName(protocol);
    {
      // A node reading the file keeps this program's delete off it.
      HolderProcess node([&] {
        static NodeFile held;
        return nodelocks::NodeOpen(node_, path, {ShareAccess::Read, ShareDeny::Write}, held);
      });
      ASSERT_EQ(node.openResult(), 0) << name;
      EXPECT_EQ(platform::DeleteShared(path), 5) << name;
    }
    {
      // This program's open keeps a node's delete off it where the
      // emulator checks (the one-byte emulators delete what they like).
      HolderProcess own([&] {
        platform::SharedOpen opened =
            platform::OpenShared(path, {ShareAccess::Read, ShareDeny::None});
        return opened.fd >= 0 ? 0 : opened.error;
      });
      ASSERT_EQ(own.openResult(), 0) << name;
      if (protocol != Protocol::Byte) {
        EXPECT_EQ(nodelocks::NodeDelete(node_, path), 5) << name;
      }
    }
    EXPECT_EQ(platform::DeleteShared(path), 0) << name;
    EXPECT_NE(access(path.c_str(), F_OK), 0) << name;
  }
}

TEST_F(ShareProtocols, ARefusalAnywhereUndoesTheClaimsMade) {
  // byte and dosemu2 together; a pre9-free byte holder refuses, so the
  // dosemu2 claims made before must be gone again.
  platform::ShareSettings settings;
  settings.pre9 = false;
  settings.byte = true;
  settings.dosemu2 = true;
  settings.dosemu2Roots = {root_};
  mkdir(root_.c_str(), 0755);
  const std::string path = dir_.File("WORLD.DAT");
  WriteWholeFile(path, "world");
  node_ = Node{Protocol::Byte, root_};
  HolderProcess node([&] {
    static NodeFile held;
    return nodelocks::NodeOpen(node_, path, {ShareAccess::Write, ShareDeny::All}, held);
  });
  ASSERT_EQ(node.openResult(), 0);
  platform::SetShareSettings(settings);
  EXPECT_EQ(platform::OpenShared(path, {ShareAccess::Read, ShareDeny::Write}).error, 5);
  struct stat info {};
  EXPECT_NE(stat((root_ + "/dosemu2_sh").c_str(), &info), 0);
  // A dosemu2 node is let in at once.
  NodeFile file;
  EXPECT_EQ(nodelocks::NodeOpen(Node{Protocol::Dosemu2, root_}, path,
                                {ShareAccess::Read, ShareDeny::Write}, file),
            0);
  nodelocks::NodeClose(file);
}

// Waits until done() or ten seconds have passed.
template <typename Done>
bool WaitFor(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST_F(ShareProtocols, LeaseBesideAPlainOpen) {
  platform::ShareSettings settings;
  settings.pre9 = false;
  settings.lease = true;
  platform::SetShareSettings(settings);
  const std::string path = dir_.File("TRADER.DAT");
  WriteWholeFile(path, "players");
  {
    // A node of an emulator that shows no locks, reading.
    node_ = Node{Protocol::None, ""};
    HolderProcess node([&] {
      static NodeFile held;
      return nodelocks::NodeOpen(node_, path, {ShareAccess::Read, ShareDeny::None}, held);
    });
    ASSERT_EQ(node.openResult(), 0);
    EXPECT_EQ(platform::OpenShared(path, {ShareAccess::Write, ShareDeny::All}).error, 5);
    EXPECT_EQ(platform::CreateShared(path).error, 5);
    EXPECT_EQ(platform::DeleteShared(path), 5);
    platform::SharedOpen reading =
        platform::OpenShared(path, {ShareAccess::Read, ShareDeny::Write});
    EXPECT_GE(reading.fd, 0);  // reading needs no lease
    platform::CloseShared(reading.fd);
  }
  // With the file to itself, this program writes; a node opening it
  // meanwhile waits for the close, and the kernel's signal does not end
  // this program.
  platform::SharedOpen writing = platform::OpenShared(path, {ShareAccess::Write, ShareDeny::All});
  ASSERT_GE(writing.fd, 0);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  if (child == 0) {
    // Another process: none of this one's open files.
    close_range(3, static_cast<unsigned>(report[1]) - 1, 0);
    close_range(static_cast<unsigned>(report[1]) + 1, ~0U, 0);
    const int fd = open(path.c_str(), O_RDONLY);
    const char done = fd >= 0 ? 'y' : 'n';
    (void)!write(report[1], &done, 1);
    _exit(0);
  }
  close(report[1]);
  // The lease is being broken once the node's open waits.
  EXPECT_TRUE(WaitFor([&] { return fcntl(writing.fd, F_GETLEASE) != F_WRLCK; }));
  pollfd waiting{report[0], POLLIN, 0};
  EXPECT_EQ(poll(&waiting, 1, 0), 0) << "the node's open went through the lease";
  ASSERT_EQ(pwrite(writing.fd, "PLAYERS", 7, 0), 7);
  platform::CloseShared(writing.fd);
  pollfd done{report[0], POLLIN, 0};
  ASSERT_EQ(poll(&done, 1, 10000), 1);
  char answer = 0;
  EXPECT_EQ(read(report[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
}

TEST_F(ShareProtocols, Dosemu2RootOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make another user's root";
  constexpr uid_t kBbs = 54321;
  chmod(dir_.path().c_str(), 0777);
  mkdir(root_.c_str(), 0755);
  ASSERT_EQ(chown(root_.c_str(), kBbs, kBbs), 0);
  const std::string game = dir_.File("GAME.DAT");
  const std::string map = dir_.File("MAP.DAT");
  WriteWholeFile(game, "settings");
  WriteWholeFile(map, "screens");
  chmod(game.c_str(), 0666);
  chmod(map.c_str(), 0666);
  Use(Protocol::Dosemu2);

  // Another user cannot take part: the reason and the remedy.
  {
    HolderProcess other([&] {
      if (setgid(kBbs + 1) != 0 || setuid(kBbs + 1) != 0) return 99;
      const std::string problem = platform::Dosemu2RootProblem(root_);
      return problem.find(root_) != std::string::npos &&
                     problem.find("run k2cfg as") != std::string::npos
                 ? 0
                 : 98;
    });
    EXPECT_EQ(other.openResult(), 0);
  }
  EXPECT_EQ(platform::Dosemu2RootProblem(root_), "");

  // Run as root, this program makes its entries as the root's user.
  platform::SharedOpen opened = platform::OpenShared(game, {ShareAccess::Write, ShareDeny::All});
  ASSERT_GE(opened.fd, 0);
  struct stat info {};
  ASSERT_EQ(stat((root_ + "/dosemu2_sh").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kBbs);
  const std::string bare = root_ + "/dosemu2_sh/" + platform::Dosemu2Key(game);
  ASSERT_EQ(stat(bare.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kBbs);

  // The nodes, run as that user, see the claim and go on working beside it.
  auto nodeOpens = [&](const std::string& path, ShareMode mode) {
    HolderProcess node([&] {
      if (setgid(kBbs) != 0 || setuid(kBbs) != 0) return 99;
      static NodeFile held;
      return nodelocks::NodeOpen(node_, path, mode, held);
    });
    return node.openResult();
  };
  EXPECT_EQ(nodeOpens(game, {ShareAccess::Read, ShareDeny::None}), 0x20);
  EXPECT_EQ(nodeOpens(map, {ShareAccess::Read, ShareDeny::None}), 0);
  platform::CloseShared(opened.fd);
  EXPECT_EQ(nodeOpens(game, {ShareAccess::Read, ShareDeny::None}), 0);
}

}  // namespace
