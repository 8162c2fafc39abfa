// The soak: the real k2cfg in a terminal beside four simulated game nodes
// (nodesim), driven for a while through the editors by a seeded random walk
// of an operator's keys: moves, typed values (good ones and ones a field
// refuses), leaving and entering, exports to good and bad file names. The
// walk never resets the game. Afterwards every data file must hold exactly:
// what it held before, with every node write from the journal on top, and
// every value the operator set on top of that; files grow only by the
// records the nodes and the editors appended.
//
// K2_SOAK_SECONDS sets how long the walk runs (default 60), K2_SOAK_SEED the
// seed of the walk and the nodes (default 1), so that a failing run can be
// repeated.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/format.h"
#include "e2e/pty_session.h"

extern char** environ;

namespace {

using e2e::PtySession;
using e2e::TempDir;
namespace keys = e2e::keys;
using Clock = std::chrono::steady_clock;

constexpr size_t kPlayerSize = 1193;
constexpr size_t kScreenSize = 11451;
constexpr size_t kItemSize = 204;
// A node may hold a file for a while: the editors' retries wait for it.
constexpr int kWaitMs = 30000;

long EnvNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

// Runs a program and waits for it; its exit status.
int RunProgram(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// nodesim in a process of its own, stopped (SIGTERM, then SIGKILL after a
// deadline) when the soak is over or the test leaves early.
class NodeSimulator {
 public:
  // Four nodes, each of another emulator family: a one-byte emulator,
  // dosemu2 with its lock directories in root, dosemu2 2.0pre9, and one
  // that shows the host nothing.
  NodeSimulator(const std::string& directory, const std::string& journal, long seconds, long seed,
                const std::string& root) {
    std::vector<std::string> argv = {K2_NODESIM,
                                     "-d",
                                     directory,
                                     "-n",
                                     "4",
                                     "-t",
                                     std::to_string(seconds),
                                     "-s",
                                     std::to_string(seed),
                                     "-j",
                                     journal,
                                     "--protocol",
                                     "byte,dosemu2,pre9,none",
                                     "--dosemu2-root",
                                     root};
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) pid_ = -1;
  }
  ~NodeSimulator() { Stop(); }
  bool started() const { return pid_ > 0; }
  // Its exit code; -1 when it had to be killed.
  int Stop() {
    if (pid_ <= 0) return result_;
    kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    int status = 0;
    for (;;) {
      pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        result_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        break;
      }
      if (Clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        result_ = -1;
        break;
      }
      usleep(20000);
    }
    pid_ = -1;
    return result_;
  }

 private:
  pid_t pid_ = -1;
  int result_ = -1;
};

void PutLong(std::string& bytes, size_t offset, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}
void PutShort(std::string& bytes, size_t offset, int16_t value) {
  bytes[offset] = static_cast<char>(value & 0xff);
  bytes[offset + 1] = static_cast<char>((value >> 8) & 0xff);
}
int16_t GetShort(const std::string& bytes, size_t offset) {
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[offset]) |
                              (static_cast<uint8_t>(bytes[offset + 1]) << 8));
}

std::string Hex(const std::string& bytes) {
  std::string text;
  char two[3];
  for (unsigned char b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    text += two;
  }
  return text;
}

// What one journal line did.
struct NodeWrite {
  char kind;  // W in place, A append, R replace the file
  std::string file;
  size_t offset;
  std::string bytes;
};

std::vector<NodeWrite> ReadJournal(const std::string& path) {
  std::vector<NodeWrite> writes;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string time, node, kind, hex;
    NodeWrite w;
    fields >> time >> node >> kind >> w.file >> w.offset >> hex;
    w.kind = kind.empty() ? '?' : kind[0];
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      w.bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    writes.push_back(w);
  }
  return writes;
}

// The operator: the walk, and what it set where.
class Operator {
 public:
  Operator(PtySession& k2, const std::string& dir, std::mt19937& random,
           std::map<std::string, std::string> files)
      : k2_(k2), dir_(dir), random_(random), files_(std::move(files)) {
    screens_ = static_cast<int>(files_["MAP.DAT"].size() / kScreenSize);
  }

  // One visit to an entry of the main menu; false (with failure_ set) when
  // the program did not answer as expected.
  bool Visit() {
    switch (Pick(0, 5)) {
      case 0:
        return GameOptions();
      case 1:
        return Players();
      case 2:
        return Items();
      case 3:
        return World();
      case 4:
        return Diagnostics();
      default:
        return Nodes();
    }
  }

  bool Quit() {
    Send("Q");
    const int code = k2_.WaitExit(kWaitMs);
    if (code != 0) return Fail("Quit & Save ended with " + std::to_string(code));
    return true;
  }

  const std::string& failure() const { return failure_; }
  // What the operator set, in order: (file, offset, bytes).
  const std::vector<NodeWrite>& edits() const { return edits_; }
  const std::map<int, std::string>& nodeNames() const { return nodeNames_; }
  int createdScreens() const { return created_; }
  int steps() const { return steps_; }

 private:
  // The operator set bytes of a file (in the file when it is saved).
  void Set(const std::string& file, size_t offset, const std::string& bytes) {
    edits_.push_back(NodeWrite{'W', file, offset, bytes});
    std::string& known = files_[file];
    if (known.size() >= offset + bytes.size()) known.replace(offset, bytes.size(), bytes);
  }
  static std::string Long(int32_t value) {
    std::string bytes(4, '\0');
    PutLong(bytes, 0, value);
    return bytes;
  }
  static std::string Short(int16_t value) {
    std::string bytes(2, '\0');
    PutShort(bytes, 0, value);
    return bytes;
  }

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // Keys to the program, remembered for the report of a failure.
  void Send(std::string_view bytes) {
    std::string shown;
    for (unsigned char c : bytes) {
      if (c >= 32 && c < 127) {
        shown += static_cast<char>(c);
      } else {
        char code[8];
        std::snprintf(code, sizeof code, "\\x%02x", c);
        shown += code;
      }
    }
    if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
    trail_.push_back(shown);
    if (trail_.size() > 40) trail_.erase(trail_.begin());
    k2_.Send(bytes);
  }

  bool Fail(const std::string& what) {
    std::string keys;
    for (const std::string& sent : trail_) keys += " [" + sent + "]";
    failure_ = what + (k2_.Running() ? "" : " (the program had ended)") +
               "\nthe last keys sent:" + keys + "\n" + k2_.Dump();
    return false;
  }
  bool Expect(std::string_view text, const std::string& what) {
    ++steps_;
    return k2_.WaitForText(text, kWaitMs) || Fail(what + ": no \"" + std::string(text) + "\"");
  }
  // Waits until the program has written nothing for a short while: a frame
  // shows on the screen row by row, and what is left of the screen before
  // it (a [MORE] of another screen) must not be read as part of it.
  void Settle() {
    if (!k2_.output().empty()) k2_.WaitForOutputAfter(k2_.output().size() - 1, 80, 2000);
  }
  bool BackAtMenu() {
    if (!k2_.WaitUntil(PtySession::MainMenuShown, kWaitMs)) return Fail("no main menu");
    Settle();
    return true;
  }
  // Sends keys and waits until the program has answered and gone quiet. A
  // key that changes nothing on the screen sends nothing back, so no answer
  // within a short while is not a fault; the checks that follow wait for
  // what must show.
  bool Answer(std::string_view bytes) {
    ++steps_;
    const size_t mark = k2_.output().size();
    Send(bytes);
    k2_.WaitForOutputAfter(mark, 80, 2000);
    return k2_.Running() || Fail("the program ended");
  }
  // A number the operator types: plain or grouped with commas.
  std::string Typed(int32_t value) {
    return Pick(0, 1) == 0 ? std::to_string(value) : common::GroupedDecimalText(value);
  }
  // The number in "(k of N)" after title on the screen; 0 when not shown.
  int Counter(std::string_view title) {
    const int row = k2_.screen().FindRow(title);
    if (row == 0) return 0;
    const std::string text = k2_.screen().RowText(row);
    const size_t at = text.find(title);
    return std::atoi(text.c_str() + at + title.size());
  }

  // The number after " of " in "(k of N)" after title; 0 when not shown.
  int CounterOf(std::string_view title) {
    const int row = k2_.screen().FindRow(title);
    if (row == 0) return 0;
    const std::string text = k2_.screen().RowText(row);
    const size_t at = text.find(" of ", text.find(title) + title.size());
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 4);
  }
  // Steps with [ or ] from shown of count, and waits until the account or
  // item stepped to is on the screen: a save may wait for a node, and the
  // screen must not be read before the program has moved on.
  bool Step(std::string_view title, bool forward, int shown, int count) {
    if (!Answer(forward ? "]" : "[")) return false;
    const int next = forward ? (shown >= count ? 1 : shown + 1) : (shown <= 1 ? count : shown - 1);
    return Expect(std::string(title) + common::GroupedDecimalText(next) + " of " +
                      common::GroupedDecimalText(count) + ")",
                  forward ? "forward" : "back");
  }

  bool GameOptions() {
    Send("G");
    if (!Expect("KELP II OPTION EDITOR", "game options")) return false;
    for (int n = Pick(1, 4); n > 0; --n) {
      const bool poll = Pick(0, 1) == 0;
      const int32_t value = Pick(1, 99999);
      Send(poll ? "B" : "D");
      if (!Answer(std::to_string(value) + "\r")) return false;
      const std::string shown =
          (poll ? "Milliseconds between each poll: " : "Days of inactivity until deletion: ") +
          std::to_string(value);
      if (!Expect(shown, "game option typed")) return false;
      Set("GAME.DAT", poll ? 223 : 8, Long(value));
    }
    Send("Q");
    return BackAtMenu();
  }

  bool Players() {
    Send("U");
    if (!Expect("Editing player (", "player editor")) return false;
    Settle();
    for (int n = Pick(1, 6); n > 0; --n) {
      const int account = Counter("Editing player (");
      const int accounts = CounterOf("Editing player (");
      if (account < 1 || account > accounts)
        return Fail("account " + std::to_string(account) + " of " + std::to_string(accounts));
      switch (Pick(0, 3)) {
        case 0:
        case 1:
          if (!Step("Editing player (", Pick(0, 1) == 0, account, accounts)) return false;
          break;
        case 2: {  // the bank account, a value typed on purpose
          const int32_t value = Pick(0, 5000000);
          Send("O");
          if (!Answer(Typed(value) + "\r")) return false;
          if (!Expect("(O) Bank account      : " + common::GroupedDecimalText(value), "bank"))
            return false;
          Set("TRADER.DAT", (static_cast<size_t>(account) - 1) * kPlayerSize + 71, Long(value));
          break;
        }
        default: {  // a number no 32-bit field holds: refused, nothing stored
          const int bells = k2_.screen().Bells();
          Send("O");
          Send("99999999999\r");
          if (!k2_.WaitUntil([&](const e2e::VtScreen& s) { return s.Bells() > bells; }, kWaitMs))
            return Fail("no bell for a refused number");
          break;
        }
      }
    }
    Send("Q");
    return BackAtMenu();
  }

  bool Items() {
    Send("I");
    if (!Expect("editing item (", "item editor")) return false;
    Settle();
    for (int n = Pick(1, 6); n > 0; --n) {
      const int item = Counter("editing item (");
      if (item < 1 || item > 99) return Fail("item " + std::to_string(item) + " shown");
      switch (Pick(0, 2)) {
        case 0:
        case 1:
          if (!Step("editing item (", Pick(0, 1) == 0, item, 99)) return false;
          break;
        default: {
          const int32_t value = Pick(0, 9999999);
          Send("H");
          if (!Answer(Typed(value) + "\r")) return false;
          if (!Expect("(H) Gold value        : " + common::GroupedDecimalText(value), "gold"))
            return false;
          Set("ITEMS.DAT", (static_cast<size_t>(item) - 1) * kItemSize + 77, Long(value));
          break;
        }
      }
    }
    Send("Q");
    return BackAtMenu();
  }

  bool World() {
    Send("W");
    if (!Expect("Enter to edit/create map", "world editor")) return false;
    const std::string& world = files_["WORLD.DAT"];
    int x = 1, y = 1;
    for (int n = Pick(1, 8); n > 0; --n) {
      const int block = (y - 1) * 80 + x;
      const size_t mapAt = 61 + 2 * (static_cast<size_t>(block) - 1);
      const size_t visibleAt = 4235 + static_cast<size_t>(block) - 1;
      const int16_t record = GetShort(world, mapAt);
      switch (Pick(0, 5)) {
        case 0:
        case 1: {  // a few steps in one direction, wrapping at the edges
          const int way = Pick(0, 3);
          const std::string_view arrow[] = {keys::kUp, keys::kDown, keys::kLeft, keys::kRight};
          for (int steps = Pick(1, 5); steps > 0; --steps) {
            if (!Answer(arrow[way])) return false;
            if (way == 0) y = y == 1 ? 20 : y - 1;
            if (way == 1) y = y == 20 ? 1 : y + 1;
            if (way == 2) x = x == 1 ? 80 : x - 1;
            if (way == 3) x = x == 80 ? 1 : x + 1;
          }
          const std::string status = "X:" + std::to_string(x) + " Y:" + std::to_string(y) +
                                     "  Block: " + common::GroupedDecimalText((y - 1) * 80 + x);
          if (!Expect(status, "world cursor")) return false;
          break;
        }
        case 2:  // visibility
          if (!Answer("t")) return false;
          Set("WORLD.DAT", visibleAt, std::string(1, world[visibleAt] == 0 ? 1 : 0));
          break;
        case 3: {  // force the block to a screen that is there
          if (screens_ == 0) break;
          const int16_t target = static_cast<int16_t>(Pick(1, screens_));
          Send("F");
          if (!Expect("Force block to reference physical map record", "force")) return false;
          Send(std::to_string(target) + "\r");
          if (!Expect("Block: " + common::GroupedDecimalText(block) +
                          " Map: " + common::GroupedDecimalText(target),
                      "forced block"))
            return false;
          Set("WORLD.DAT", mapAt, Short(target));
          break;
        }
        case 4: {  // Enter on an empty block: a new screen appended
          if (record != 0) break;
          Send(keys::kEnter);
          const int16_t made = static_cast<int16_t>(screens_ + 1);
          if (!Expect("Block: " + common::GroupedDecimalText(block) +
                          " Map: " + common::GroupedDecimalText(made),
                      "new screen"))
            return false;
          Set("WORLD.DAT", mapAt, Short(made));
          ++screens_;
          ++created_;
          break;
        }
        default: {  // extract the block's screen to a good or a bad file name
          if (record < 1 || record > screens_) break;
          const int kind = Pick(0, 2);
          const std::string path = kind == 0   ? std::string("EXPORT.DAT")
                                   : kind == 1 ? std::string("NOSUCH/EXPORT.DAT")
                                               : std::string(".");  // a directory
          Send("E");
          if (!Expect("Save/append this map to what file?", "extract")) return false;
          // Clear the field's text, then type the name.
          std::string clear;
          for (int i = 0; i < 80; ++i) clear += keys::kBackspace;
          Send(clear);
          if (!Answer(path + "\r")) return false;
          if (kind == 0) {
            if (!Expect("MAP ADDED AS RECORD", "export")) return false;
            if (!Answer(" ")) return false;
            ++exported_;
          } else if (!k2_.Running()) {
            return Fail("a bad export file name ended the program");
          } else {
            // Whatever the editor says about the name, it goes on after a key.
            if (!Answer(" ")) return false;
          }
          break;
        }
      }
    }
    Send("q");
    return BackAtMenu();
  }

  bool Diagnostics() {
    Send("D");
    if (!Expect("[MORE]", "diagnostics")) return false;
    Send(" ");
    return BackAtMenu();
  }

  // The number of the node shown; -1 when none is.
  static int NodeShown(const e2e::VtScreen& s) {
    const int row = s.FindRow("Node Number      : ");
    if (row == 0 || s.FindRow("EDITING NODE SETUP") == 0) return -1;
    const std::string text = s.RowText(row);
    return std::atoi(text.c_str() + text.find(": ") + 2);
  }

  // The node editor's screen showing node (any node when -1), after the
  // notice of a node file it creates. Saving the node shown may wait for a
  // node that reads it, so the old screen may still be up for a while.
  bool NodeScreen(int node) {
    const auto shown = [&](const e2e::VtScreen& s) {
      const int now = NodeShown(s);
      return now >= 0 && (node < 0 || now == node);
    };
    // The notice of a node file made from node 1's.
    const auto notice = [](const e2e::VtScreen& s) {
      return s.FindRow("** Creating Node") != 0 && s.FindRow("[MORE]") != 0;
    };
    if (!k2_.WaitUntil([&](const e2e::VtScreen& s) { return shown(s) || notice(s); }, kWaitMs))
      return Fail("node editor on node " + std::to_string(node));
    if (!shown(k2_.screen())) {
      Send(" ");
      if (!k2_.WaitUntil(shown, kWaitMs))
        return Fail("node editor on node " + std::to_string(node) + " after its notice");
    }
    return true;
  }

  bool Nodes() {
    Send("S");
    if (!NodeScreen(-1)) return false;
    for (int n = Pick(1, 5); n > 0; --n) {
      const int node = NodeShown(k2_.screen());
      if (node < 0) return Fail("no node number");
      switch (Pick(0, 2)) {
        case 0:
          if (node < 4 && (!Answer("]") || !NodeScreen(node + 1))) return false;
          break;
        case 1:
          if (node > 1 && (!Answer("[") || !NodeScreen(node - 1))) return false;
          break;
        default: {
          const std::string name = "Soak BBS " + std::to_string(++names_);
          Send("2");
          if (!Answer(name + "\r")) return false;
          if (!Expect("BBS Name         : " + name, "bbs name")) return false;
          nodeNames_[node] = name;
          break;
        }
      }
    }
    Send("Q");
    return BackAtMenu();
  }

  PtySession& k2_;
  std::string dir_;
  std::mt19937& random_;
  std::map<std::string, std::string> files_;
  std::vector<NodeWrite> edits_;
  std::map<int, std::string> nodeNames_;
  int screens_ = 0;
  int created_ = 0;
  int exported_ = 0;
  int names_ = 0;
  int steps_ = 0;
  std::vector<std::string> trail_;
  std::string failure_;
};

TEST(Soak, TheEditorsBesideFourRunningNodes) {
  const long seconds = EnvNumber("K2_SOAK_SECONDS", 60);
  const long seed = EnvNumber("K2_SOAK_SEED", 1);
  TempDir dir;
  ASSERT_EQ(RunProgram({K2_MAKE_DEMO_DATA, dir.path()}), 0);
  const char* dataFiles[] = {"GAME.DAT", "ITEMS.DAT", "WORLD.DAT", "MAP.DAT", "TRADER.DAT"};
  std::map<std::string, std::string> before;
  for (const char* name : dataFiles) before[name] = e2e::ReadWholeFile(dir.File(name));
  ASSERT_EQ(before["TRADER.DAT"].size() % kPlayerSize, 0u);
  std::map<std::string, std::string> expected = before;

  const std::string journal = dir.path() + "nodes.journal";
  // The configurator with its default protocols, taking part in the
  // dosemu2 nodes' lock root.
  const std::string root = dir.path() + "dosemu2_root";
  ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
  e2e::SessionOptions options = PtySession::InDirectory(dir.path());
  options.environment = {{"K2CFG_LOCKS", "byte,dosemu2,lease"}, {"K2CFG_DOSEMU2_ROOT", root}};
  PtySession k2(options);
  ASSERT_TRUE(k2.WaitUntil(PtySession::MainMenuShown)) << k2.Dump();
  // The nodes run a little longer than the walk: Quit & Save meets them too.
  NodeSimulator nodes(dir.path(), journal, seconds + 30, seed, root);
  ASSERT_TRUE(nodes.started());

  std::mt19937 random(static_cast<uint32_t>(seed));
  Operator sysop(k2, dir.path(), random, before);
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  bool ok = true;
  while (ok && Clock::now() < end) ok = sysop.Visit();
  if (ok) ok = sysop.Quit();
  EXPECT_EQ(nodes.Stop(), 0) << "the nodes ran into trouble";
  ASSERT_TRUE(ok) << sysop.failure();
  EXPECT_FALSE(k2.screen().AltScreen()) << "the terminal was not given back";
  EXPECT_TRUE(k2.screen().CursorVisible()) << "the terminal was not given back";
  std::printf("soak: %d steps, %d screens made\n", sysop.steps(), sysop.createdScreens());

  // The nodes' writes on top of what the operator set: the walk never sets a
  // byte the nodes write, so the order between the two does not matter.
  // Screens the editor made: whole records after the old ones, as the
  // editor wrote them; the nodes may have written into them since.
  const std::string mapAfter = e2e::ReadWholeFile(dir.File("MAP.DAT"));
  ASSERT_EQ(mapAfter.size(), before["MAP.DAT"].size() + kScreenSize * sysop.createdScreens())
      << "MAP.DAT grew by other than the screens made";
  expected["MAP.DAT"] = before["MAP.DAT"] + mapAfter.substr(before["MAP.DAT"].size());

  std::string update = e2e::ReadWholeFile(dir.File("UPDATE.TMP"));
  std::string expectedUpdate;
  bool updateReplaced = false;
  size_t traderAppends = 0;
  for (const NodeWrite& w : ReadJournal(journal)) {
    if (w.kind == 'R') {
      expectedUpdate = w.bytes;
      updateReplaced = true;
      continue;
    }
    std::string& file = expected[w.file];
    if (w.kind == 'A') {
      ASSERT_EQ(w.offset, file.size()) << "a node appended past the end of " << w.file;
      ++traderAppends;
    }
    if (file.size() < w.offset + w.bytes.size()) file.resize(w.offset + w.bytes.size());
    file.replace(w.offset, w.bytes.size(), w.bytes);
  }
  for (const NodeWrite& w : sysop.edits()) {
    std::string& file = expected[w.file];
    ASSERT_LE(w.offset + w.bytes.size(), file.size()) << "the operator edited past " << w.file;
    file.replace(w.offset, w.bytes.size(), w.bytes);
  }
  if (updateReplaced) {
    EXPECT_EQ(update, expectedUpdate) << "UPDATE.TMP as the nodes left it";
  }

  for (const char* name : dataFiles) {
    const std::string after = e2e::ReadWholeFile(dir.File(name));
    const std::string& want = expected[name];
    ASSERT_EQ(after.size(), want.size()) << name << " grew or shrank";
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < want.size(); ++i) {
      if (after[i] != want[i] && differ++ == 0) first = i;
    }
    std::string edits;  // what the operator set there, for the message
    std::string all;    // and everything the operator set in the file
    for (const NodeWrite& w : sysop.edits()) {
      if (w.file == name && w.offset <= first && first < w.offset + w.bytes.size())
        edits += " " + std::to_string(w.offset) + ":" + Hex(w.bytes);
      if (w.file == name && differ != 0) all += " " + std::to_string(w.offset) + ":" + Hex(w.bytes);
    }
    EXPECT_EQ(differ, 0u) << name << ": file " << Hex(after.substr(first, 8)) << ", expected "
                          << Hex(want.substr(first, 8)) << ", operator edits there:" << edits
                          << "; " << differ << " bytes differ, the first at offset " << first
                          << (std::string(name) == "TRADER.DAT"
                                  ? " (account " + std::to_string(first / kPlayerSize + 1) +
                                        ", byte " + std::to_string(first % kPlayerSize) + ")"
                                  : "")
                          << "\nevery operator edit of " << name << ":" << all;
  }
  EXPECT_EQ(e2e::ReadWholeFile(dir.File("TRADER.DAT")).size(),
            before["TRADER.DAT"].size() + traderAppends * kPlayerSize)
      << "TRADER.DAT holds exactly the records there were and those the nodes appended";
  for (const auto& [node, name] : sysop.nodeNames()) {
    const std::string file = e2e::ReadWholeFile(dir.File("NODE" + std::to_string(node) + ".DAT"));
    EXPECT_NE(file.find("BBSNAME " + name + "\r\n"), std::string::npos)
        << "NODE" << node << ".DAT:\n"
        << file;
  }
}

}  // namespace
