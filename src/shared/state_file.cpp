#include "shared/state_file.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/service_point.h"
#include "platform/dos/dos_paths.h"
#include "shared/run_state.h"
#include "shared/work_files.h"

namespace kv {

namespace {

// Every line at its longest with its CR LF: a larger file is not one the program
// wrote, and is refused before it is read into memory.
constexpr std::int64_t kMaxStateFileBytes = kStateFileLines * static_cast<std::int64_t>(kMaxStateLineLength + 2);

[[noreturn]] void Fault(const std::string& what) { throw StateFileFault(StateFilePath() + ": " + what); }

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

// A number line as StateNumberLine writes it; nullopt for anything else.
std::optional<std::int16_t> ParseNumberLine(std::string_view line) {
  if (line.size() < 3 || line.size() > 7) return std::nullopt;
  if ((line.front() != ' ' && line.front() != '-') || line.back() != ' ') return std::nullopt;
  const std::string_view digits = line.substr(1, line.size() - 2);
  long magnitude = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
  }
  const long value = line.front() == '-' ? -magnitude : magnitude;
  if (value < INT16_MIN || value > INT16_MAX) return std::nullopt;
  return static_cast<std::int16_t>(value);
}

std::vector<std::string> ReadStateLines(DosFiles& files) {
  std::vector<std::string> lines;
  try {
    OpenDosFile file(files, StateFilePath(), OpenMode::kInput);
    const std::int64_t length = files.Length(file.get());
    if (length > kMaxStateFileBytes) {
      Fault("the file is " + std::to_string(length) + " bytes long, too long for a resume file.");
    }
    std::string line;
    while (files.ReadLine(file.get(), &line)) {
      if (lines.size() == kStateFileLines) Fault("the file has more than the 8 lines of a resume file.");
      if (line.size() > kMaxStateLineLength) {
        Fault("line " + std::to_string(lines.size() + 1) + " is longer than " +
              std::to_string(kMaxStateLineLength) + " characters.");
      }
      lines.push_back(line);
    }
    file.Close();
  } catch (const DosError& error) {
    Fault("the file cannot be read: " + error.reason() + ".");
  }
  if (lines.size() < kStateFileLines) {
    Fault("the file has " + std::to_string(lines.size()) + (lines.size() == 1 ? " line" : " lines") +
          ", not the 8 of a resume file.");
  }
  return lines;
}

// What is wrong with line 1 as a directory the directory page could have confirmed;
// empty when nothing is. Whether it exists is the run's business, not the file's.
std::string TargetDirFault(const std::string& line) {
  if (line.empty()) return "line 1 names no installation directory.";
  if (line.back() != '\\') return "line 1, \"" + line + "\", does not end in a backslash.";
  try {
    // The drive is only needed to resolve the text; any stands for the current one.
    const dos::DriveAndRest split = dos::SplitDrive(line, 2);
    const dos::DosPath path = dos::ResolvePath(line, split.drive, split.rest, {});
    for (std::size_t i = 0; i < path.parts.size(); ++i) dos::ComponentFields(path, i);
  } catch (const DosError& error) {
    return "line 1, \"" + line + "\", is not a DOS path (" + error.reason() + ").";
  }
  return {};
}

[[noreturn]] void RecordFault(const std::string& what) {
  throw StateFileFault(WorkFilePath(work_file::kDecisionRecord) + ": " + what);
}

constexpr std::size_t kDigestDigits = 16;

// One value a line, in the form of the StateFile's number lines, then the digest.
void WriteDecisionLines(DosFiles& files, FileHandle file, const RunDecisions& decisions) {
  files.WriteText(file, StateNumberLine(decisions.prepareDirectory ? 1 : 0), true);
  files.WriteText(file, StateNumberLine(decisions.removeStaleFiles ? 1 : 0), true);
  if (decisions.packageDigest) {
    char digits[kDigestDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llX", static_cast<unsigned long long>(*decisions.packageDigest));
    files.WriteText(file, digits, true);
  }
}

// 16 hexadecimal digits, as WriteDecisionLines writes them; nullopt for anything else.
std::optional<std::uint64_t> ParseDigestLine(std::string_view line) {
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

// Writes `path` through `write`; a write that fails half-way leaves no file.
template <typename Write>
void WriteWorkFile(DosFiles& files, const std::string& path, Write write) {
  // Made anew: never written through a link or into a file that appeared meanwhile.
  OpenDosFile file(files, path, OpenMode::kOutput, kMadeAnew);
  try {
    write(file.get());
    file.Close();
  } catch (const DosError&) {
    // A file cut short would make the next start resume with half the answers.
    try {
      file.Close();
    } catch (const DosError&) {
    }
    try {
      DeleteIfPresent(files, path);
    } catch (const DosError&) {
    }
    throw;
  }
}

}  // namespace

std::string StateNumberLine(std::int16_t value) {
  // The magnitude of -32768 does not fit in 16 bits.
  const int wide = value;
  return (wide < 0 ? "-" : " ") + std::to_string(std::abs(wide)) + " ";
}

void SaveSetupState(const SetupState& state) {
  DosFiles& files = *Sys().files;
  WriteWorkFile(files, StateFilePath(), [&](FileHandle file) { WriteStateLines(files, file, state); });
}

void CommitInstallation(const SetupState& state, const RunDecisions& decisions) {
  DosFiles& files = *Sys().files;
  WriteWorkFile(files, WorkFilePath(work_file::kDecisionRecord),
                [&](FileHandle file) { WriteDecisionLines(files, file, decisions); });
  SaveSetupState(state);
}

std::optional<RunDecisions> ReadRunDecisions() {
  DosFiles& files = *Sys().files;
  const std::string path = WorkFilePath(work_file::kDecisionRecord);
  if (!files.Exists(path)) return std::nullopt;
  std::vector<std::string> lines;
  try {
    OpenDosFile file(files, path, OpenMode::kInput);
    if (files.Length(file.get()) > 64) RecordFault("the file is too long for a decision record.");
    std::string line;
    while (files.ReadLine(file.get(), &line)) lines.push_back(line);
    file.Close();
  } catch (const DosError& error) {
    RecordFault("the file cannot be read: " + error.reason() + ".");
  }
  if (lines.size() != 2 && lines.size() != 3) {
    RecordFault("the file has " + std::to_string(lines.size()) + " lines, not 2 or 3.");
  }
  RunDecisions decisions;
  bool* const values[] = {&decisions.prepareDirectory, &decisions.removeStaleFiles};
  for (std::size_t i = 0; i < 2; ++i) {
    const std::optional<std::int16_t> value = ParseNumberLine(lines[i]);
    if (!value || (*value != 0 && *value != 1)) {
      RecordFault("line " + std::to_string(i + 1) + " is not 0 or 1: \"" + lines[i] + "\".");
    }
    *values[i] = *value == 1;
  }
  if (lines.size() == 3) {
    decisions.packageDigest = ParseDigestLine(lines[2]);
    if (!decisions.packageDigest) {
      RecordFault("line 3 is not a package digest of 16 hexadecimal digits: \"" + lines[2] + "\".");
    }
  }
  return decisions;
}

void DeleteStateFiles() {
  DosFiles& files = *Sys().files;
  DeleteIfPresent(files, WorkFilePath(work_file::kDecisionRecord));
  DeleteIfPresent(files, StateFilePath());
}

SetupState ReadStateFile() {
  const std::vector<std::string> lines = ReadStateLines(*Sys().files);
  std::array<std::int16_t, 6> values{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string& line = lines[i + 2];
    const std::optional<std::int16_t> value = ParseNumberLine(line);
    if (!value) Fault("line " + std::to_string(i + 3) + " is not a check-box value: \"" + line + "\".");
    values[i] = *value;
  }
  if (const std::string fault = TargetDirFault(lines[0]); !fault.empty()) Fault(fault);
  return SetupState{TargetDir::FromSaved(lines[0]), lines[1], AnswersFromValues(values)};
}

}  // namespace kv
