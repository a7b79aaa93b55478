#include "shared/state_file.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/run_signals.h"
#include "platform/service_point.h"
#include "shared/durable_run.h"
#include "shared/dos_path_check.h"
#include "shared/run_context.h"
#include "shared/run_log.h"
#include "shared/unattended.h"
#include "shared/work_files.h"

namespace kv {

namespace {

// Every line at its longest with its CR LF: a larger file is not one the program
// wrote, and is refused before it is read into memory.
constexpr std::int64_t kMaxStateFileBytes = kStateFileLines * static_cast<std::int64_t>(kMaxStateLineLength + 2);

// As long as a StateFile line may be: the record's last line is the log's DOS path.
constexpr std::size_t kDecisionLineLength = kMaxStateLineLength;

// `path`: the StateFile, which every fault names.
[[noreturn]] void Fault(const std::string& path, const std::string& what) {
  throw StateFileFault(path + ": " + what);
}

// Lines 3 to 8 in file order.
std::array<bool, 6> AnswerValues(const SetupAnswers& answers) {
  return {answers.mainProgram, answers.internetUtilities, answers.htmlSamples,
          answers.showIssues,  answers.windows,           answers.os2};
}

SetupAnswers AnswersFromValues(const std::array<std::int16_t, 6>& values) {
  SetupAnswers answers;
  answers.mainProgram = values[0] == 1;
  answers.internetUtilities = values[1] == 1;
  answers.htmlSamples = values[2] == 1;
  answers.showIssues = values[3] == 1;
  answers.windows = values[4] != 0;
  answers.os2 = values[5] != 0;
  return answers;
}

void WriteStateLines(DosFiles& files, FileHandle file, const SetupState& state) {
  files.WriteText(file, state.targetDir.WithBackslash(), true);
  files.WriteText(file, state.currentDrive, true);
  for (const bool value : AnswerValues(state.answers)) files.WriteText(file, StateNumberLine(value ? 1 : 0), true);
}

// A number line as a line reader takes it: with the blanks around it stripped, an
// optional minus and the digits of a 16-bit value (" 1 " as written, "1", "-1 ");
// nullopt for anything else.
std::optional<std::int16_t> ParseNumberLine(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  line = line.substr(first, line.find_last_not_of(' ') - first + 1);
  const bool negative = line.front() == '-';
  const std::string_view digits = negative ? line.substr(1) : line;
  if (digits.empty()) return std::nullopt;
  long magnitude = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > 32768) return std::nullopt;  // past 16 bits whatever follows
  }
  const long value = negative ? -magnitude : magnitude;
  if (value < INT16_MIN || value > INT16_MAX) return std::nullopt;
  return static_cast<std::int16_t>(value);
}

std::vector<std::string> ReadStateLines(DosFiles& files, const std::string& path) {
  std::vector<std::string> lines;
  try {
    OpenDosFile file(files, path, OpenMode::kInput);
    const std::int64_t length = files.Length(file.get());
    if (length > kMaxStateFileBytes) {
      Fault(path, "the file is " + std::to_string(length) + " bytes long, too long for a resume file.");
    }
    std::string line;
    while (files.ReadLine(file.get(), &line)) {
      // Empty lines after the eighth are what an editor or a copy may add; a reader
      // of eight lines never sees them.
      if (lines.size() >= kStateFileLines && line.empty()) continue;
      if (lines.size() == kStateFileLines) Fault(path, "the file has more than the 8 lines of a resume file.");
      if (line.size() > kMaxStateLineLength) {
        Fault(path, "line " + std::to_string(lines.size() + 1) + " is longer than " +
              std::to_string(kMaxStateLineLength) + " characters.");
      }
      lines.push_back(line);
    }
    file.Close();
  } catch (const DosError& error) {
    Fault(path, "the file cannot be read: " + error.reason() + ".");
  }
  if (lines.size() < kStateFileLines) {
    Fault(path, "the file has " + std::to_string(lines.size()) + (lines.size() == 1 ? " line" : " lines") +
          ", not the 8 of a resume file.");
  }
  return lines;
}

// Line 1 as the directory page confirms a directory: ending in a backslash, and a
// directory the setup could install to (resolved as DOS resolves it); what is wrong
// with its text otherwise. Whether it exists is the run's business, not the file's.
TargetDir TargetDirOf(const std::string& path, const std::string& line) {
  if (line.empty()) Fault(path, "line 1 names no installation directory.");
  if (line.back() != '\\') Fault(path, "line 1, \"" + line + "\", does not end in a backslash.");
  InstallDirText resolved = ResolveInstallDir(line);
  if (!resolved.dir) Fault(path, "line 1, \"" + line + "\", is no directory to install to: " + resolved.fault + ".");
  return *resolved.dir;
}

constexpr std::size_t kDigestDigits = 16;
// Line 3 of a record that goes on (RunDecisions::SecondRun) without a digest.
constexpr std::string_view kNoDigest = "-";
constexpr std::size_t kRecordLines = 5;

// One value a line, in the form of the StateFile's number lines, then the digest.
void WriteDecisionLines(DosFiles& files, FileHandle file, const RunDecisions& decisions) {
  files.WriteText(file, StateNumberLine(decisions.prepareDirectory ? 1 : 0), true);
  files.WriteText(file, StateNumberLine(decisions.removeStaleFiles ? 1 : 0), true);
  if (decisions.packageDigest) {
    char digits[kDigestDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llX", static_cast<unsigned long long>(*decisions.packageDigest));
    files.WriteText(file, digits, true);
  } else if (decisions.secondRun) {
    files.WriteText(file, kNoDigest, true);
  }
  if (!decisions.secondRun) return;
  const RunDecisions::SecondRun& second = *decisions.secondRun;
  files.WriteText(file, StateNumberLine(!second.unattended ? 0 : second.startMailer ? 3 : 1), true);
  if (!second.logFile.empty()) files.WriteText(file, second.logFile, true);
}

// 16 hexadecimal digits, as WriteDecisionLines writes them, blanks around them passed
// over as around a number; nullopt for anything else.
std::optional<std::uint64_t> ParseDigestLine(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  line = line.substr(first, line.find_last_not_of(' ') - first + 1);
  if (line.size() != kDigestDigits) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : line) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

// Writes `path` through `write`; a write that fails half-way leaves no file. The file
// is ours to remove only once it is made: a create that fails leaves whatever holds
// the name.
template <typename Write>
void WriteWorkFile(RunContext& run, DosFiles& files, const std::string& path, Write write) {
  // Made anew: never written through a link or into a file that appeared meanwhile.
  NoteNameChangedOf(run, path);
  std::optional<PendingOutput> output;  // before the file: closed, then removed
  OpenDosFile file(files, path, OpenMode::kOutput, kMadeAnew);
  output.emplace(files, path);
  // A file cut short would make the next start resume with half the answers.
  write(file.get());
  // Its bytes keep; its name keeps with the barrier that commits its folder.
  file.Commit();
  file.Close();
  output->Keep();
}

}  // namespace

std::string StateNumberLine(std::int16_t value) {
  // The magnitude of -32768 does not fit in 16 bits.
  const int wide = value;
  return (wide < 0 ? "-" : " ") + std::to_string(std::abs(wide)) + " ";
}

void SaveSetupState(RunContext& run, const SetupState& state) {
  DosFiles& files = *Sys().files;
  WriteWorkFile(run, files, run.StateFilePath(), [&](FileHandle file) { WriteStateLines(files, file, state); });
}

void CommitInstallation(RunContext& run, const SetupState& state, const RunDecisions& decisions) {
  DosFiles& files = *Sys().files;
  if (run.beforeCommit) run.beforeCommit();
  LogLine(run, std::string(decisions.prepareDirectory ? "a new installation" : "an upgrade") + " into " +
          state.targetDir.WithoutBackslash() + ": committed");
  // The run's mode and log go with it, for the second run the migration tool starts.
  RunDecisions recorded = decisions;
  if (run.unattended.active || !run.logFile.empty()) {
    recorded.secondRun = RunDecisions::SecondRun{run.unattended.active, run.unattended.startMailer, run.logFile};
  }
  WriteWorkFile(run, files, run.WorkFilePath(work_file::kDecisionRecord),
                [&](FileHandle file) { WriteDecisionLines(files, file, recorded); });
  SaveSetupState(run, state);
  SetEndBeforeCommit(nullptr);  // from here on the work files are the next start's
}

std::optional<RunDecisions> ReadRunDecisions(const RunContext& run) {
  DosFiles& files = *Sys().files;
  const std::string path = run.WorkFilePath(work_file::kDecisionRecord);
  if (!files.Exists(path)) return std::nullopt;
  // Two lines, then the digest when the run had one, then the run's mode and log for
  // the second run, read as the StateFile is: empty lines after them are none.
  std::vector<std::string> lines;
  try {
    OpenDosFile file(files, path, OpenMode::kInput);
    std::string line;
    bool cut = false;
    std::size_t empties = 0;  // empty lines since the last that was not
    while (files.ReadLineUpTo(file.get(), &line, kDecisionLineLength, &cut)) {
      if (cut) return std::nullopt;
      if (lines.size() < 2) {
        lines.push_back(line);
      } else if (line.empty()) {
        ++empties;
      } else if (empties > 0 || lines.size() == kRecordLines) {
        return std::nullopt;
      } else {
        lines.push_back(line);
      }
    }
    file.Close();
  } catch (const DosError&) {
    return std::nullopt;
  }
  if (lines.size() < 2) return std::nullopt;
  RunDecisions decisions;
  bool* const values[] = {&decisions.prepareDirectory, &decisions.removeStaleFiles};
  for (std::size_t i = 0; i < 2; ++i) {
    const std::optional<std::int16_t> value = ParseNumberLine(lines[i]);
    if (!value || (*value != 0 && *value != 1)) return std::nullopt;
    *values[i] = *value == 1;
  }
  if (lines.size() >= 3 && !(lines.size() >= 4 && lines[2] == kNoDigest)) {
    decisions.packageDigest = ParseDigestLine(lines[2]);
    if (!decisions.packageDigest) return std::nullopt;
  }
  if (lines.size() >= 4) {
    const std::optional<std::int16_t> mode = ParseNumberLine(lines[3]);
    if (!mode || (*mode != 0 && *mode != 1 && *mode != 3)) return std::nullopt;
    decisions.secondRun = RunDecisions::SecondRun{*mode != 0, *mode == 3, lines.size() == 5 ? lines[4] : std::string()};
  }
  return decisions;
}

void DeleteStateFiles(const RunContext& run) {
  DosFiles& files = *Sys().files;
  DeleteIfPresent(files, run.WorkFilePath(work_file::kDecisionRecord));
  DeleteIfPresent(files, run.StateFilePath());
}

SetupState ReadStateFile(const RunContext& run) {
  const std::string path = run.StateFilePath();
  const std::vector<std::string> lines = ReadStateLines(*Sys().files, path);
  std::array<std::int16_t, 6> values{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string& line = lines[i + 2];
    const std::optional<std::int16_t> value = ParseNumberLine(line);
    if (!value) Fault(path, "line " + std::to_string(i + 3) + " is not a check-box value: \"" + line + "\".");
    values[i] = *value;
  }
  return SetupState{TargetDirOf(path, lines[0]), lines[1], AnswersFromValues(values)};
}

}  // namespace kv
