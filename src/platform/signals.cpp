#include "platform/signals.h"

#include <pthread.h>

#include <csignal>
#include <initializer_list>

namespace platform {
namespace {

int holds = 0;
sigset_t before;

// Every signal whose default action ends the program and that comes from
// outside (a fault such as SIGSEGV cannot wait).
sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU,
                SIGXFSZ, SIGVTALRM, SIGPROF, SIGTSTP, SIGIO}) {
    sigaddset(&set, s);
  }
  return set;
}

}  // namespace

void HoldEndingSignals() {
  if (holds++ > 0) return;
  const sigset_t set = EndingSignals();
  sigprocmask(SIG_BLOCK, &set, &before);
}

void ReleaseEndingSignals() {
  if (holds == 0 || --holds > 0) return;
  // Two signals raised by the writes themselves are answered already:
  // SIGXFSZ by the write's EFBIG, reported as a failed write, and SIGIO by
  // the lease the writer gave up. Neither may end the program afterwards.
  sigset_t answered;
  sigemptyset(&answered);
  sigaddset(&answered, SIGXFSZ);
  sigaddset(&answered, SIGIO);
  const timespec now{0, 0};
  while (sigtimedwait(&answered, nullptr, &now) > 0) {
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

std::thread StartThreadWithoutSignals(std::function<void()> work) {
  // Blocked before the thread starts, so it is born blocking them all.
  sigset_t all;
  sigfillset(&all);
  struct Restore {
    sigset_t mask;
    ~Restore() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
  } restore{};
  pthread_sigmask(SIG_BLOCK, &all, &restore.mask);
  return std::thread(std::move(work));
}

}  // namespace platform
