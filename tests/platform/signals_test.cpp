// The program's signals stay with the thread that runs it: a helper thread
// is born blocking every signal, and the caller's mask is as it was.
#include "platform/signals.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>

namespace {

TEST(Signals, AHelperThreadTakesNoSignalAndTheCallerKeepsItsMask) {
  sigset_t callerBefore, callerAfter, helper;
  pthread_sigmask(SIG_SETMASK, nullptr, &callerBefore);
  ASSERT_EQ(sigismember(&callerBefore, SIGTERM), 0);
  std::thread thread =
      platform::StartThreadWithoutSignals([&] { pthread_sigmask(SIG_SETMASK, nullptr, &helper); });
  thread.join();
  pthread_sigmask(SIG_SETMASK, nullptr, &callerAfter);
  for (int s : {SIGHUP, SIGINT, SIGTERM, SIGPIPE, SIGIO, SIGWINCH}) {
    EXPECT_EQ(sigismember(&helper, s), 1) << s;
    EXPECT_EQ(sigismember(&callerAfter, s), sigismember(&callerBefore, s)) << s;
  }
}

}  // namespace
