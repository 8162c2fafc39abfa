#pragma once
// The file-result check with its ERROR.LOG, the texts of error codes, and the
// stops that end the program after an error.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace common {

std::string ErrorText(int code);

// Where ERROR.LOG is kept: the data directory (ending in '/'), set with it;
// the current directory until then ("").
void SetErrorLogDirectory(std::string directory);

// window 0 begins a step; then after each attempt: true on success, false to
// try again, and a stop (report, ERROR.LOG line, exit 1) when the window of
// hundredths is used up.
bool CheckFileResult(int32_t window, int32_t code, std::string_view fileName);

// "Runtime error N at PLACE." on the screen and again in the shell; exit code N.
// place names the operation that failed, e.g. "reading GAME.DAT".
[[noreturn]] void RuntimeError(int code, std::string_view place);

// Shows lines (plain, WriteRaw + new line each) and ends the program with
// exitCode; the lines are printed again in the shell after the terminal is
// given back.
[[noreturn]] void Halt(int exitCode, const std::vector<std::string>& lines);

}  // namespace common
