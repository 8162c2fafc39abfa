#pragma once
// Helpers for tests of the game's shared files: a scratch directory, whole
// file contents, and a second process that holds a file open the way one of
// the game's nodes does.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "support/temp_dir.h"

namespace testing_support {

// A fresh directory for one test, removed with everything in it.
using ScratchDirectory = TempDir;

// Runs in a child process of its own: opens what open() opens (its DOS
// result is reported back) and keeps it open until Release() runs close()
// there, or until the child is killed. Every wait has a deadline, and the
// child is killed and reaped on every way out of the test.
class HolderProcess {
 public:
  explicit HolderProcess(std::function<int()> open, std::function<void()> close = {});
  ~HolderProcess();
  HolderProcess(const HolderProcess&) = delete;
  HolderProcess& operator=(const HolderProcess&) = delete;

  // The DOS code of the child's open; -1 when the child did not answer.
  int openResult() const { return openResult_; }
  // Makes the child close what it holds; true once it acknowledged.
  bool Release();
  // Ends the child at once (SIGKILL) and reaps it.
  void Kill();

 private:
  pid_t pid_ = -1;
  int line_ = -1;  // a socket to the child
  int openResult_ = -1;
};

// A node of the game holding path open with the sharing kind (one of
// common::OpenMode) until released.
std::unique_ptr<HolderProcess> HoldFile(const std::string& path, uint8_t kind,
                                        size_t recordSize = 1);

// Makes holder release what it holds once clock has moved afterMs on from
// now, across midnight too. One try only: a holder that does not answer
// stays unacknowledged. The clock forgets the release when this ends.
class ReleaseLater {
 public:
  ReleaseLater(platform::FakeClock& clock, HolderProcess& holder, int64_t afterMs);
  ~ReleaseLater();
  ReleaseLater(const ReleaseLater&) = delete;
  ReleaseLater& operator=(const ReleaseLater&) = delete;

  // True once the holder acknowledged the release.
  bool acknowledged() const { return acknowledged_; }

 private:
  static void WhenDue(platform::FakeClock& clock, void* context);

  platform::FakeClock& clock_;
  HolderProcess& holder_;
  int64_t startMs_;
  int64_t afterMs_;
  bool done_ = false;
  bool acknowledged_ = false;
};

}  // namespace testing_support
