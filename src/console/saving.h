#pragma once
// The operator's saves of whole files, and what the screen says when one
// fails: every editor saves through here, so a failed save never ends the
// program. The file keeps what it held, the edit stays in memory, and the
// screen the save came from goes on.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"

namespace console {

// Runs attempt (a save); when it fails, a window names fileName and the
// cause and waits for a key, and the screen comes back as it was. True when
// saved (or nothing needed saving).
bool SaveOrReport(std::string_view fileName, const std::function<common::SaveResult()>& attempt);

// Where a failed save is told instead of the window, for the commands that
// run without a screen: the file's name and the cause. Empty: the window.
using SaveFailureSink = std::function<void(std::string_view fileName, const std::string& cause)>;
void SetSaveFailureSink(SaveFailureSink sink);

// The one whole-file save of the editors: common::SaveWholeFile of bytes,
// reported as above.
bool SaveWholeFileOrReport(const std::string& path, std::string_view fileName, size_t recordSize,
                           const std::vector<uint8_t>& bytes);

// A file to be written that a node still holds after the retry rule: a
// window names it and its holder and asks R)etry or G)ive up. True to retry.
// (common::SetHeldFileChoice takes it.)
bool AskRetryOrGiveUp(const std::string& path);

// A window over the screen with title and lines (at most four), waiting for
// a key; the screen, the cursor and its colours come back as they were.
void ShowProblem(std::string_view title, const std::vector<std::string>& lines);

}  // namespace console
