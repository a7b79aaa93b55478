// A power cut at each change a setup makes to the disk, on the built KV299.EXE run as
// a user runs it (headless, a key script, temporary drive C:): a typical fresh
// install, and the upgrade of that installation (beside files of older releases) in
// two runs (the wizard, the migration tool, the resumed run, the mailer), the latter
// also with the resume file's record damaged by the cut. Each case cuts the run right after its
// Nth change (KV_CUT_AFTER), then starts the setup again as the user would until it
// finishes: with nothing first, and with the wizard's keys when that start shows the
// wizard. Its end must be the uninterrupted run's: the same tree byte for byte, no
// work file left, the migration tool started once.
//
// Each scenario runs in both modes of the cut: as the process ending (KV_CUT_MODE
// kill, the host keeping all it was given) and as a power cut (KV_CUT_MODE power: the
// DOS layer first undoes whatever was not committed, file bytes and folder names).
//
// The cut points are learnt when the program starts, from an uninterrupted run that
// only counts (KV_CUT_AFTER=count, KV_CUT_LOG), and each becomes a test named after
// its change: Cut039_KVUPD_write_korvane_prm, say, the 39th change of the upgrade,
// made by the migration tool. Commits are logged too, but they are no cut points. The
// spread the CI runs (the first and last few, every kSpreadStep-th) is in the suites
// FreshInstall, Upgrade, UpgradeRecordDamaged, FreshInstallPower and UpgradePower,
// the other points in the same names with Rest.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/host_process.h"
#include "support/screen_log.h"
#include "support/screen_words.h"
#include "support/tool_paths.h"

namespace {

namespace fs = std::filesystem;
using kv::test::LoggedScreen;
using kv::test::ProcessResult;
using kv::test::ReadFile;

using kv::test::kSetupExe;

constexpr int kCutStatus = 9;       // the status of a power cut (platform/dos/power_cut.h)
constexpr int kScriptEnded = 3;     // headless: the program waited for a key the script had not
constexpr int kMaxUserStarts = 3;   // starts after the cut before the test gives up
constexpr int kSpreadStep = 4;      // of the spread: every kSpreadStep-th cut point
constexpr int kSpreadEnds = 4;      // and the first and last few

// The countdown lasts ten seconds; then the logo is up and any key ends it.
constexpr const char* kPastTheLogo = "wait:11 Space ";
constexpr const char* kMailer = "C:\\KV\\KV.EXE";
constexpr const char* kMailerLabel = "KV";  // its changes' program (ProgramLabel)
constexpr const char* kMigrationTool = "C:\\KVUPD.EXE";
constexpr const char* kWelcome = "This wizard will install Korvane";

// ---- the drive of one setup, and its starts ------------------------------------------

// Files below a folder with their bytes, and its folders, as "DIR/NAME" paths.
struct Tree {
  std::map<std::string, std::string> files;
  std::set<std::string> folders;
};

Tree TreeBelow(const fs::path& root) {
  Tree tree;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(item.path(), root).string();
    if (item.is_directory()) {
      tree.folders.insert(name);
    } else {
      tree.files[name] = ReadFile(item.path());
    }
  }
  return tree;
}

// What one start did: its end, its program starts (KV_EXEC_LOG lines) and its screens.
struct Start {
  std::string what;  // for the record of a case
  ProcessResult result;
  std::vector<std::string> programs;  // the DOS path of each program it started, in order
  std::vector<LoggedScreen> screens;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Drive C: in a folder of its own with KV299.EXE in its root, the logs beside it.
class Machine {
 public:
  Machine() {
    fs::create_directories(Drive());
    fs::create_directories(Logs());
    fs::copy_file(kSetupExe, Drive() / "KV299.EXE");
    ::chmod((Drive() / "KV299.EXE").c_str(), 0755);
  }

  fs::path Drive() const { return root_.path() / "c"; }
  fs::path Logs() const { return root_.path() / "log"; }

  // KV299.EXE started from the root of C:, as the user starts it, with `keys`.
  Start Setup(const std::string& what, const std::string& keys, std::map<std::string, std::string> settings = {}) {
    return Run(what, Drive() / "KV299.EXE", Drive(), keys, std::move(settings));
  }
  // The installed mailer started in its directory; the host needs its execute bit,
  // which the setup gives it when it starts it.
  Start Mailer(const std::string& what) {
    ::chmod((Drive() / "KV/KV.EXE").c_str(), 0755);
    return Run(what, Drive() / "KV/KV.EXE", Drive() / "KV", "", {});
  }

 private:
  Start Run(const std::string& what, const fs::path& program, const fs::path& cwd, const std::string& keys,
            std::map<std::string, std::string> settings) {
    const std::string n = std::to_string(++starts_);
    const fs::path execLog = Logs() / ("exec-" + n + ".log");
    const fs::path screenLog = Logs() / ("screen-" + n + ".txt");
    settings["KV_CONSOLE"] = "headless";
    settings["KV_DRIVES"] = "C=" + Drive().string();
    settings["KV_KEYS"] = keys;
    settings["KV_CLOCK_START"] = "36000";
    settings["KV_EXEC_LOG"] = execLog.string();
    settings["KV_SCREEN_LOG"] = screenLog.string();
    Start start;
    start.what = what;
    start.result = kv::test::RunProcess({program.string()}, cwd, settings);
    if (fs::exists(execLog)) {
      for (const std::string& line : Lines(ReadFile(execLog))) start.programs.push_back(line.substr(0, line.find('\t')));
    }
    start.screens = kv::test::ReadScreenLog(screenLog);
    return start;
  }

  kv::test::TempDir root_;
  int starts_ = 0;
};

// ---- the scenarios -------------------------------------------------------------------

enum class CutMode { kKill, kPower };

struct Scenario {
  std::string name;
  CutMode mode = CutMode::kKill;
  // The wizard as the user answers it, from a plain start.
  std::string keys;
  // What is on the drive before: for the upgrade, the fresh install done.
  std::function<bool(Machine&, std::string*)> prepare;
  int migrations = 0;  // the migration tool's starts of the uninterrupted run
  // The cut also damages the resume file's record (kvsetup.dec), as a power cut in
  // its write may leave it: only the cuts while it exists are tried.
  bool damageRecord = false;
};

// Welcome Next, directory Next on C:\KV, Yes (create it), Typical, ready-to-copy Next.
const std::string kFreshKeys = std::string(kPastTheLogo) + "Enter Enter Enter Enter Enter";
// Welcome Next, directory Next (the installation there), Upgrade, ready-to-copy Next;
// what the setup itself installed gives no warning.
const std::string kUpgradeKeys = std::string(kPastTheLogo) + "Enter Enter Enter Enter";

bool Finished(const Start& start) {
  return start.result.status == 0 && !start.programs.empty() && start.programs.back() == kMailer;
}

std::string Describe(const Start& start) {
  std::string text = start.what + ": status " + std::to_string(start.result.status) + ", started";
  if (start.programs.empty()) text += " nothing";
  for (const std::string& program : start.programs) text += " " + program;
  // The last screen that says something: a finish clears the screen before the mailer.
  for (auto screen = start.screens.rbegin(); screen != start.screens.rend(); ++screen) {
    const std::string words = kv::test::ScreenWords(screen->rows);
    if (words.empty()) continue;
    text += "; last screen: " + words;
    break;
  }
  if (!start.result.err.empty()) text += "; stderr: " + start.result.err;
  return text + "\n";
}

bool NoPreparation(Machine&, std::string*) { return true; }

bool FreshInstallDone(Machine& machine, std::string* why) {
  const Start start = machine.Setup("the first installation", kFreshKeys);
  if (Finished(start)) return true;
  *why = "the fresh install before the upgrade did not finish: " + Describe(start);
  return false;
}

// The fresh install, and files of older releases beside it that the upgrade removes
// as stale and nothing of the release replaces: one in the order before KV.EXE, two
// after it.
bool FreshInstallWithOldFiles(Machine& machine, std::string* why) {
  if (!FreshInstallDone(machine, why)) return false;
  for (const char* name : {"KV05.250", "KORVANE.MSG", "RURIDE.DAT"}) {
    kv::test::WriteFile(machine.Drive() / "KV" / name, std::string("of an older release: ") + name);
  }
  return true;
}

const std::vector<Scenario>& Scenarios() {
  static const std::vector<Scenario> scenarios = {
      {"FreshInstall", CutMode::kKill, kFreshKeys, NoPreparation},
      {"Upgrade", CutMode::kKill, kUpgradeKeys, FreshInstallWithOldFiles, 1},
      // An upgrade decides without its record as with it: the stale files it removes
      // are those over an installed KV.EXE, which the copy never leaves missing.
      {"UpgradeRecordDamaged", CutMode::kKill, kUpgradeKeys, FreshInstallWithOldFiles, 1, true},
      {"FreshInstallPower", CutMode::kPower, kFreshKeys, NoPreparation},
      {"UpgradePower", CutMode::kPower, kUpgradeKeys, FreshInstallWithOldFiles, 1},
  };
  return scenarios;
}

// The settings of a cut run (`cutAfter` a number or count) on `machine`.
std::map<std::string, std::string> CutSettings(const Scenario& scenario, const Machine& machine,
                                               const std::string& cutAfter, const fs::path& log) {
  std::map<std::string, std::string> settings = {{"KV_CUT_AFTER", cutAfter}, {"KV_CUT_LOG", log.string()}};
  if (scenario.mode == CutMode::kPower) {
    settings["KV_CUT_MODE"] = "power";
    // Beside the drive, on its file system: deleted files are kept there as links.
    settings["KV_CUT_JOURNAL"] = (machine.Logs() / "journal").string();
  }
  return settings;
}

// A line of KV_CUT_LOG that is a commit, not a change.
bool IsCommit(const std::string& line) { return line.rfind("commit", 0) == 0; }

// ---- the cut points of a scenario ----------------------------------------------------

// One change of an uninterrupted run as KV_CUT_LOG gives it, with the program that
// made it ("KV299", "KVUPD", "KV299_2" for the setup's second start, "KV").
struct Change {
  std::string line;  // "write\tC:\\tobrek.pak"
  std::string program;
  bool lastBeforeMigrationTool = false;  // nothing changed between it and the tool's start
  // The setup's last change (the resume file deleted) or one of the mailer's: the
  // setup has finished, what is left is the mailer's start.
  bool setupFinished = false;
};

struct CutPoints {
  std::vector<Change> changes;
  std::vector<std::string> log;  // every line of the uninterrupted run's KV_CUT_LOG
  std::string failure;  // why they could not be learnt
};

std::string ProgramLabel(const std::string& dosPath, std::map<std::string, int>* seen) {
  std::string name = dosPath.substr(dosPath.find_last_of('\\') + 1);
  name = name.substr(0, name.find('.'));
  const int count = ++(*seen)[name];
  return count == 1 ? name : name + "_" + std::to_string(count);
}

CutPoints LearnCutPoints(const Scenario& scenario) {
  CutPoints points;
  if (!fs::exists(kSetupExe)) {
    points.failure = kSetupExe.string() + " is not built";
    return points;
  }
  Machine machine;
  if (!scenario.prepare(machine, &points.failure)) return points;
  const fs::path log = machine.Logs() / "changes.log";
  const Start start = machine.Setup("the uninterrupted run", scenario.keys, CutSettings(scenario, machine, "count", log));
  if (!Finished(start)) {
    points.failure = "the uninterrupted run did not finish: " + Describe(start);
    return points;
  }
  std::map<std::string, int> seen;
  std::string program = ProgramLabel("KV299.EXE", &seen);
  points.log = Lines(fs::exists(log) ? ReadFile(log) : "");
  for (const std::string& line : points.log) {
    if (line.rfind("start\t", 0) == 0) {
      const std::string started = line.substr(6);
      if (started == kMigrationTool && !points.changes.empty()) points.changes.back().lastBeforeMigrationTool = true;
      if (started == kMailer && !points.changes.empty()) points.changes.back().setupFinished = true;
      program = ProgramLabel(started, &seen);
      continue;
    }
    if (IsCommit(line)) continue;
    points.changes.push_back({line, program, false, program == kMailerLabel});
  }
  if (points.changes.empty()) points.failure = "the uninterrupted run logged no change in " + log.string();
  return points;
}

// What a test name may hold of a text: letters and digits, "_" for the rest.
std::string NamePart(const std::string& text) {
  std::string part;
  for (const char ch : text) part += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  while (!part.empty() && part.back() == '_') part.pop_back();
  return part;
}

// "Cut039_KVUPD_write_korvane_prm": the number, the program, the operation and the
// names of the files, "rename_KVNEW_to_KV_EXE" for a rename.
std::string CutName(int n, const Change& change) {
  const std::string number = std::to_string(n);
  std::string name = "Cut" + std::string(number.size() < 3 ? 3 - number.size() : 0, '0') + number + "_" +
                     change.program;
  std::istringstream fields(change.line);
  std::string operation;
  std::getline(fields, operation, '\t');
  name += "_" + NamePart(operation);
  bool first = true;
  for (std::string path; std::getline(fields, path, '\t'); first = false) {
    name += (first ? "_" : "_to_") + NamePart(path.substr(path.find_last_of('\\') + 1));
  }
  return name;
}

// ---- the checks of one end -----------------------------------------------------------

// A name as DOS compares it.
std::string Upper(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

// The setup's work files, wherever they are left: the package copy, the resume file and
// the record beside it, the migration tool's, the parameter file's and the logo's
// copies, a temporary copy.
std::vector<std::string> WorkFilesLeft(const Tree& tree) {
  std::vector<std::string> left;
  for (const auto& [path, bytes] : tree.files) {
    const std::string name = Upper(path.substr(path.find_last_of('/') + 1));
    const bool temporaryCopy = name.rfind("KVNEW", 0) == 0 && name.ends_with(".$$$");
    if (temporaryCopy || name == "TOBREK.PAK" || name == "KVSETUP.INS" || name == "KVSETUP.DEC" ||
        name == "KVUPD.EXE" || name == "KVSETUP.PRM" || name == "TOBREK.GIF" || name == "KVSETUP.TMP" ||
        name == "TEST.$$$") {
      left.push_back(path);
    }
  }
  return left;
}

// What differs between the end and the uninterrupted run's, one line a difference.
std::string Differences(const Tree& end, const Tree& expected) {
  std::ostringstream said;
  for (const auto& [name, bytes] : expected.files) {
    const auto found = end.files.find(name);
    if (found == end.files.end()) {
      said << "  missing: " << name << "\n";
    } else if (found->second != bytes) {
      said << "  not as it should be: " << name << " (" << found->second.size() << " bytes, expected "
           << bytes.size() << ")\n";
    }
  }
  for (const auto& [name, bytes] : end.files) {
    if (expected.files.count(name) == 0) said << "  not expected: " << name << " (" << bytes.size() << " bytes)\n";
  }
  for (const std::string& folder : expected.folders) {
    if (end.folders.count(folder) == 0) said << "  missing folder: " << folder << "\n";
  }
  for (const std::string& folder : end.folders) {
    if (expected.folders.count(folder) == 0) said << "  folder not expected: " << folder << "\n";
  }
  return said.str();
}

// True when the root of `drive` holds `name` in any letter case, as DOS would find it.
bool HoldsFile(const fs::path& drive, const std::string& name) {
  for (const auto& item : fs::directory_iterator(drive)) {
    if (Upper(item.path().filename().string()) == Upper(name)) return true;
  }
  return false;
}

// A start that found the resume file cut off in the middle of its write: it names the
// file, deletes it and fails, so that the next start runs the wizard afresh.
bool EndedOnABrokenResumeFile(const Start& start, const fs::path& drive) {
  return start.result.status == 1 && Upper(start.result.out + start.result.err).find("KVSETUP.INS") != std::string::npos &&
         !HoldsFile(drive, "kvsetup.ins");
}

int StartsOf(const std::vector<Start>& starts, const std::string& program) {
  int count = 0;
  for (const Start& start : starts) count += static_cast<int>(std::count(start.programs.begin(), start.programs.end(), program));
  return count;
}

// Cuts the record in the root of `drive` to its first line, which alone is no record.
void DamageRecord(const fs::path& drive) {
  for (const auto& item : fs::directory_iterator(drive)) {
    if (Upper(item.path().filename().string()) != "KVSETUP.DEC") continue;
    const std::string bytes = ReadFile(item.path());
    fs::resize_file(item.path(), std::min<std::uintmax_t>(bytes.size(), bytes.find('\n') + 1));
  }
}

// True when `line` (a change of KV_CUT_LOG) creates or deletes the record.
bool MakesRecord(const std::string& line) { return Upper(line).rfind("CREATE\t", 0) == 0 && Upper(line).ends_with("KVSETUP.DEC"); }
bool DeletesRecord(const std::string& line) { return Upper(line).rfind("DELETE\t", 0) == 0 && Upper(line).ends_with("KVSETUP.DEC"); }

// ---- one cut point -------------------------------------------------------------------

class CutPointTest : public ::testing::Test {
 public:
  CutPointTest(const Scenario& scenario, int n, Change change)
      : scenario_(scenario), n_(n), change_(std::move(change)) {}

  void TestBody() override {
    // The end every case must reach: the run that nothing interrupts.
    Machine reference;
    std::string why;
    ASSERT_TRUE(scenario_.prepare(reference, &why)) << why;
    const Tree before = TreeBelow(reference.Drive());
    ASSERT_TRUE(Finished(reference.Setup("the uninterrupted run", scenario_.keys)));
    Tree expected = TreeBelow(reference.Drive());
    // A cut between the resume file's last write and the tool's start cannot be told
    // from a cut while the tool runs: the next start resumes without the tool, and the
    // settings stay as they were.
    int migrations = scenario_.migrations;
    if (scenario_.mode == CutMode::kKill && change_.lastBeforeMigrationTool) {
      migrations = 0;
      expected.files["KV/korvane.prm"] = before.files.at("KV/korvane.prm");
    }
    // A power cut keeps nothing of the first run before its last commits, so the next
    // start runs the wizard and the tool again; one while the tool runs loses what the
    // tool had not committed, and the resumed run cannot tell.
    if (scenario_.mode == CutMode::kPower && change_.program == "KVUPD") {
      expected.files["KV/korvane.prm"] = before.files.at("KV/korvane.prm");
    }

    Machine machine;
    ASSERT_TRUE(scenario_.prepare(machine, &why)) << why;
    std::vector<Start> starts;
    const fs::path log = machine.Logs() / "changes.log";
    starts.push_back(machine.Setup("the run cut after change " + std::to_string(n_), scenario_.keys,
                                   CutSettings(scenario_, machine, std::to_string(n_), log)));
    std::vector<std::string> changes;
    for (const std::string& line : Lines(fs::exists(log) ? ReadFile(log) : "")) {
      if (line.rfind("start\t", 0) != 0 && !IsCommit(line)) changes.push_back(line);
    }
    ASSERT_EQ(starts.back().result.status, kCutStatus) << "not cut: " << Describe(starts.back());
    ASSERT_EQ(changes.size(), static_cast<std::size_t>(n_)) << "a cut after another number of changes";
    ASSERT_EQ(changes.back(), change_.line) << "the run changed the disk otherwise than the uninterrupted run";
    if (scenario_.damageRecord) DamageRecord(machine.Drive());

    // The user starts again: the mailer, when the setup had finished (the next start
    // of the setup would be an installation the user asks for anew); otherwise the
    // setup, with nothing, and once it shows the wizard with its keys. A start that
    // neither finishes nor finds a broken resume file is a failure the user would see.
    // After a power cut the setup has finished only once the StateFile's delete was
    // committed, which the setup's last change, the delete itself, is not yet.
    const bool setupFinished = change_.setupFinished && (scenario_.mode == CutMode::kKill || change_.program == kMailerLabel);
    bool finished = false;
    std::string failedStarts;
    if (setupFinished) {
      starts.push_back(machine.Mailer("the mailer started again"));
      finished = starts.back().result.status == 0;
      if (!finished) failedStarts += Describe(starts.back());
    }
    for (int user = 1; !finished && user <= kMaxUserStarts; ++user) {
      const std::string start = "start " + std::to_string(user) + " after the cut";
      starts.push_back(machine.Setup(start, ""));
      const Start& plain = starts.back();
      if (plain.result.status == kScriptEnded && !plain.screens.empty() &&
          kv::test::Shows(plain.screens.back(), kWelcome)) {
        starts.push_back(machine.Setup(start + ", the wizard answered", scenario_.keys));
      }
      finished = Finished(starts.back());
      if (!finished && !EndedOnABrokenResumeFile(starts.back(), machine.Drive())) {
        failedStarts += Describe(starts.back());
      }
    }
    std::string record;
    for (const Start& start : starts) record += Describe(start);
    SCOPED_TRACE("cut after " + change_.line + " (change " + std::to_string(n_) + ", in " + change_.program +
                 ")\n" + record);

    EXPECT_TRUE(finished) << "no end after " << kMaxUserStarts << " starts";
    EXPECT_TRUE(failedStarts.empty()) << "starts after the cut that neither finished nor found a broken resume file:\n"
                                      << failedStarts;
    const Tree end = TreeBelow(machine.Drive());
    const std::vector<std::string> left = WorkFilesLeft(end);
    EXPECT_TRUE(left.empty()) << "work files left: " << testing::PrintToString(left);
    const std::string differences = Differences(end, expected);
    EXPECT_TRUE(differences.empty()) << "the end is not the uninterrupted run's:\n" << differences;
    EXPECT_EQ(StartsOf(starts, kMigrationTool), migrations) << "the migration tool's starts";
  }

 private:
  const Scenario& scenario_;
  int n_;
  Change change_;
};

// The order of the commits in the uninterrupted run, as a strict reading of its
// system calls would judge it: each temporary committed before its rename; the
// record, the StateFile and the root committed before the first folder of the
// preparation and before the migration tool starts; the installation directory
// committed before the StateFile goes; the root after that, before the mailer starts.
class CommitOrderTest : public ::testing::Test {
 public:
  explicit CommitOrderTest(std::vector<std::string> log) : log_(std::move(log)) {}

  void TestBody() override {
    std::set<std::string> committed;  // files committed since their last change, and folders
    bool stateFileDeleted = false;
    bool sawStateFile = false;
    for (std::size_t i = 0; i < log_.size(); ++i) {
      const std::string& line = log_[i];
      SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + line);
      std::istringstream fields(line);
      std::string operation, path, target;
      std::getline(fields, operation, '\t');
      std::getline(fields, path, '\t');
      std::getline(fields, target, '\t');
      const std::string name = Upper(path.substr(path.find_last_of('\\') + 1));
      const std::string folder = path.substr(0, std::max<std::size_t>(path.find_last_of('\\'), 3));
      if (operation == "commit" || operation == "commitdir") {
        committed.insert(operation + " " + Upper(path));
      } else if (operation == "write" || operation == "create") {
        committed.erase("commit " + Upper(path));
        committed.erase("commitdir " + Upper(folder));
        if (operation == "create" && name == "KVSETUP.INS") sawStateFile = true;
      } else if (operation == "rename") {
        EXPECT_TRUE(committed.count("commit " + Upper(path))) << "renamed into place before its bytes were committed";
        committed.erase("commitdir " + Upper(folder));
      } else if (operation == "mkdir" && sawStateFile && !stateFileDeleted && path.rfind("C:\\KV\\", 0) == 0) {
        for (const char* work : {"commit C:\\KVSETUP.INS", "commit C:\\KVSETUP.DEC", "commitdir C:\\"}) {
          EXPECT_TRUE(committed.count(work)) << "a folder of the preparation before " << work;
        }
      } else if (operation == "delete") {
        committed.erase("commitdir " + Upper(folder));
        if (name == "KVSETUP.INS") {
          stateFileDeleted = true;
          for (const char* kept : {"commit C:\\KV\\KV06.DAT", "commitdir C:\\KV"}) {
            EXPECT_TRUE(committed.count(kept)) << "the StateFile deleted before " << kept;
          }
        }
      } else if (operation == "start") {
        if (path == kMigrationTool) {
          for (const char* work : {"commit C:\\KVSETUP.INS", "commit C:\\KVSETUP.DEC", "commitdir C:\\"}) {
            EXPECT_TRUE(committed.count(work)) << "the migration tool started before " << work;
          }
        }
        if (path == kMailer) {
          EXPECT_TRUE(committed.count("commitdir C:\\")) << "the mailer started before the root";
        }
      }
    }
    EXPECT_TRUE(stateFileDeleted) << "the run never deleted the StateFile";
  }

 private:
  std::vector<std::string> log_;
};

// In place of the cut points of a scenario that could not be run uninterrupted.
class NoCutPointsTest : public ::testing::Test {
 public:
  explicit NoCutPointsTest(std::string why) : why_(std::move(why)) {}
  void TestBody() override { FAIL() << why_; }

 private:
  std::string why_;
};

bool InSpread(int n, int count) { return n <= kSpreadEnds || n > count - kSpreadEnds || n % kSpreadStep == 0; }

// False when the test filter names tests of other suites only: each case runs in a
// process of its own, which then learns only the cut points of its own scenario.
bool FilterMayMatch(const std::string& filter, const Scenario& scenario) {
  const std::string positive = filter.substr(0, filter.find('-'));
  std::istringstream patterns(positive.empty() ? "*" : positive);
  for (std::string pattern; std::getline(patterns, pattern, ':');) {
    const std::string suite = pattern.substr(0, pattern.find('.'));
    if (suite.find_first_of("*?") != std::string::npos || suite == scenario.name || suite == scenario.name + "Rest") {
      return true;
    }
  }
  return false;
}

void RegisterCutPoints() {
  for (const Scenario& scenario : Scenarios()) {
    if (!FilterMayMatch(GTEST_FLAG_GET(filter), scenario)) continue;
    const CutPoints points = LearnCutPoints(scenario);
    if (!points.failure.empty()) {
      const std::string why = points.failure;
      ::testing::RegisterTest(scenario.name.c_str(), "CutPointsLearnt", nullptr, nullptr, __FILE__, __LINE__,
                              [why]() -> ::testing::Test* { return new NoCutPointsTest(why); });
      continue;
    }
    if (scenario.mode == CutMode::kKill && !scenario.damageRecord) {
      const std::vector<std::string> log = points.log;
      ::testing::RegisterTest(scenario.name.c_str(), "CommitsInOrder", nullptr, nullptr, __FILE__, __LINE__,
                              [log]() -> ::testing::Test* { return new CommitOrderTest(log); });
    }
    const int count = static_cast<int>(points.changes.size());
    bool recordThere = false;
    for (int n = 1; n <= count; ++n) {
      const Change& change = points.changes[static_cast<std::size_t>(n - 1)];
      if (MakesRecord(change.line)) recordThere = true;
      if (DeletesRecord(change.line)) recordThere = false;
      if (scenario.damageRecord && !recordThere) continue;
      const std::string suite = scenario.name + (InSpread(n, count) ? "" : "Rest");
      ::testing::RegisterTest(suite.c_str(), CutName(n, change).c_str(), nullptr, nullptr, __FILE__,
                              __LINE__, [&scenario, n, change]() -> ::testing::Test* {
                                return new CutPointTest(scenario, n, change);
                              });
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  RegisterCutPoints();
  const int status = RUN_ALL_TESTS();
  // CTest names one cut point: when the program no longer has it (a run that changes
  // the disk otherwise than when the tests were listed), that is a failure, not a pass.
  if (!GTEST_FLAG_GET(list_tests) && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
    std::fprintf(stderr, "No cut point matches %s: list the tests again.\n", GTEST_FLAG_GET(filter).c_str());
    return 1;
  }
  return status;
}
