// nodesim: acts as N running nodes of the game on a data directory, so that
// the configurator can be tried the way a sysop runs it, with players on
// line. Each node loops: a random pause (0-300 ms), then it opens one of the
// game's files in the sharing mode the game uses, holds it a random 0-300 ms
// and reads it or writes what the game writes:
//
//   TRADER.DAT  reads an account (read, deny write); writes a player's gold,
//               position and on-now flag (write, deny all); appends a new
//               player (write, deny all)
//   GAME.DAT    the game's own bytes the configurator never edits
//   WORLD.DAT   the reserved bytes of the world record
//   MAP.DAT     the reserved bytes at the end of a screen record; reads a record
//   UPDATE.TMP  replaced whole (created, compatibility mode): the positions
//   NODE<n>.DAT read (read, deny none)
//
// Every write goes into the journal, one line each, written while the file
// is still held so that the journal's order is the order of the writes:
//
//   <microseconds since the epoch> <node> <W|A|R> <FILE> <offset> <hex bytes>
//
// W writes bytes in place, A appends a record, R replaces the whole file.
// The run is seeded: the same seed makes the same choices (the timing of the
// operating system aside).
//
//   nodesim -d DIR [-n NODES] [-t SECONDS] [-s SEED] [-j JOURNAL] [-p MAXPLAYERS]
//           [--protocol LIST] [--dosemu2-root DIR]
//
// Each node runs under a DOS emulator of one family and locks the way that
// emulator does (tools/node_locks.h): --protocol names them, comma-separated
// from byte, dosemu2, pre9 and none, given to the nodes in turn (node 1 the
// first, node 2 the second ...); default pre9. dosemu2 nodes keep their lock
// directories in the root DIR (default /tmp/dosemu2_<uid>).
//
// Ends after SECONDS, or on SIGTERM/SIGINT, after the writes in progress.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/files.h"
#include "node_locks.h"
#include "platform/share.h"

namespace {

constexpr size_t kPlayerSize = 1193;
constexpr size_t kGameSize = 2222;
constexpr size_t kWorldSize = 6231;
constexpr size_t kScreenSize = 11451;
constexpr size_t kUpdateRecordSize = 7;

struct Options {
  std::string directory;
  int nodes = 4;
  double seconds = 10;
  uint64_t seed = 1;
  std::string journal;
  int maxPlayers = 60;
  std::vector<nodelocks::Protocol> protocols{nodelocks::Protocol::Pre9};
  std::string dosemu2Root;
};

volatile sig_atomic_t stopRequested = 0;
void OnStopSignal(int) {
  stopRequested = 1;
}

int64_t NowMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

int64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SleepMs(int ms) {
  timespec pause{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR && !stopRequested) {
  }
}

constexpr platform::ShareMode kReadDenyWrite{platform::ShareAccess::Read,
                                             platform::ShareDeny::Write};
constexpr platform::ShareMode kReadDenyNone{platform::ShareAccess::Read, platform::ShareDeny::None};
constexpr platform::ShareMode kWriteExclusive{platform::ShareAccess::Write,
                                              platform::ShareDeny::All};

class Node {
 public:
  Node(const Options& options, int number, int journalFd)
      : options_(options),
        number_(number),
        journalFd_(journalFd),
        random_(options.seed * 1000003u + static_cast<uint64_t>(number)) {
    node_.protocol = options.protocols[static_cast<size_t>(number - 1) % options.protocols.size()];
    node_.dosemu2Root = options.dosemu2Root;
  }

  void Run(int64_t endMs) {
    while (!stopRequested && MonotonicMs() < endMs) {
      SleepMs(Between(0, 300));
      if (stopRequested) break;
      switch (Between(0, 9)) {
        case 0:
          ReadAccount();
          break;
        case 1:
        case 2:
          WritePlayerState();
          break;
        case 3:
          AppendPlayer();
          break;
        case 4:
          WriteOwnBytes("GAME.DAT", kGameSize, GameRanges());
          break;
        case 5:
          WriteOwnBytes("WORLD.DAT", kWorldSize, WorldRanges());
          break;
        case 6:
          WriteScreenBytes();
          break;
        case 7:
          ReplaceUpdateFile();
          break;
        case 8:
          ReadNodeFile();
          break;
        default:
          ReadScreen();
          break;
      }
    }
  }

 private:
  struct Range {
    size_t begin, end;
  };
  static std::vector<Range> GameRanges() {
    // Reserved bytes, and the setting the configurator neither shows nor edits.
    return {{0, 8}, {12, 162}, {227, 231}, {232, kGameSize}};
  }
  static std::vector<Range> WorldRanges() { return {{3261, 4235}, {5835, kWorldSize}}; }

  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::string Path(const char* name) const {
    return common::ResolveDataPath(options_.directory, name);
  }

  // Opens as the game does, under its emulator's locks; a file held by
  // someone else is tried again for up to 5 seconds, as the game's own retry
  // does. -1 when it never opened. One file at a time, let go by Close.
  int Open(const std::string& path, platform::ShareMode mode) {
    const int64_t deadline = MonotonicMs() + 5000;
    for (;;) {
      const int error = nodelocks::NodeOpen(node_, path, mode, file_);
      if (error == 0) return file_.fd;
      if ((error != 5 && error != 0x20) || MonotonicMs() > deadline || stopRequested) return -1;
      SleepMs(20);
    }
  }
  void Close() { nodelocks::NodeClose(file_); }

  void Hold() { SleepMs(Between(0, 300)); }

  static int64_t Size(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 ? info.st_size : 0;
  }

  void Journal(char kind, const char* file, size_t offset, const uint8_t* bytes, size_t count) {
    std::string line = std::to_string(NowMicroseconds()) + " " + std::to_string(number_) + " " +
                       kind + " " + file + " " + std::to_string(offset) + " ";
    static const char* digits = "0123456789abcdef";
    for (size_t i = 0; i < count; ++i) {
      line += digits[bytes[i] >> 4];
      line += digits[bytes[i] & 15];
    }
    line += '\n';
    // One write on an O_APPEND descriptor: lines of several nodes never mix.
    if (journalFd_ >= 0 && write(journalFd_, line.data(), line.size()) < 0) std::perror("journal");
  }

  bool WriteAt(int fd, const char* file, size_t offset, const uint8_t* bytes, size_t count,
               char kind = 'W') {
    if (pwrite(fd, bytes, count, static_cast<off_t>(offset)) != static_cast<ssize_t>(count)) {
      return false;
    }
    Journal(kind, file, offset, bytes, count);
    return true;
  }

  void ReadAccount() {
    int fd = Open(Path("TRADER.DAT"), kReadDenyWrite);
    if (fd < 0) return;
    Hold();
    const int64_t count = Size(fd) / static_cast<int64_t>(kPlayerSize);
    if (count > 0) {
      uint8_t record[kPlayerSize];
      const int64_t k = Between(0, static_cast<int>(count - 1));
      if (pread(fd, record, kPlayerSize, static_cast<off_t>(k * kPlayerSize)) < 0) {
        std::perror("read");
      }
    }
    Close();
  }

  void WritePlayerState() {
    int fd = Open(Path("TRADER.DAT"), kWriteExclusive);
    if (fd < 0) return;
    Hold();
    const int64_t count = Size(fd) / static_cast<int64_t>(kPlayerSize);
    if (count > 0) {
      const size_t base =
          static_cast<size_t>(Between(0, static_cast<int>(count - 1))) * kPlayerSize;
      const int32_t gold = Between(0, 2000000);
      uint8_t goldBytes[4] = {static_cast<uint8_t>(gold), static_cast<uint8_t>(gold >> 8),
                              static_cast<uint8_t>(gold >> 16), static_cast<uint8_t>(gold >> 24)};
      WriteAt(fd, "TRADER.DAT", base + 67, goldBytes, 4);
      const uint8_t onNow = static_cast<uint8_t>(Between(0, 1));
      WriteAt(fd, "TRADER.DAT", base + 118, &onNow, 1);
      // Map number, and after two reserved bytes the position.
      uint8_t map[2] = {static_cast<uint8_t>(Between(1, 40)), 0};
      WriteAt(fd, "TRADER.DAT", base + 128, map, 2);
      uint8_t position[4] = {static_cast<uint8_t>(Between(1, 80)), 0,
                             static_cast<uint8_t>(Between(1, 20)), 0};
      WriteAt(fd, "TRADER.DAT", base + 132, position, 4);
    }
    Close();
  }

  void AppendPlayer() {
    int fd = Open(Path("TRADER.DAT"), kWriteExclusive);
    if (fd < 0) return;
    Hold();
    const int64_t count = Size(fd) / static_cast<int64_t>(kPlayerSize);
    if (count < options_.maxPlayers) {
      uint8_t record[kPlayerSize] = {};
      const std::string handle =
          "Newcomer " + std::to_string(number_) + "-" + std::to_string(++appended_);
      record[0] = static_cast<uint8_t>(handle.size());
      std::memcpy(record + 1, handle.data(), handle.size());
      const std::string bbs = "Caller on node " + std::to_string(number_);
      record[26] = static_cast<uint8_t>(bbs.size());
      std::memcpy(record + 27, bbs.data(), bbs.size());
      record[67] = 100;  // starting gold
      record[116] = 1;
      record[128] = 1;
      record[132] = 40;
      record[134] = 10;
      // The game's own bytes: a pattern the configurator must keep.
      for (size_t i = 829; i < kPlayerSize; ++i) record[i] = static_cast<uint8_t>(i * 7 + number_);
      WriteAt(fd, "TRADER.DAT", static_cast<size_t>(count) * kPlayerSize, record, kPlayerSize, 'A');
    }
    Close();
  }

  void WriteOwnBytes(const char* file, size_t recordSize, const std::vector<Range>& ranges) {
    int fd = Open(Path(file), kWriteExclusive);
    if (fd < 0) return;
    Hold();
    if (Size(fd) >= static_cast<int64_t>(recordSize)) {
      const Range& range =
          ranges[static_cast<size_t>(Between(0, static_cast<int>(ranges.size()) - 1))];
      const size_t length = static_cast<size_t>(Between(1, 8));
      if (range.end - range.begin >= length) {
        const size_t offset =
            range.begin +
            static_cast<size_t>(Between(0, static_cast<int>(range.end - range.begin - length)));
        uint8_t bytes[8];
        for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(Between(0, 255));
        WriteAt(fd, file, offset, bytes, length);
      }
    }
    Close();
  }

  void WriteScreenBytes() {
    int fd = Open(Path("MAP.DAT"), kWriteExclusive);
    if (fd < 0) return;
    Hold();
    const int64_t count = Size(fd) / static_cast<int64_t>(kScreenSize);
    if (count > 0) {
      const size_t base =
          static_cast<size_t>(Between(0, static_cast<int>(count - 1))) * kScreenSize;
      const size_t offset = base + 10982 + static_cast<size_t>(Between(0, 469 - 8));
      uint8_t bytes[8];
      for (uint8_t& b : bytes) b = static_cast<uint8_t>(Between(0, 255));
      WriteAt(fd, "MAP.DAT", offset, bytes, sizeof bytes);
    }
    Close();
  }

  void ReadScreen() {
    int fd = Open(Path("MAP.DAT"), kReadDenyWrite);
    if (fd < 0) return;
    Hold();
    const int64_t count = Size(fd) / static_cast<int64_t>(kScreenSize);
    if (count > 0) {
      std::vector<uint8_t> record(kScreenSize);
      const int64_t k = Between(0, static_cast<int>(count - 1));
      if (pread(fd, record.data(), kScreenSize, static_cast<off_t>(k * kScreenSize)) < 0) {
        std::perror("read");
      }
    }
    Close();
  }

  void ReplaceUpdateFile() {
    // The positions of the accounts, as the game writes them: created anew.
    int players = 0;
    if (int fd = Open(Path("TRADER.DAT"), kReadDenyNone); fd >= 0) {
      players = static_cast<int>(Size(fd) / static_cast<int64_t>(kPlayerSize));
      Close();
    }
    if (players > 200) players = 200;
    // Created when missing, then opened read/write in compatibility mode.
    const std::string update = Path("UPDATE.TMP");
    if (int made = open(update.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644); made >= 0) close(made);
    const int createdFd =
        Open(update, {platform::ShareAccess::ReadWrite, platform::ShareDeny::Compatibility});
    if (createdFd < 0) return;
    Hold();
    std::vector<uint8_t> bytes(static_cast<size_t>(players) * kUpdateRecordSize);
    for (size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = i % kUpdateRecordSize == 0   ? static_cast<uint8_t>(Between(1, 80))
                 : i % kUpdateRecordSize == 1 ? static_cast<uint8_t>(Between(1, 20))
                                              : static_cast<uint8_t>(number_);
    }
    if (pwrite(createdFd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) &&
        ftruncate(createdFd, static_cast<off_t>(bytes.size())) == 0) {
      Journal('R', "UPDATE.TMP", 0, bytes.data(), bytes.size());
    }
    Close();
  }

  void ReadNodeFile() {
    const std::string name = "NODE" + std::to_string(number_) + ".DAT";
    int fd = Open(Path(name.c_str()), kReadDenyNone);
    if (fd < 0) return;
    Hold();
    char buffer[4096];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
    Close();
  }

  const Options& options_;
  int number_;
  int journalFd_;
  std::mt19937_64 random_;
  int appended_ = 0;
  nodelocks::Node node_;
  nodelocks::NodeFile file_;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (flag == "-d")
      options.directory = value;
    else if (flag == "-n")
      options.nodes = std::atoi(value);
    else if (flag == "-t")
      options.seconds = std::atof(value);
    else if (flag == "-s")
      options.seed = std::strtoull(value, nullptr, 10);
    else if (flag == "-j")
      options.journal = value;
    else if (flag == "-p")
      options.maxPlayers = std::atoi(value);
    else if (flag == "--dosemu2-root")
      options.dosemu2Root = value;
    else if (flag == "--protocol") {
      options.protocols.clear();
      std::string list = value;
      size_t at = 0;
      while (at <= list.size()) {
        size_t comma = list.find(',', at);
        if (comma == std::string::npos) comma = list.size();
        nodelocks::Protocol protocol;
        if (!nodelocks::ParseProtocol(list.substr(at, comma - at), protocol)) return false;
        options.protocols.push_back(protocol);
        at = comma + 1;
      }
    } else
      return false;
  }
  if (options.directory.empty() || options.nodes < 1 || options.nodes > 64) return false;
  if (options.directory.back() != '/') options.directory += '/';
  if (options.dosemu2Root.empty()) options.dosemu2Root = "/tmp/dosemu2_" + std::to_string(getuid());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s -d DIR [-n NODES] [-t SECONDS] [-s SEED] [-j JOURNAL] [-p MAXPLAYERS]\n"
                 "       [--protocol byte|dosemu2|pre9|none[,...]] [--dosemu2-root DIR]\n",
                 argv[0]);
    return 2;
  }
  int journalFd = -1;
  if (!options.journal.empty()) {
    journalFd = open(options.journal.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (journalFd < 0) {
      std::perror(options.journal.c_str());
      return 1;
    }
  }
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  const int64_t endMs = MonotonicMs() + static_cast<int64_t>(options.seconds * 1000);
  std::vector<pid_t> children;
  for (int n = 1; n <= options.nodes; ++n) {
    pid_t pid = fork();
    if (pid < 0) {
      std::perror("fork");
      break;
    }
    if (pid == 0) {
      Node node(options, n, journalFd);
      node.Run(endMs);
      _exit(0);
    }
    children.push_back(pid);
  }
  int failures = 0;
  bool forwarded = false;
  for (pid_t child : children) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) break;
      // Pass a stop on to the nodes; each finishes the write it is in.
      if (stopRequested && !forwarded) {
        for (pid_t other : children) kill(other, SIGTERM);
        forwarded = true;
      }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
  }
  if (journalFd >= 0) close(journalFd);
  return failures == 0 ? 0 : 1;
}
