#include "platform/exec.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/terminal.h"

extern char** environ;

namespace platform {
namespace {

// Keeps SIGINT and SIGQUIT away from the configurator while the program
// runs: the terminal's Ctrl+C and Ctrl+\ are meant for the program, which
// shares our process group.
class IgnoreKeyboardSignals {
 public:
  IgnoreKeyboardSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &savedInt_);
    sigaction(SIGQUIT, &ignore, &savedQuit_);
  }
  ~IgnoreKeyboardSignals() {
    sigaction(SIGINT, &savedInt_, nullptr);
    sigaction(SIGQUIT, &savedQuit_, nullptr);
  }
  IgnoreKeyboardSignals(const IgnoreKeyboardSignals&) = delete;
  IgnoreKeyboardSignals& operator=(const IgnoreKeyboardSignals&) = delete;

 private:
  struct sigaction savedInt_ {};
  struct sigaction savedQuit_ {};
};

// Starts the program; its pid, or -errno when it could not be started.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
            const std::string& workingDirectory) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  if (!workingDirectory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
  // The program starts with every signal at its default and none blocked,
  // whatever the configurator had set for itself.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGWINCH, SIGTSTP, SIGCHLD})
    sigaddset(&defaults, s);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = -1;
  const int result =
      posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return result == 0 ? pid : -result;
}

}  // namespace

int DosErrorOfSpawn(int error) {
  switch (error) {
    case ENOENT:
      return exec_error::kNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return exec_error::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return exec_error::kAccessDenied;
    case ENOMEM:
    case E2BIG:
    case EAGAIN:
      return exec_error::kNotEnoughMemory;
    default:
      return exec_error::kBadFormat;
  }
}

int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& workingDirectory) {
  // An empty name would otherwise be searched for as "" along PATH.
  if (program.empty()) return exec_error::kNotFound;
  const bool handedOver = TheTerminal().HandOver();
  int dosError = 0;
  {
    IgnoreKeyboardSignals quiet;
    const pid_t pid = Spawn(program, arguments, workingDirectory);
    if (pid < 0) {
      dosError = DosErrorOfSpawn(-pid);
    } else {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  if (handedOver) TheTerminal().TakeBack();
  return dosError;
}

}  // namespace platform
