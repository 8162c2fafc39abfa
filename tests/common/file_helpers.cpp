#include "common/file_helpers.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/files.h"

namespace testing_support {
namespace {

// Deadline for every answer of a holder process.
constexpr int kAnswerTimeoutMs = 10000;
// A holder that its test forgot ends itself after this long.
constexpr unsigned kHolderLifetimeSeconds = 60;

// Reads one byte within the deadline; -1 on timeout, end or error.
int ReadByteWithin(int fd, int timeoutMs) {
  pollfd waiting{fd, POLLIN, 0};
  int ready;
  do {
    ready = poll(&waiting, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return -1;
  unsigned char byte = 0;
  ssize_t n;
  do {
    n = read(fd, &byte, 1);
  } while (n < 0 && errno == EINTR);
  return n == 1 ? byte : -1;
}

// A child that is gone makes this fail quietly, never a SIGPIPE.
void WriteByte(int fd, unsigned char byte) {
  ssize_t n;
  do {
    n = send(fd, &byte, 1, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
}

}  // namespace

HolderProcess::HolderProcess(std::function<int()> open, std::function<void()> close) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // The child keeps none of the parent's open files but its end of the
    // line, so that only what open() opens here is held.
    const int line = ends[1];
    if (line > 3) close_range(3, static_cast<unsigned>(line) - 1, 0);
    close_range(static_cast<unsigned>(line) + 1, ~0U, 0);
    alarm(kHolderLifetimeSeconds);
    int result = open();
    WriteByte(line, static_cast<unsigned char>(result));
    for (;;) {
      int command = ReadByteWithin(line, -1);
      if (command == 'c') {
        if (close) close();
        WriteByte(line, 'k');
      } else {
        _exit(0);  // the test is over
      }
    }
  }
  ::close(ends[1]);
  line_ = ends[0];
  if (pid_ < 0) return;
  openResult_ = ReadByteWithin(line_, kAnswerTimeoutMs);
}

HolderProcess::~HolderProcess() {
  Kill();
  if (line_ >= 0) ::close(line_);
}

bool HolderProcess::Release() {
  if (pid_ <= 0) return false;
  WriteByte(line_, 'c');
  return ReadByteWithin(line_, kAnswerTimeoutMs) == 'k';
}

void HolderProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

std::unique_ptr<HolderProcess> HoldFile(const std::string& path, uint8_t kind, size_t recordSize) {
  // Lives in the child, where both calls run.
  auto held = std::make_shared<common::RecordFile>();
  return std::make_unique<HolderProcess>(
      [held, path, kind, recordSize] {
        common::SetOpenMode(kind);
        return held->OpenExisting(path, recordSize);
      },
      [held] { held->Close(); });
}

ReleaseLater::ReleaseLater(platform::FakeClock& clock, HolderProcess& holder, int64_t afterMs)
    : clock_(clock), holder_(holder), startMs_(clock.MsSinceMidnight()), afterMs_(afterMs) {
  clock_.onAdvanceContext = this;
  clock_.onAdvance = WhenDue;
}

ReleaseLater::~ReleaseLater() {
  clock_.onAdvance = nullptr;
  clock_.onAdvanceContext = nullptr;
}

void ReleaseLater::WhenDue(platform::FakeClock& clock, void* context) {
  auto* release = static_cast<ReleaseLater*>(context);
  const int64_t day = 24LL * 3600 * 1000;
  const int64_t passed = (clock.MsSinceMidnight() - release->startMs_ + day) % day;
  if (!release->done_ && passed >= release->afterMs_) {
    release->done_ = true;
    release->acknowledged_ = release->holder_.Release();
  }
}

}  // namespace testing_support
