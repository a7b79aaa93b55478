#pragma once
// What the installation tests share: the nine pages on fresh test services (drive C
// for the installation, X the work drive), a package on the work drive with the
// migration tool and the fourteen warning texts beside the components a test asks
// for, and a run of program code to wherever it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/service_point.h"
#include "run/installation_run.h"
#include "shared/run_context.h"
#include "support/host_files.h"
#include "support/installation/recording_pages.h"
#include "support/packages/package_builder.h"
#include "support/screen_words.h"
#include "support/services/files_in_place.h"
#include "support/services/test_services.h"
#include "wizard/page_names.h"
#include "wizard/pages.h"
#include "wizard/run_pages.h"
#include "wizard/wizard_state.h"

namespace kv::test {

inline const std::vector<int> kWarningNumbers = {1, 2, 3, 4, 7, 9, 11, 12, 13, 18, 19, 20, 21, 22};

// Each warning text of the test package: two lines, the second indented; warning 9
// ends with an empty line, as some texts of the release do.
inline std::string WarningText(int n) {
  std::string text = "WARNING: finding number " + std::to_string(n) + "\r\n         and what to do about it\r\n";
  if (n == 9) text += "\r\n";
  return text;
}

// The items one warning adds to WarningList.
inline std::vector<std::string> WarningItems(int n) {
  std::vector<std::string> items = {"WARNING: finding number " + std::to_string(n), "         and what to do about it"};
  if (n == 9) items.push_back("");
  items.push_back("(#" + std::to_string(n) + ")");
  items.push_back("");
  return items;
}

inline const std::string kMigrationToolBytes = "#!/bin/sh\n# the migration tool of the test package\n";

// The first entry, the tool and the warning texts (all digit 0), then `components`.
inline std::vector<StoredFile> PackageWith(const std::vector<StoredFile>& components) {
  std::vector<StoredFile> files = {{"0TOBREK.GIF", "GIF89a"}, {"0KVUPD.EXE", kMigrationToolBytes}};
  for (const int n : kWarningNumbers) files.push_back({"0KVSWERRS." + std::to_string(n), WarningText(n)});
  files.insert(files.end(), components.begin(), components.end());
  return files;
}

// A parameter file whose first line is `first` and whose sixth is `line6`.
inline std::string ParameterFile(const std::string& first, const std::string& line6 = "C:\\KV\\AREAS") {
  return first + "\r\nline 2\r\nline 3\r\nline 4\r\nline 5\r\n" + line6 + "\r\n";
}

// Where a piece of program code ended: it returned, started a program in the setup
// program's place, or ended the program.
struct Outcome {
  bool returned = false;
  std::optional<StartedProgram> started;
  std::optional<int> exitStatus;
};

template <typename F>
Outcome RunToEnd(F run) {
  Outcome outcome;
  try {
    run();
    outcome.returned = true;
  } catch (const ProgramStartedInPlace& start) {
    outcome.started = start.started;
  } catch (const ProgramExit& exit) {
    outcome.exitStatus = exit.status;
  }
  return outcome;
}

inline TestServicesOptions InstallationDrives(std::string drives = "CX", std::string readOnly = "") {
  TestServicesOptions options;
  options.drives = std::move(drives);
  options.readOnlyDrives = std::move(readOnly);
  return options;
}

class InstallationTest : public ::testing::Test {
 protected:
  explicit InstallationTest(TestServicesOptions options = InstallationDrives()) : services_(std::move(options)) {
    CreateWizardPages();
    forms::EnterFormsDisplay();
    run_.package.path = PackagePathOn(WorkLetter());
    // The pages' first values: every component, "show issues", Windows alone.
    answers_ = AnswersFromPages();
  }

  char WorkLetter() const { return 'X'; }

  // What the run is given, as the wizard would give it.
  InstallationOrder Order() const { return InstallationOrder{SetupState{target_, "C:", answers_}, createDirFlag_, decisions_}; }
  RunStop Install(EntryMode mode) { return RunInstallation(run_, mode, Order(), pages_); }
  // The same run with its pages and boxes recorded in `recorded_`, nothing drawn, for
  // a test that needs only what reached the user.
  RunStop InstallRecorded(EntryMode mode) { return RunInstallation(run_, mode, Order(), recorded_); }

  void WritePackage(const std::vector<StoredFile>& files, char drive = 'X') {
    services_.WriteHostFile(drive, "tobrek.pak", LayOutPackage(files));
  }

  void SetComponents(int check1, int check2, int check3) {
    answers_.mainProgram = check1 == 1;
    answers_.internetUtilities = check2 == 1;
    answers_.htmlSamples = check3 == 1;
  }

  std::vector<std::string> WarningList() const {
    std::vector<std::string> items;
    for (int i = 0; i < forms::ListCount(page_name::kWarnings, control_name::kWarningList); ++i) {
      items.push_back(forms::ReadItem(page_name::kWarnings, control_name::kWarningList, i));
    }
    return items;
  }

  // The numbers of the warning blocks in the list, in order, read from their "(#n)":
  // of the warnings page's, or of the list the recorded run left.
  std::vector<int> WarningBlocks() const { return BlocksIn(WarningList()); }
  std::vector<int> RecordedWarningBlocks() const { return BlocksIn(recorded_.warnings); }
  static std::vector<int> BlocksIn(const std::vector<std::string>& list) {
    std::vector<int> numbers;
    for (const std::string& item : list) {
      if (item.size() > 3 && item.compare(0, 2, "(#") == 0 && item.back() == ')') {
        numbers.push_back(std::stoi(item.substr(2, item.size() - 3)));
      }
    }
    return numbers;
  }

  std::string ScreenText() const { return ScreenWords(services_.ScreenRows()); }

  bool HostExists(char letter, const std::string& relative) const {
    return std::filesystem::exists(services_.DriveDir(letter) / relative);
  }

  // Host names directly below a folder of a drive, sorted.
  std::vector<std::string> HostNames(char letter, const std::string& relative) const {
    std::vector<std::string> names;
    const std::filesystem::path dir = services_.DriveDir(letter) / relative;
    if (!std::filesystem::exists(dir)) return names;
    for (const auto& item : std::filesystem::directory_iterator(dir)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TestServices services_;
  // The run's context and the wizard's pages, as the start hands them to the run.
  RunContext run_;
  FormsRunPages pages_{run_};
  RecordingPages recorded_;
  TargetDir target_ = TargetDir::FromSaved("C:\\KV\\");
  SetupAnswers answers_;
  std::int16_t createDirFlag_ = 0;
  std::optional<RunDecisions> decisions_;  // a resumed run's record
};

// Every host file and folder below a drive, by path relative to it, sorted.
inline std::vector<std::string> AllHostFiles(const TestServices& services, char letter) {
  return EntriesBelow(services.DriveDir(letter));
}

}  // namespace kv::test
