// The real program beside nodes of each DOS emulator family: its saves wait
// for a node that holds a file, whatever the node's emulator shows of it,
// and --who names the holders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "e2e/game_files.h"
#include "e2e/pty_session.h"
#include "items/item_file.h"
#include "node_locks.h"

namespace {

using e2e::PtySession;
using e2e::TempDir;
using nodelocks::Protocol;
using platform::ShareAccess;
using platform::ShareDeny;

// A node in its own process holding one file until told to let go.
class NodeHolding {
 public:
  // beforeClose runs in the node once it is told to let go, on its open
  // file, before it closes it (a node that writes what it read).
  NodeHolding(const nodelocks::Node& node, const std::string& path, platform::ShareMode mode,
              const std::function<void(int fd)>& beforeClose = nullptr) {
    int answer[2], release[2];
    // Not handed to programs started later (a k2cfg that kept the release
    // pipe open would keep the node from ever letting go).
    if (pipe2(answer, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(answer[0]);
      close(release[1]);
      nodelocks::NodeFile file;
      const char result = static_cast<char>(nodelocks::NodeOpen(node, path, mode, file));
      (void)!write(answer[1], &result, 1);
      char any;
      (void)!read(release[0], &any, 1);  // until released, or the test ends
      if (beforeClose && result == 0) beforeClose(file.fd);
      nodelocks::NodeClose(file);
      _exit(0);
    }
    close(answer[1]);
    close(release[0]);
    release_ = release[1];
    pollfd ready{answer[0], POLLIN, 0};
    char result = -1;
    if (poll(&ready, 1, 10000) == 1 && read(answer[0], &result, 1) == 1) result_ = result;
    close(answer[0]);
  }
  ~NodeHolding() {
    Release();
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  int result() const { return result_; }
  pid_t pid() const { return pid_; }
  void Release() {
    if (release_ >= 0) close(release_);
    release_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  int result_ = -1;
};

class Locks : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir(root.c_str(), 0755);
    e2e::WriteWholeFile(dir.File("GAME.DAT"), e2e::NewGameFile());
    e2e::WriteWholeFile(dir.File("ITEMS.DAT"), std::string(20196, '\0'));
  }
  e2e::SessionOptions Options(const std::string& locks) {
    e2e::SessionOptions options = PtySession::InDirectory(dir.path());
    options.environment = {{"K2CFG_LOCKS", locks}, {"K2CFG_DOSEMU2_ROOT", root}};
    return options;
  }

  TempDir dir;
  std::string root = dir.File("dosemu2_root");
};

TEST_F(Locks, QuitAndSaveWaitsForADenyWriteReaderOfEveryEmulator) {
  struct Case {
    Protocol node;
    const char* locks;  // what this program speaks beside it
  } cases[] = {
      {Protocol::Byte, "byte,dosemu2,lease"},
      {Protocol::Dosemu2, "byte,dosemu2,lease"},
      {Protocol::Pre9, "pre9,dosemu2,lease"},
      {Protocol::None, "byte,dosemu2,lease"},  // only the lease sees it
      {Protocol::Byte, "byte"},
      {Protocol::Dosemu2, "dosemu2"},
      {Protocol::Pre9, "pre9"},
  };
  for (const Case& c : cases) {
    const std::string shown = std::string(nodelocks::ProtocolName(c.node)) + " / " + c.locks;
    PtySession k2(Options(c.locks));
    ASSERT_TRUE(k2.PassToMainMenu()) << shown << k2.Dump();
    NodeHolding node({c.node, root}, dir.File("GAME.DAT"), {ShareAccess::Read, ShareDeny::Write});
    ASSERT_EQ(node.result(), 0) << shown;
    k2.Send("Q");
    // A save that did not wait would have ended the program long before.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < until) {
      ASSERT_TRUE(k2.Running()) << shown << ": saved beside the node\n" << k2.Dump();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    node.Release();
    EXPECT_EQ(k2.WaitExit(), 0) << shown << k2.Dump();
  }
}

// A node that never lets go: after the retry rule the operator is told who
// holds the file and gives up; nothing is written, the session goes on.
TEST_F(Locks, AFileHeldPastTheRetryRuleAsksRetryOrGiveUp) {
  PtySession k2(Options("byte,dosemu2,lease"));
  ASSERT_TRUE(k2.PassToMainMenu()) << k2.Dump();
  NodeHolding node({Protocol::Dosemu2, root}, dir.File("GAME.DAT"),
                   {ShareAccess::Read, ShareDeny::Write});
  ASSERT_EQ(node.result(), 0);
  k2.Send("Q");
  const std::string told = "GAME.DAT is in use by k2e2e, pid " + std::to_string(node.pid()) + ".";
  ASSERT_TRUE(k2.WaitForText(told, 20000)) << k2.Dump();
  EXPECT_TRUE(k2.WaitForText("(R)etry  (G)ive up")) << k2.Dump();
  k2.Send("G");
  ASSERT_TRUE(k2.WaitForText("GAME.DAT was not saved")) << k2.Dump();
  k2.Send(" ");
  ASSERT_TRUE(k2.WaitUntil(PtySession::MainMenuShown)) << k2.Dump();
  EXPECT_EQ(e2e::ReadWholeFile(dir.File("GAME.DAT")), e2e::NewGameFile());
  node.Release();
  k2.Send("Q");
  EXPECT_EQ(k2.WaitExit(), 0) << k2.Dump();
}

// A load from the command line beside a node of each emulator that holds
// ITEMS.DAT, reading it and then writing its own bytes: the load waits for
// the node, and the file ends with both the document's change and the
// node's bytes.
TEST_F(Locks, ALoadWaitsForANodeOfEveryEmulatorAndKeepsWhatTheNodeWrote) {
  auto goldOf = [](const std::string& table, int k) {
    const size_t at = static_cast<size_t>(k - 1) * items::kItemDefSize + items::ItemDef::kGoldValue;
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(table.at(at + i));
    return static_cast<int32_t>(value);
  };
  e2e::WriteWholeFile(dir.File("change.toml"), "[items.5]\ngoldValue = 120\n");
  struct Case {
    Protocol node;
    const char* locks;
  } cases[] = {
      {Protocol::Byte, "byte,dosemu2,lease"},
      {Protocol::Dosemu2, "byte,dosemu2,lease"},
      {Protocol::None, "byte,dosemu2,lease"},
      {Protocol::Pre9, "pre9,dosemu2,lease"},
  };
  for (const Case& c : cases) {
    const std::string shown = std::string(nodelocks::ProtocolName(c.node)) + " / " + c.locks;
    e2e::WriteWholeFile(dir.File("ITEMS.DAT"), std::string(20196, '\0'));
    NodeHolding node({c.node, root}, dir.File("ITEMS.DAT"),
                     {ShareAccess::ReadWrite, ShareDeny::Write}, [](int fd) {
                       const uint8_t gold[4] = {77, 0, 0, 0};
                       const off_t at = 6 * items::kItemDefSize + items::ItemDef::kGoldValue;
                       (void)!pwrite(fd, gold, sizeof gold, at);
                     });
    ASSERT_EQ(node.result(), 0) << shown;
    e2e::SessionOptions options = Options(c.locks);
    options.arguments = {"-d", dir.path(), "--load", dir.File("change.toml")};
    PtySession k2(options);
    // A load that did not wait would have ended long before.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < until) {
      ASSERT_TRUE(k2.Running()) << shown << ": written beside the node\n" << k2.Dump();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    node.Release();
    EXPECT_EQ(k2.WaitExit(), 0) << shown << k2.Dump();
    const std::string table = e2e::ReadWholeFile(dir.File("ITEMS.DAT"));
    ASSERT_EQ(table.size(), 20196u) << shown;
    EXPECT_EQ(goldOf(table, 5), 120) << shown;
    EXPECT_EQ(goldOf(table, 7), 77) << shown;
  }
}

TEST_F(Locks, WhoNamesTheNodesThatHoldFiles) {
  auto who = [&](std::string& out) {
    const std::string command =
        "cd " + dir.path() + " && K2CFG_LOCKS=byte,dosemu2,lease " + "K2CFG_DOSEMU2_ROOT=" + root +
        " " + PtySession::InDirectory(dir.path()).program + " --who -d " + dir.path();
    FILE* pipe = popen(command.c_str(), "r");
    out.clear();
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    return WEXITSTATUS(pclose(pipe));
  };
  std::string out;
  EXPECT_EQ(who(out), 0);
  EXPECT_EQ(out, "");
  NodeHolding reader({Protocol::Dosemu2, root}, dir.File("GAME.DAT"),
                     {ShareAccess::Read, ShareDeny::Write});
  NodeHolding writer({Protocol::Byte, root}, dir.File("ITEMS.DAT"),
                     {ShareAccess::Write, ShareDeny::All});
  ASSERT_EQ(reader.result(), 0);
  ASSERT_EQ(writer.result(), 0);
  EXPECT_EQ(who(out), 1);
  EXPECT_NE(out.find("GAME.DAT     dosemu2  r deny-write   pid " + std::to_string(reader.pid())),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("ITEMS.DAT    byte     w              pid " + std::to_string(writer.pid())),
            std::string::npos)
      << out;
}

}  // namespace
