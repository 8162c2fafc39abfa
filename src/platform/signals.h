#pragma once
// Holding the signals that end the program (a hang-up, TERM, INT, QUIT ...)
// while a file is being written anew, so that the file is left with its old
// contents or its new ones, never empty or half written. A signal that
// arrives meanwhile waits and acts once the hold ends.
#include <functional>
#include <thread>

namespace platform {

// Holds may nest; the signals act when the outermost hold ends, all but
// SIGXFSZ and SIGIO, which come of the writes made meanwhile (a file grown
// past the size limit, a lease given up) and were answered by them: those
// are dropped.
void HoldEndingSignals();
void ReleaseEndingSignals();

// A thread that takes no signal: the program's signals, and the holds
// above, stay with the thread that runs the program.
std::thread StartThreadWithoutSignals(std::function<void()> work);

}  // namespace platform
