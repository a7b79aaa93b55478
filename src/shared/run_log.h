#pragma once
// The log of /LOG:FILE: what the run did, one CR LF line each, appended with the date
// and time ("12-31-2026 10:00:00 installed KV.EXE"). The file is opened for each line
// and closed again, so that a run cut off, and the second run of an upgrade, keep
// every line written before. Without /LOG nothing is written.
#include <string>
#include <string_view>

namespace kv {

// Starts the log at the DOS path `file` (resolved now: the run changes the current
// directory) with its first line. Throws DosError when the file cannot be opened for
// appending, and the run then has no log.
void StartRunLog(const std::string& file, std::string_view firstLine);
// Goes on with the log of the first run (the second run of an upgrade); "" for none.
void ContinueRunLog(const std::string& file);
// The log's DOS path, "" without one.
const std::string& RunLogFile();

// Appends `text` with the date and time, when there is a log. A line that cannot be
// written is passed over: the log must never stop the installation it describes.
void LogLine(std::string_view text);

}  // namespace kv
