#include "platform/exec.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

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

namespace {

// One program to try: its name and the arguments that come before the
// caller's.
struct Candidate {
  std::string program;
  std::vector<std::string> ownArguments;
};

// Hands the terminal over, starts the first candidate that can be started
// with its own arguments followed by arguments, waits for it and takes the
// terminal back. shouldTryNext says whether a failed start (its DOS error)
// goes on to the next candidate. Returns 0 when a program ran, else the DOS
// error of the first candidate's start.
int RunFirstThatStarts(const std::vector<Candidate>& candidates,
                       const std::vector<std::string>& arguments,
                       const std::string& workingDirectory, bool (*shouldTryNext)(int dosError),
                       std::string* ranInstead = nullptr) {
  const bool handedOver = TheTerminal().HandOver();
  int firstError = 0;
  {
    IgnoreKeyboardSignals quiet;
    for (const Candidate& candidate : candidates) {
      // An empty name would otherwise be searched for as "" along PATH.
      int dosError = exec_error::kNotFound;
      if (!candidate.program.empty()) {
        std::vector<std::string> all = candidate.ownArguments;
        all.insert(all.end(), arguments.begin(), arguments.end());
        const pid_t pid = Spawn(candidate.program, all, workingDirectory);
        if (pid >= 0) {
          SetProgramOnTerminal(pid);
          int status = 0;
          while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
          }
          SetProgramOnTerminal(0);
          firstError = 0;
          if (ranInstead != nullptr && &candidate != &candidates.front())
            *ranInstead = candidate.program;
          break;
        }
        dosError = DosErrorOfSpawn(-pid);
      }
      if (&candidate == &candidates.front()) firstError = dosError;
      if (!shouldTryNext(dosError)) break;
    }
  }
  if (handedOver) TheTerminal().TakeBack();
  return firstError;
}

bool NeverNext(int) {
  return false;
}

// A program that is not there, or not one that can be run: another may be.
// Too little memory for it is not helped by another program.
bool NextUnlessMemory(int dosError) {
  return dosError != exec_error::kNotEnoughMemory;
}

// Splits an editor command as a shell splits words, without expanding
// anything: blanks separate words; 'single quotes' keep everything up to the
// next one; "double quotes" keep everything, a backslash there escaping only
// $ ` " \ and a new line; a backslash elsewhere keeps the next character.
// An unclosed quote names no command: nothing.
std::vector<std::string> SplitAsAShellDoes(const char* text) {
  std::vector<std::string> words;
  if (text == nullptr) return words;
  std::string word;
  bool inWord = false;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == ' ' || *c == '\t' || *c == '\n') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      continue;
    }
    if (*c == '\\' && c[1] == '\n') {  // a line continued
      ++c;
      continue;
    }
    inWord = true;
    if (*c == '\\') {
      if (c[1] == '\0') break;
      word += *++c;
    } else if (*c == '\'') {
      const char* close = std::strchr(c + 1, '\'');
      if (close == nullptr) return {};
      word.append(c + 1, close);
      c = close;
    } else if (*c == '"') {
      for (++c;; ++c) {
        if (*c == '\0') return {};
        if (*c == '"') break;
        if (*c == '\\' && c[1] != '\0' && std::strchr("$`\"\\\n", c[1]) != nullptr) {
          ++c;
          if (*c == '\n') continue;
        }
        word += *c;
      }
    } else {
      word += *c;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

}  // namespace

int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& workingDirectory) {
  if (program.empty()) return exec_error::kNotFound;
  return RunFirstThatStarts({{program, {}}}, arguments, workingDirectory, NeverNext);
}

int RunEditor(const std::string& editorPath, const std::vector<std::string>& arguments,
              const std::string& workingDirectory, std::string* ranInstead) {
  if (ranInstead != nullptr) ranInstead->clear();
  std::vector<Candidate> candidates = {{editorPath, {}}};
  for (const char* named : {getenv("VISUAL"), getenv("EDITOR")}) {
    const std::vector<std::string> words = SplitAsAShellDoes(named);
    if (!words.empty()) candidates.push_back({words.front(), {words.begin() + 1, words.end()}});
  }
  candidates.push_back({"nano", {}});
  candidates.push_back({"vi", {}});
  return RunFirstThatStarts(candidates, arguments, workingDirectory, NextUnlessMemory, ranInstead);
}

}  // namespace platform
