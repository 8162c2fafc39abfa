/*
 * Turns failed results into a report and the end of the program. CheckFileResult is called first
 * with window 0 to record the step's start time in StepStart, then after each attempt. It returns
 * true on success and false while the window of hundredths lasts. After that it shows the error,
 * appends it to ERROR.LOG in errorLogDirectory, and stops with exit 1. RuntimeError and Halt print
 * their lines and stop at once.
 */
#include "common/errors.h"

#include <string>
#include <utility>

#include "common/clock.h"
#include "common/files.h"
#include "common/format.h"
#include "platform/screen.h"
#include "platform/stop.h"

namespace common {
namespace {

// One table entry: a code and its text; ErrorText takes the first entry whose code matches.
struct ErrorName {
  int code;
  const char* text;
};

// DOS codes, the file layer's own, critical errors and run-time stops.
constexpr ErrorName kErrorNames[] = {
    {1, "Invalid function number"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {12, "Invalid file access code"},
    {15, "Invalid drive number"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {18, "No more files"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {150, "Disk is write-protected"},
    {151, "Bad drive request struct length"},
    {152, "Drive not ready"},
    {154, "CRC error in data"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Sector Not Found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
    {163, "Strange Ass Error?! (unknown)"},
    {200, "Division by zero"},
    {201, "Range check error"},
    {202, "Stack overflow error"},
    {203, "Heap overflow error"},
    {204, "Invalid pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Invalid floating point operation"},
    {208, "Overlay manager not installed"},
    {209, "Overlay file read error"},
    {210, "Object not initialized"},
    {211, "Call to abstract method"},
    {212, "Stream registration error"},
    {213, "Collection index out of range"},
    {214, "Collection overflow error"},
    {215, "Arithmetic overflow error"},
    {216, "General Protection fault"},
    {255, "Control Break Exit"},
};

// Hundredths in a day, added back when a reading taken after midnight comes out smaller than
// StepStart.
constexpr int32_t kHundredthsPerDay = 8640000;

// Start of the step that CheckFileResult watches, in hundredths since midnight.
int32_t StepStart = 0;
// Empty until SetErrorLogDirectory, so ERROR.LOG is then resolved against the current directory.
std::string errorLogDirectory;

void WriteLine(const std::string& line) {
  platform::WriteRaw(line);
  platform::WriteRaw("\r\n");
}

}  // namespace

void SetErrorLogDirectory(std::string directory) {
  errorLogDirectory = std::move(directory);
}

// A linear scan of the table; a code it lacks, such as 7, gives "Unknown Error".
std::string ErrorText(int code) {
  for (const ErrorName& name : kErrorNames) {
    if (name.code == code) return name.text;
  }
  return "Unknown Error";
}

bool CheckFileResult(int32_t window, int32_t code, std::string_view fileName) {
  if (window == 0) {
    StepStart = HundredthsSinceMidnight();
    return false;
  }
  // Success ends the step at once, however much of the window is left.
  if (code == 0) return true;
  int32_t passed = HundredthsSinceMidnight() - StepStart;
  // Example: StepStart 8639900 (23:59:59.00) and a reading of 50 give -8639850 + 8640000 = 150.
  if (passed < 0) passed += kHundredthsPerDay;  // midnight came in between
  // Reaching the window exactly still allows another try: window 300 with passed 300 returns
  // false.
  if (passed <= window) return false;

  // Built once, so the screen, the log and the stop all carry the same text.
  const std::string message =
      VisibleText("  `bERROR`8 `%" + DecimalText(code) + " `9with file `!" + std::string(fileName) +
                  " `9" + ErrorText(static_cast<int>(code)));
  platform::WriteRaw("\r\n");
  WriteLine(message);
  // The log line gets a clock stamp, and ResolveDataPath reuses an existing ERROR.LOG under any
  // spelling of its name.
  AppendLine(VisibleText(ClockStamp()) + " " + message,
             ResolveDataPath(errorLogDirectory, "ERROR.LOG"));
  // A stop after an error never reports success to the shell.
  platform::StopProgram(1, {message});
}

void RuntimeError(int code, std::string_view place) {
  // Example: code 100 and "reading GAME.DAT" give "Runtime error 100 at reading GAME.DAT." and
  // exit code 100.
  const std::string line =
      "Runtime error " + std::to_string(code) + " at " + std::string(place) + ".";
  WriteLine(line);
  platform::StopProgram(code, {line});
}

void Halt(int exitCode, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) WriteLine(line);
  platform::StopProgram(exitCode, lines);
}

}  // namespace common
