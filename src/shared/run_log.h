#pragma once
// The log of /LOG:FILE: what the run did, one CR LF line each, appended with the date
// and time ("12-31-2026 10:00:00 installed KV.EXE"). The file is opened for each line
// and closed again, so that a run cut off, and the second run of an upgrade, keep
// every line written before. Without /LOG nothing is written. The log's path is the
// run's (RunContext::logFile); the second run of an upgrade takes it from its record.
#include <string>
#include <string_view>

#include "shared/run_context.h"

namespace kv {

// Starts the log of `run` at the DOS path `file` (resolved now: the run changes the
// current directory) with its first line. Throws DosError when the file cannot be
// opened for appending, and the run then has no log.
void StartRunLog(RunContext& run, const std::string& file, std::string_view firstLine);

// Appends `text` with the date and time, when `run` has a log. A line that cannot be
// written is passed over: the log must never stop the installation it describes.
void LogLine(const RunContext& run, std::string_view text);

}  // namespace kv
