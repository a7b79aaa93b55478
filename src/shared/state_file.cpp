#include "shared/state_file.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/service_point.h"
#include "shared/run_state.h"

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

}  // namespace

std::string StateNumberLine(std::int16_t value) {
  // The magnitude of -32768 does not fit in 16 bits.
  const int wide = value;
  return (wide < 0 ? "-" : " ") + std::to_string(std::abs(wide)) + " ";
}

void SaveSetupState(const SetupState& state) {
  DosFiles& files = *Sys().files;
  const std::string path = StateFilePath();
  // Opening replaces an earlier file only once it succeeds, so a refused open keeps it.
  OpenDosFile file(files, path, OpenMode::kOutput);
  try {
    WriteStateLines(files, file.get(), state);
    file.Close();
  } catch (const DosError&) {
    // A StateFile cut short would make the next start resume with half the answers.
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

SetupState ReadStateFile() {
  const std::vector<std::string> lines = ReadStateLines(*Sys().files);
  std::array<std::int16_t, 6> values{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string& line = lines[i + 2];
    const std::optional<std::int16_t> value = ParseNumberLine(line);
    if (!value) Fault("line " + std::to_string(i + 3) + " is not a check-box value: \"" + line + "\".");
    values[i] = *value;
  }
  return SetupState{TargetDir::FromSaved(lines[0]), lines[1], AnswersFromValues(values)};
}

}  // namespace kv
