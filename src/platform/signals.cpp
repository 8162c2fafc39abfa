#include "platform/signals.h"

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
                SIGXFSZ, SIGVTALRM, SIGPROF, SIGTSTP}) {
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
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace platform
