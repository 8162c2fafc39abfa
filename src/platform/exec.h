#pragma once
// Running another program (the operator's text editor) on the operator's
// terminal and coming back.
#include <string>
#include <vector>

namespace platform {

// DOS error numbers a failed start is reported with.
namespace exec_error {
constexpr int kNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;
constexpr int kNotEnoughMemory = 8;
constexpr int kBadFormat = 11;
}  // namespace exec_error

// Runs program directly, never through a shell, with arguments as they are
// (each one argument of the program's, whatever characters it holds) and
// workingDirectory as its current directory, and waits for it to end. A
// program name without a slash is looked for along PATH. While it runs the
// terminal is handed to it (raw mode off, normal screen) and the keyboard's
// interrupt and quit keys act on it alone; afterwards the terminal is taken
// back and the screen repainted whole.
//
// Returns 0 when the program ran, whatever its own exit status; otherwise
// the DOS error number of why it could not be started (exec_error).
int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& workingDirectory);

// Runs the operator's text editor on arguments (the file to edit, or none),
// as RunProgram does. editorPath is tried first; when it names no program
// that can be run (not found, not executable, not a program), the editors
// the operator's environment names are tried in turn: $VISUAL, then $EDITOR
// (each split into the program and its own first arguments as a shell
// splits words, quotes kept and nothing expanded, then run directly, never
// through a shell), then nano, then vi, each with arguments after its own.
// The terminal is handed over once for all the tries.
//
// Returns 0 when one of them ran; otherwise the DOS error number of
// editorPath's start. A start refused for lack of memory is not retried with
// another program. ranInstead, when given, receives the name of the program
// that ran in editorPath's place, or nothing when editorPath ran or none did.
int RunEditor(const std::string& editorPath, const std::vector<std::string>& arguments,
              const std::string& workingDirectory, std::string* ranInstead = nullptr);

// The DOS error number for a start that failed with errno error.
int DosErrorOfSpawn(int error);

}  // namespace platform
