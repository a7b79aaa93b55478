#include "shared/run_log.h"

#include <cstdio>

#include "platform/console/clock.h"
#include "platform/console/screen_calls.h"
#include "platform/dos_error.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/service_point.h"

namespace kv {

namespace {

// "MM-DD-YYYY HH:MM:SS " at the time of day as the clock reads it.
std::string Stamp() {
  const auto seconds = static_cast<long>(TimeOfDay());
  char time[16];
  std::snprintf(time, sizeof time, " %02ld:%02ld:%02ld ", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
  return DateText() + time;
}

void Append(const std::string& logFile, std::string_view text) {
  DosFiles& files = *Sys().files;
  // Appended to, never emptied, never written through a link (kAppend refuses one).
  OpenDosFile file(files, files.Open(logFile, OpenMode::kAppend));
  files.WriteText(file.get(), Stamp() + std::string(text), true);
  file.Commit();
  file.Close();
}

}  // namespace

void StartRunLog(RunContext& run, const std::string& file, std::string_view firstLine) {
  run.logFile = file;
  try {
    Append(run.logFile, firstLine);
  } catch (const DosError&) {
    run.logFile.clear();
    throw;
  }
}

void LogLine(const RunContext& run, std::string_view text) {
  if (run.logFile.empty()) return;
  try {
    Append(run.logFile, text);
  } catch (const DosError&) {
  }
}

}  // namespace kv
