// The built KV299.EXE run from end to end as a user runs it, headless with a key
// script on temporary drives: a fresh installation (typical, HTML samples alone, no
// environment), Cancel on the pages, and the upgrade of an old installation through
// the warnings page, its export, the migration tool and the resumed second run. Each
// run ends by starting a stand-in program whose output and the start log say what
// happened; the files left on the drives are compared exactly. One typical
// installation is also driven by keys in a real terminal (tmux).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <thread>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "built_release.h"
#include "support/host_files.h"
#include "support/host_process.h"
#include "support/program_stamp.h"
#include "support/screen_log.h"
#include "support/screen_words.h"
#include "support/tmux_pane.h"
#include "support/tool_paths.h"

namespace {

using kv::test::CrLfLines;
using kv::test::FileBytesBelow;
using kv::test::LoggedScreen;
using kv::test::ProcessResult;
using kv::test::ReadFile;
using kv::test::ReadScreenLog;
using kv::test::RunProcess;
using kv::test::Shows;
using kv::test::TrimRight;
using kv::test::WriteFile;
namespace fs = std::filesystem;

const fs::path kBinary = KV_BINARY_DIR;
const fs::path kSource = KV_SOURCE_DIR;
using kv::test::kSetupExe;
using kv::test::kKvpackTool;

// ---- the release as built ---------------------------------------------------------

// "KV/NAME" and the release file's bytes for every entry of `components`.
std::map<std::string, std::string> ComponentFiles(const std::string& components, const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const kv::test::ManifestEntry& entry : kv::test::ReadBuiltManifest()) {
    if (components.find(entry.component) != std::string::npos) files[dir + entry.name] = ReadFile(entry.source);
  }
  return files;
}

// A warning text's lines as the list shows them: CR LF ends each line.
std::vector<std::string> WarningLines(int number) {
  return CrLfLines(ReadFile(kSource / "release/files" / ("KVSWERRS." + std::to_string(number))));
}

// The list items of the warnings in order: each text, its "(#n)" and an empty item.
std::vector<std::string> WarningItems(const std::vector<int>& numbers) {
  std::vector<std::string> items;
  for (const int n : numbers) {
    for (const std::string& line : WarningLines(n)) items.push_back(line);
    items.push_back("(#" + std::to_string(n) + ")");
    items.push_back("");
  }
  return items;
}

// ---- what a run leaves behind -----------------------------------------------------

std::set<std::string> DirectoriesBelow(const fs::path& root) {
  std::set<std::string> dirs;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (item.is_directory()) dirs.insert(fs::relative(item.path(), root).string());
  }
  return dirs;
}

std::vector<std::string> Names(const std::map<std::string, std::string>& files) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  return names;
}

// Exactly these files below `root`, each byte for byte.
void ExpectFiles(const fs::path& root, const std::map<std::string, std::string>& expected) {
  const std::map<std::string, std::string> actual = FileBytesBelow(root);
  EXPECT_EQ(Names(actual), Names(expected)) << "the files below " << root;
  for (const auto& [name, bytes] : expected) {
    const auto found = actual.find(name);
    if (found == actual.end()) continue;
    EXPECT_TRUE(found->second == bytes) << name << " is not what it should be (" << found->second.size()
                                        << " bytes, expected " << bytes.size() << ")";
  }
}

const std::set<std::string> kNewTree = {"KV",           "KV/BADECHO",        "KV/DATA",
                                        "KV/DATA/FIDONET", "KV/INBOUND",     "KV/MESSAGES",
                                        "KV/QUEUE",     "KV/QUEUE/AFIXCTRL", "KV/QUEUE/PACKETS"};

bool SaysWords(const LoggedScreen& screen, const std::string& words) {
  return kv::test::ScreenWords(screen.rows).find(words) != std::string::npos;
}

// The text screens that show `text`, in log order.
std::vector<const LoggedScreen*> ScreensShowing(const std::vector<LoggedScreen>& screens, const std::string& text) {
  std::vector<const LoggedScreen*> found;
  for (const LoggedScreen& screen : screens) {
    if (Shows(screen, text)) found.push_back(&screen);
  }
  return found;
}

// The finish's last screen: "Loading..." alone at the top left.
void ExpectLoadingScreen(const LoggedScreen& screen) {
  ASSERT_EQ(screen.rows.size(), 25u);
  EXPECT_EQ(TrimRight(screen.rows[0]), "Loading...");
  for (std::size_t row = 1; row < screen.rows.size(); ++row) EXPECT_EQ(TrimRight(screen.rows[row]), "") << row;
}

// Signature and header of a 320 x 200 PNG with a palette.
void ExpectLogoPng(const fs::path& png) {
  ASSERT_TRUE(fs::exists(png)) << png;
  const std::string bytes = ReadFile(png);
  ASSERT_GT(bytes.size(), 33u);
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(bytes.substr(12, 4), "IHDR");
  EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\x01\x40\0\0\0\xc8", 8)) << "not 320 x 200";
  EXPECT_EQ(bytes[24], 8);  // bit depth
  EXPECT_EQ(bytes[25], 3);  // colour type: palette
}

// The stand-in mailer writes its six-line parameter file on its first start, naming
// the installation; its bytes are the mailer's business, not the setup program's.
std::string MailerSettings(const fs::path& file, const std::string& installDir) {
  if (!fs::exists(file)) {
    ADD_FAILURE() << "the mailer wrote no " << file;
    return {};
  }
  const std::string text = ReadFile(file);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "Korvane 2.99 sample release") << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << text;
  const std::string last = installDir + "\\AREAS\r\n";
  EXPECT_TRUE(text.size() >= last.size() && text.compare(text.size() - last.size(), last.size(), last) == 0) << text;
  return text;
}

// Today's date as the program writes it, MM-DD-YYYY.
std::string HostDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

// ---- the key scripts --------------------------------------------------------------

// The countdown lasts ten seconds; then the logo is up and any key ends it.
constexpr const char* kPastTheLogo = "wait:11 snap Space ";
// Welcome Next; directory Next on the proposed X:\KV; Yes, create it.
constexpr const char* kToTheChoice = "Enter Enter Enter ";
// Custom: from Typical (tab 0) to Custom (tab 1), which then answers Enter.
constexpr const char* kCustom = "Tab Enter ";
// On the components page Next has the focus; Tab goes to CHECK1, CHECK2, CHECK3.
constexpr const char* kUntickMainAndInternet = "Tab Space Tab Space Enter ";

// ---- runs -------------------------------------------------------------------------

// Temporary drives with KV299.EXE in the root of C:, and the logs beside them.
class SetupRun : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Drive('c'));
    fs::create_directories(root_.path() / "log");
    drives_ = "C=" + Drive('c').string();
    setupExe_ = ReadFile(kSetupExe);
    WriteFile(Drive('c') / "KV299.EXE", setupExe_);
    ::chmod((Drive('c') / "KV299.EXE").c_str(), 0755);
  }

  fs::path Drive(char letter) const { return root_.path() / std::string(1, letter); }
  fs::path LogDir() const { return root_.path() / "log"; }
  fs::path ScreenLog() const { return LogDir() / "screen.txt"; }

  // What was started, one "PROGRAM\tTAIL\tDIRECTORY" line each.
  std::string ExecLog() const {
    const fs::path log = LogDir() / "exec.log";
    return fs::exists(log) ? ReadFile(log) : "";
  }

  // KV299.EXE started from the root of C:, as the user starts it.
  ProcessResult Run(const std::string& keys, const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> argv = {(Drive('c') / "KV299.EXE").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProcess(argv, Drive('c'),
                      {{"KV_CONSOLE", "headless"},
                       {"KV_DRIVES", drives_},
                       {"KV_KEYS", keys},
                       {"KV_CLOCK_START", "36000"},
                       {"KV_SCREEN_LOG", ScreenLog().string()},
                       {"KV_EXEC_LOG", (LogDir() / "exec.log").string()}});
  }

  // KV299.EXE started as Run starts it, not waited for, on the clock `clock`.
  kv::test::StartedProcess StartWith(const std::string& keys, const std::string& clock) {
    return kv::test::StartProcess({(Drive('c') / "KV299.EXE").string(), "/NOLOGO"}, Drive('c'),
                                  {{"KV_CONSOLE", "headless"},
                                   {"KV_DRIVES", drives_},
                                   {"KV_KEYS", keys},
                                   {"KV_CLOCK", clock},
                                   {"KV_SCREEN_LOG", ScreenLog().string()},
                                   {"KV_EXEC_LOG", (LogDir() / "exec.log").string()}});
  }

  // A start refused before the welcome page with status 1, its last screen saying
  // `said`: no program started, nothing but KV299.EXE left on C:.
  void ExpectRefusedAtStart(const ProcessResult& refused, const std::string& said) {
    EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
    EXPECT_EQ(ExecLog(), "") << "a program was started";
    EXPECT_EQ(Names(FileBytesBelow(Drive('c'))), std::vector<std::string>{"KV299.EXE"});
    const std::vector<LoggedScreen> screens = ReadScreenLog(ScreenLog());
    ASSERT_FALSE(screens.empty());
    for (const LoggedScreen& screen : screens) EXPECT_FALSE(Shows(screen, "Welcome!"));
    EXPECT_TRUE(SaysWords(screens.back(), said)) << kv::test::ScreenWords(screens.back().rows);
  }

  // What a fresh installation into C:\KV leaves on C:, and nothing else: `components`
  // ("KV/NAME" and the bytes), kv06.dat, the settings the mailer writes on its first
  // start where it was started, KV299.EXE; and the new directory tree.
  void ExpectFreshInstallation(std::map<std::string, std::string> components, bool mailerStarted) {
    components["KV/kv06.dat"] = "C:\\KV\r\n";
    if (mailerStarted) components["KV/korvane.prm"] = MailerSettings(Drive('c') / "KV/korvane.prm", "C:\\KV");
    components["KV299.EXE"] = setupExe_;
    ExpectFiles(Drive('c'), components);  // no work file, no digit-0 file
    EXPECT_EQ(DirectoriesBelow(Drive('c')), kNewTree);
  }

  std::string setupExe_;
  std::string drives_;  // KV_DRIVES

 private:
  kv::test::TempDir root_;
};

// ---- a fresh installation into C:\KV ----------------------------------------------

using FreshInstall = SetupRun;

TEST_F(FreshInstall, TypicalInstallsEveryComponentAndStartsTheMailerInItsDirectory) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string keys;
    bool logo;
  } cases[] = {
      {"with the logo", {}, std::string(kPastTheLogo) + kToTheChoice + "Enter Enter", true},
      {"/NOLOGO", {"/NOLOGO"}, std::string(kToTheChoice) + "Enter Enter", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Drive('c') / "KV");
    fs::remove_all(LogDir());
    fs::create_directories(LogDir());

    const ProcessResult run = Run(c.keys, c.arguments);

    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("the mailer is installed in C:\\KV."), std::string::npos) << run.out;
    EXPECT_EQ(ExecLog(), "C:\\KV\\KV.EXE\t\tC:\\KV\n");

    const std::map<std::string, std::string> components = ComponentFiles("123", "KV/");
    EXPECT_EQ(components.size(), 39u);
    ExpectFreshInstallation(components, true);

    const std::vector<LoggedScreen> screens = ReadScreenLog(ScreenLog());
    ASSERT_FALSE(screens.empty());
    if (c.logo) {
      EXPECT_FALSE(screens.front().png.empty()) << "the logo was not on the screen after the countdown";
      ExpectLogoPng(LogDir() / screens.front().png);
    }
    for (std::size_t i = c.logo ? 1 : 0; i < screens.size(); ++i) EXPECT_EQ(screens[i].png, "") << i;
    const std::vector<const LoggedScreen*> loading = ScreensShowing(screens, "Loading...");
    ASSERT_EQ(loading.size(), 1u);
    ExpectLoadingScreen(*loading.front());
  }
}

// The sample KV299.EXE as a release made before the checksum list: the header lists
// end before 0KVSUMS.LST, the file ends with the entry before it, and the program
// carries no stamp, as no kvpack exe of that time gave one.
std::string WithoutChecksumList(std::string exe) {
  constexpr std::size_t kHeader = 799999;
  const auto used = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(exe[kHeader + at]) |
                                    static_cast<unsigned char>(exe[kHeader + at + 1]) << 8);
  };
  const auto dropLast = [&](std::size_t listAt, std::size_t lengthAt) {
    const std::string list = exe.substr(kHeader + listAt, used(lengthAt));
    const std::size_t blank = list.rfind(' ');
    std::fill_n(exe.begin() + static_cast<std::ptrdiff_t>(kHeader + listAt + blank), list.size() - blank, ' ');
    exe[kHeader + lengthAt] = static_cast<char>(blank & 0xFF);
    exe[kHeader + lengthAt + 1] = static_cast<char>(blank >> 8);
    return list.substr(blank + 1);
  };
  EXPECT_EQ(dropLast(60, 1084), "0KVSUMS.LST");
  const long long listOffset = std::stoll(dropLast(1086, 2110));
  dropLast(2112, 3136);
  // The next free position is where the list was; the spare byte before it goes too.
  for (std::size_t i = 0; i < 4; ++i) exe[kHeader + 3138 + i] = static_cast<char>((listOffset >> (8 * i)) & 0xFF);
  exe.resize(kHeader + static_cast<std::size_t>(listOffset) - 2);
  return kv::test::WithEmptyStamp(exe);
}

// Releases made before the list install as they always did; one flipped byte in a
// stored file of a release with it is refused before the welcome page, and nothing
// is installed or left behind.
TEST_F(FreshInstall, AnOldReleaseInstallsAndADamagedOneIsRefusedAtStart) {
  const std::string old = WithoutChecksumList(setupExe_);
  WriteFile(Drive('c') / "KV299.EXE", old);
  const auto oldVerified = RunProcess({kKvpackTool, "verify", (Drive('c') / "KV299.EXE").string()}, Drive('c'));
  EXPECT_EQ(oldVerified.status, 0) << oldVerified.err;
  EXPECT_NE(oldVerified.err.find("no checksum list"), std::string::npos) << oldVerified.err;
  const ProcessResult run = Run(std::string(kToTheChoice) + "Enter Enter", {"/NOLOGO"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  setupExe_ = old;
  ExpectFreshInstallation(ComponentFiles("123", "KV/"), true);

  // The mailer's first byte flipped in the release with the list.
  fs::remove_all(Drive('c') / "KV");
  fs::remove_all(LogDir());
  fs::create_directories(LogDir());
  std::string damaged = ReadFile(kSetupExe);
  const std::string mailer = ComponentFiles("1", "").at("KV.EXE");
  const std::size_t at = damaged.find(mailer, 799999);
  ASSERT_NE(at, std::string::npos);
  damaged[at] ^= 0x01;
  WriteFile(Drive('c') / "KV299.EXE", damaged);
  const ProcessResult refused = Run("Enter", {"/NOLOGO"});
  ExpectRefusedAtStart(refused, "entry 1KV.EXE is damaged");
  // Headless, what the console is left with is said on standard error as well.
  EXPECT_NE(refused.err.find("1KV.EXE"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("damaged"), std::string::npos) << refused.err;
}

// A bit flipped where damage once switched the check off, and where nothing else
// would see it: the stamp refuses each before anything is shown or installed, and
// kvpack verify fails on each.
TEST_F(FreshInstall, AFlippedBitInTheHeaderOrTheStampIsRefusedAtStart) {
  constexpr std::size_t kHeader = 799999;
  const std::size_t listName = setupExe_.find("0KVSUMS.LST", kHeader) - kHeader;
  ASSERT_LT(listName, 1084u) << "the list's name lies in the header's name list";
  const std::size_t stamp = kv::test::ProgramStampOffset(setupExe_);
  struct Flip {
    const char* what;
    std::size_t at;  // in KV299.EXE, 0-based
    std::uint8_t mask;
    const char* said;  // on the console
  };
  const Flip flips[] = {
      {"the list's name in the header", kHeader + listName + 10, 0x01, "checksum list is damaged"},
      {"the name list's length, 2 less", kHeader + 1084, 0x02, "checksum list is damaged"},
      {"the banner, which nothing else reads", kHeader + 5, 0x20, "checksum list is damaged"},
      {"the stamp's digest", stamp + 3, 0x10, "stamp of its package is damaged"},
      {"the stamp's complement", stamp + 15, 0x80, "stamp of its package is damaged"},
  };
  for (const Flip& flip : flips) {
    SCOPED_TRACE(flip.what);
    fs::remove_all(LogDir());
    fs::create_directories(LogDir());
    std::string damaged = setupExe_;
    damaged[flip.at] = static_cast<char>(damaged[flip.at] ^ flip.mask);
    WriteFile(Drive('c') / "KV299.EXE", damaged);
    const auto verified = RunProcess({kKvpackTool, "verify", (Drive('c') / "KV299.EXE").string()}, Drive('c'));
    EXPECT_EQ(verified.status, 1) << verified.out << verified.err;
    ExpectRefusedAtStart(Run(std::string(kToTheChoice) + "Enter Enter", {"/NOLOGO"}), flip.said);
  }
}

TEST_F(FreshInstall, TheHtmlSamplesAloneLeaveNoMailerToStart) {
  const ProcessResult run = Run(std::string(kToTheChoice) + kCustom + kUntickMainAndInternet + "Enter", {"/NOLOGO"});

  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_EQ(ExecLog(), "") << "a program was started";
  const std::map<std::string, std::string> components = ComponentFiles("3", "KV/");
  ASSERT_EQ(Names(components), std::vector<std::string>{"KV/SAMPHTML.ZIP"});
  ExpectFreshInstallation(components, false);

  const std::vector<LoggedScreen> screens = ReadScreenLog(ScreenLog());
  ASSERT_FALSE(screens.empty());
  EXPECT_TRUE(SaysWords(screens.back(), "Loading... Cannot start the mailer: C:\\KV\\KV.EXE is missing."))
      << kv::test::ScreenWords(screens.back().rows);
}

TEST_F(FreshInstall, NoEnvironmentAndYesLeavesTheInternetUtilitiesOut) {
  // Components Next with all three ticked leads to the environment page; OS2 starts
  // clear, so unticking OS1 leaves none, and Enter answers Yes to the question.
  const ProcessResult run =
      Run(std::string(kToTheChoice) + kCustom + "Enter " + "Tab Space Enter snap Enter " + "Enter", {"/NOLOGO"});

  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(ExecLog(), "C:\\KV\\KV.EXE\t\tC:\\KV\n");
  const std::map<std::string, std::string> components = ComponentFiles("13", "KV/");
  EXPECT_EQ(components.size(), 25u);
  ExpectFreshInstallation(components, true);

  const std::vector<LoggedScreen> screens = ReadScreenLog(ScreenLog());
  ASSERT_FALSE(screens.empty());
  EXPECT_TRUE(SaysWords(screens.front(), "The Internet features will not be installed. Continue?"))
      << kv::test::ScreenWords(screens.front().rows);
  EXPECT_TRUE(Shows(screens.front(), "No environment specified"));
}

TEST_F(FreshInstall, CancelOrCloseOnAnyPageLeavesNothingBehind) {
  const struct {
    const char* name;
    std::string keys;   // to the page
    const char* shows;  // what tells the page
    const char* cancel;
  } cases[] = {
      {"welcome page, Escape", "", "This wizard will install Korvane", "Esc"},
      {"directory page, close command", "Enter ", "Preparing the Directory", "C-F4"},
      {"typical/custom page after agreeing to create C:\\KV", kToTheChoice, "Typical installation", "Esc"},
      {"components page after Custom", std::string(kToTheChoice) + kCustom, "Main program files", "Esc"},
      // ButtonCancel at row 14, column 1 of the page's inside, which starts at row 4, column 8.
      {"components page, a click on Cancel", std::string(kToTheChoice) + kCustom, "Main program files",
       "click:19,12"},
      {"environment page, close command", std::string(kToTheChoice) + kCustom + "Enter ", "Specify your environment",
       "C-F4"},
      {"ready-to-copy page after Typical wrote the resume file", std::string(kToTheChoice) + "Enter ",
       "Ready to Copy Files", "Esc"},
      {"ready-to-copy page after Custom, Previous, Typical", std::string(kToTheChoice) + kCustom + "A-p A-t ",
       "Ready to Copy Files", "Esc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(LogDir());
    fs::create_directories(LogDir());

    const ProcessResult run = Run(c.keys + "snap " + c.cancel, {"/NOLOGO"});

    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<LoggedScreen> screens = ReadScreenLog(ScreenLog());
    ASSERT_FALSE(screens.empty());
    EXPECT_TRUE(Shows(screens.front(), c.shows)) << "not on the page: " << kv::test::ScreenWords(screens.front().rows);
    EXPECT_EQ(ExecLog(), "") << "a program was started";
    ExpectFiles(Drive('c'), {{"KV299.EXE", setupExe_}});
    EXPECT_EQ(DirectoriesBelow(Drive('c')), std::set<std::string>{});
  }
}

// Ctrl-C, a kill and a closed terminal before the run is committed end it as Cancel
// does: nothing but KV299.EXE is left, and the program dies of the signal. After the
// commit the work files stay, and the next start completes the installation.
TEST_F(FreshInstall, ASignalBeforeTheCommitIsACancelAndOneAfterItLeavesTheRunToResume) {
  const struct {
    const char* name;
    std::string keys;   // to the page
    const char* shows;  // what tells the page
  } pages[] = {
      {"welcome page", "", "This wizard will install Korvane"},
      {"directory page", "Enter ", "Preparing the Directory"},
      {"the question whether to create C:\\KV", "Enter Enter ", "Create it?"},
      {"typical/custom page", kToTheChoice, "Typical installation"},
      {"components page", std::string(kToTheChoice) + kCustom, "Main program files"},
      {"environment page", std::string(kToTheChoice) + kCustom + "Enter ", "Specify your environment"},
      {"ready-to-copy page", std::string(kToTheChoice) + "Enter ", "Ready to Copy Files"},
  };
  // Whatever the test itself was started with, the program starts with the defaults.
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) std::signal(signalNumber, SIG_DFL);
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    for (const auto& page : pages) {
      SCOPED_TRACE(std::string(strsignal(signalNumber)) + " on the " + page.name);
      fs::remove_all(LogDir());
      fs::create_directories(LogDir());
      // The real clock: the program waits on the page until the signal comes.
      const kv::test::StartedProcess started = StartWith(page.keys + "snap wait:600", "real");
      bool onThePage = false;
      for (int i = 0; i < 400 && !onThePage; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        const std::vector<LoggedScreen> screens = ReadScreenLog(ScreenLog());
        onThePage = !screens.empty() && Shows(screens.back(), page.shows);
      }
      EXPECT_TRUE(onThePage) << "the page did not come";
      ::kill(started.pid, signalNumber);
      const ProcessResult run = kv::test::WaitForProcess(started);
      EXPECT_EQ(run.status, 128 + signalNumber) << run.out << run.err;
      ExpectFiles(Drive('c'), {{"KV299.EXE", setupExe_}});
      EXPECT_EQ(DirectoriesBelow(Drive('c')), std::set<std::string>{});
    }
  }

  // During the copy (a second a file on the real clock) the run is committed.
  const kv::test::StartedProcess started = StartWith(std::string(kToTheChoice) + "Enter Enter", "real");
  bool copying = false;
  for (int i = 0; i < 800 && !copying; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    copying = fs::exists(Drive('c') / "kvsetup.ins") && fs::exists(Drive('c') / "KV/KV.EXE");
  }
  ASSERT_TRUE(copying) << "the copy did not begin";
  ::kill(started.pid, SIGTERM);
  const ProcessResult cut = kv::test::WaitForProcess(started);
  EXPECT_EQ(cut.status, 128 + SIGTERM) << cut.out << cut.err;
  EXPECT_TRUE(fs::exists(Drive('c') / "kvsetup.ins"));
  EXPECT_TRUE(fs::exists(Drive('c') / "tobrek.pak"));
  const ProcessResult resumed = Run("");
  EXPECT_EQ(resumed.status, 0) << resumed.out << resumed.err;
  ExpectFreshInstallation(ComponentFiles("123", "KV/"), true);
}

TEST_F(FreshInstall, RunningTheSetupAgainUpgradesWhatItInstalled) {
  ASSERT_EQ(Run(std::string(kToTheChoice) + "Enter Enter", {"/NOLOGO"}).status, 0);
  const std::string settings = MailerSettings(Drive('c') / "KV/korvane.prm", "C:\\KV");
  fs::remove(ScreenLog());  // the start log goes on across both runs

  // The directory page finds KV.EXE and KORVANE.PRM: the upgrade page, Upgrade,
  // ready-to-copy Next. The 2.99 settings give no finding, so the run hands over.
  const ProcessResult run = Run("Enter Enter snap Enter Enter", {"/NOLOGO"});

  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(ExecLog(),
            "C:\\KV\\KV.EXE\t\tC:\\KV\n"
            "C:\\KVUPD.EXE\tC:\tC:\\\n"
            "C:\\KV299.EXE\t\tC:\\\n"
            "C:\\KV\\KV.EXE\t\tC:\\KV\n");
  const std::vector<LoggedScreen> screens = ReadScreenLog(ScreenLog());
  ASSERT_FALSE(screens.empty());
  EXPECT_TRUE(Shows(screens.front(), " Ready to upgrade files ")) << kv::test::ScreenWords(screens.front().rows);
  EXPECT_TRUE(ScreensShowing(screens, " WARNING ").empty()) << "a finding in what the setup itself installed";

  std::map<std::string, std::string> expected = ComponentFiles("123", "KV/");
  expected["KV/kv06.dat"] = "C:\\KV\r\n";
  expected["KV/korvane.prm"] = settings + "migrated by KVUPD\r\n";
  expected["KV299.EXE"] = setupExe_;
  ExpectFiles(Drive('c'), expected);
  EXPECT_EQ(DirectoriesBelow(Drive('c')), kNewTree);
}

// ---- an upgrade of an old installation --------------------------------------------

// KV299.EXE on a write-protected C:, as from a CD; the work drive is D:, and an old
// installation with findings is in D:\KV, where the wizard proposes to install.
class Upgrade : public SetupRun {
 protected:
  void SetUp() override {
    SetupRun::SetUp();
    if (IsSkipped()) return;
    drives_ = "C=" + Drive('c').string() + ":ro;D=" + Drive('d').string();
    for (const auto& [name, bytes] : old_) WriteFile(Drive('d') / name, bytes);
    fs::create_directories(Drive('d') / "KV/REPLIES");  // a directory: no finding
  }

  // Up to the warnings page: welcome, directory (an installation is there), Upgrade,
  // ready-to-copy Next.
  static std::string ToTheWarnings() { return "Enter Enter Enter Enter "; }

  const std::string prm_ = "Korvane 2.50\r\nline 2\r\nline 3\r\nline 4\r\nline 5\r\nD:\\KV\\AREAS\r\n";
  std::map<std::string, std::string> old_ = {
      {"KV/KV.EXE", "old mailer\r\n"},
      {"KV/korvane.prm", prm_},
      {"KV/WSLOADER.EXE", "obsolete\r\n"},  // warning 1, a stale file
      {"KV/0A.MSG", "mail\r\n"},            // warning 18
      {"KV/9B.MSG", "mail\r\n"},            // warning 18 again
      {"KV/SAVE-X.1", "save\r\n"},          // warning 19
      {"KV/OLD.KEY", "key\r\n"},            // warning 20
      {"KV/RURIDE.BSY", "busy\r\n"},        // warning 21
      {"KV/KV05.299", "old overlay\r\n"},   // replaced by the release's
      {"KV/KV05.310", "old overlay\r\n"},   // stale
      {"KV/KV05.199", "old overlay\r\n"},   // not stale: .1* covers KV01 to KV04 only
      {"KV/BINKDWIN.EXE", "kept\r\n"},      // never overwritten
      {"KV/SAMPLE.CFG", "replaced\r\n"},
  };
  // The release series 2.0 to 2.5 comes first, then the file tests in their order.
  const std::vector<int> warnings_ = {13, 1, 18, 18, 19, 20, 21};
};

TEST_F(Upgrade, ExportAppendsTheListToTheFileAndEndsTheRun) {
  WriteFile(Drive('d') / "EXPORT.TXT", "an earlier export\r\n");
  const std::string before = HostDate();

  const ProcessResult run = Run(ToTheWarnings() + "snap A-e Home \"D:\\\" Enter snap Enter", {"/NOLOGO"});

  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(ExecLog(), "") << "a program was started";
  const std::vector<LoggedScreen> screens = ReadScreenLog(ScreenLog());
  ASSERT_GE(screens.size(), 2u);
  EXPECT_TRUE(Shows(screens[0], " WARNING "));
  EXPECT_TRUE(Shows(screens[0], "\u2502 " + WarningLines(13).front())) << "the list does not start with warning 13";
  EXPECT_TRUE(SaysWords(screens[1], "Export completed.")) << kv::test::ScreenWords(screens[1].rows);

  const std::string exported = ReadFile(Drive('d') / "EXPORT.TXT");
  ASSERT_TRUE(exported.size() >= 2 && exported.compare(exported.size() - 2, 2, "\r\n") == 0)
      << "a line without CR LF";
  const std::vector<std::string> lines = CrLfLines(exported);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "an earlier export");
  std::smatch header;
  ASSERT_TRUE(std::regex_match(lines[1], header, std::regex("Export file created on (\\d\\d-\\d\\d-\\d{4}) "
                                                            "(\\d\\d):(\\d\\d):(\\d\\d)")))
      << lines[1];
  EXPECT_TRUE(header[1] == before || header[1] == HostDate()) << header[1];
  // The virtual clock starts at 10:00:00 and moves one tick a read: a few seconds on.
  const int seconds = std::stoi(header[2]) * 3600 + std::stoi(header[3]) * 60 + std::stoi(header[4]);
  EXPECT_GE(seconds, 36000) << lines[1];
  EXPECT_LT(seconds, 36000 + 600) << lines[1];
  EXPECT_EQ(lines[2], "");
  const std::vector<std::string> items(lines.begin() + 3, lines.end());
  EXPECT_EQ(items, WarningItems(warnings_));

  std::map<std::string, std::string> expected = old_;
  expected["EXPORT.TXT"] = exported;
  ExpectFiles(Drive('d'), expected);  // the installation as it was, no work file
  ExpectFiles(Drive('c'), {{"KV299.EXE", setupExe_}});
}

TEST_F(Upgrade, CancelOnTheWarningsPageLeavesTheInstallationAsItWas) {
  const ProcessResult run = Run(ToTheWarnings() + "Esc", {"/NOLOGO"});

  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(ExecLog(), "");
  ExpectFiles(Drive('d'), old_);
  EXPECT_EQ(DirectoriesBelow(Drive('d')), (std::set<std::string>{"KV", "KV/REPLIES"}));
}

TEST_F(Upgrade, AFailedExportKeepsThePageAndOkayGoesOnThroughTheMigrationToTheMailer) {
  // Export into a folder that does not exist; then Okay (the focus stays on Export).
  const ProcessResult run =
      Run(ToTheWarnings() + "A-e Home \"D:\\NOSUCH\\\" Enter snap Enter snap A-o", {"/NOLOGO"});

  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const std::vector<LoggedScreen> screens = ReadScreenLog(ScreenLog());
  ASSERT_GE(screens.size(), 3u);
  EXPECT_TRUE(SaysWords(screens[0], "The export to D:\\NOSUCH\\EXPORT.TXT failed"))
      << kv::test::ScreenWords(screens[0].rows);
  EXPECT_TRUE(Shows(screens[0], " Export "));
  EXPECT_TRUE(Shows(screens[1], " WARNING "));
  EXPECT_TRUE(Shows(screens[1], "\u2502 " + WarningLines(13).front()));
  EXPECT_FALSE(SaysWords(screens[1], "failed")) << "the box did not close";
  EXPECT_FALSE(fs::exists(Drive('d') / "NOSUCH"));

  // The tool with the work drive, the setup program again from where it was started,
  // then the mailer in the installation directory.
  EXPECT_EQ(ExecLog(),
            "D:\\KVUPD.EXE\tD:\tC:\\\n"
            "C:\\KV299.EXE\t\tC:\\\n"
            "D:\\KV\\KV.EXE\t\tD:\\KV\n");
  EXPECT_NE(run.out.find("KVUPD: settings in D:\\KV\\korvane.prm migrated."), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("the mailer is installed in D:\\KV."), std::string::npos) << run.out;

  // The first run gave way to the tool on the installing page, its first three tasks done.
  const std::vector<const LoggedScreen*> installing = ScreensShowing(screens, " Installing Korvane ");
  ASSERT_FALSE(installing.empty());
  const LoggedScreen& handOff = *installing.front();
  EXPECT_TRUE(Shows(handOff, "\u221a   Check system requirements"));
  EXPECT_TRUE(Shows(handOff, "\u221a   Prepare the directory"));
  EXPECT_TRUE(Shows(handOff, "\u221a   Migrate mailer settings"));
  EXPECT_TRUE(Shows(handOff, "\u2502     Copy new files"));
  EXPECT_TRUE(Shows(handOff, "\u2502" + std::string(60, ' ') + "\u2502")) << "the bar is not empty";
  const std::vector<const LoggedScreen*> loading = ScreensShowing(screens, "Loading...");
  ASSERT_EQ(loading.size(), 1u);
  ExpectLoadingScreen(*loading.front());

  // Stale files gone (KV05.199 is not one), the mailer and overlays new, the files the
  // stale list does not name kept, BINKDWIN.EXE never overwritten, the settings marked.
  std::map<std::string, std::string> expected = old_;
  expected.erase("KV/WSLOADER.EXE");
  expected.erase("KV/KV05.310");
  for (const auto& [name, bytes] : ComponentFiles("123", "KV/")) expected[name] = bytes;
  expected["KV/BINKDWIN.EXE"] = old_.at("KV/BINKDWIN.EXE");
  expected["KV/korvane.prm"] = prm_ + "migrated by KVUPD\r\n";
  expected["KV/kv06.dat"] = "D:\\KV\r\n";
  ExpectFiles(Drive('d'), expected);  // no work file on D:
  EXPECT_EQ(DirectoriesBelow(Drive('d')), (std::set<std::string>{"KV", "KV/REPLIES"})) << "an upgrade makes no tree";
  ExpectFiles(Drive('c'), {{"KV299.EXE", setupExe_}});
}

// A person's upgrade with /LOG: the record carries the log into the second run, which
// the migration tool starts with an empty tail, so one log tells both runs.
TEST_F(Upgrade, APersonsLogGoesOnIntoTheSecondRun) {
  const ProcessResult run = Run(ToTheWarnings() + "A-o", {"/NOLOGO", "/LOG:D:\\UPGRADE.LOG"});

  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(ExecLog(),
            "D:\\KVUPD.EXE\tD:\tC:\\\n"
            "C:\\KV299.EXE\t\tC:\\\n"
            "D:\\KV\\KV.EXE\t\tD:\\KV\n");
  ASSERT_TRUE(fs::exists(Drive('d') / "UPGRADE.LOG"));
  const std::string log = ReadFile(Drive('d') / "UPGRADE.LOG");
  // In the order the runs wrote them: the first to its hand-off, then the second.
  std::size_t at = 0;
  for (const char* line : {"KV299.EXE started, command tail \"/NOLOGO /LOG:D:\\UPGRADE.LOG\"",
                           "an upgrade into D:\\KV: committed", "handing over to the migration tool D:\\KVUPD.EXE",
                           "completing the installation into D:\\KV", "replaced D:\\KV\\KV.EXE",
                           "finished: Korvane is installed in D:\\KV", "starting the mailer D:\\KV\\KV.EXE"}) {
    const std::size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "no \"" << line << "\" after the lines before it in\n" << log;
    at = found;
  }
  // Nothing of the run is left on the drive but the log.
  EXPECT_FALSE(fs::exists(Drive('d') / "kvsetup.ins"));
  EXPECT_FALSE(fs::exists(Drive('d') / "kvsetup.dec"));
}

TEST_F(Upgrade, AFileThatCannotBeReplacedIsNamedAndKeptAndTheRunFails) {
  ::chmod((Drive('d') / "KV/SAMPLE.CFG").c_str(), 0444);

  const ProcessResult run = Run(ToTheWarnings() + "A-o snap Enter", {"/NOLOGO"});

  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_EQ(ExecLog(), "D:\\KVUPD.EXE\tD:\tC:\\\nC:\\KV299.EXE\t\tC:\\\n") << "the mailer was started";
  const std::vector<LoggedScreen> screens = ReadScreenLog(ScreenLog());
  const std::vector<const LoggedScreen*> named = ScreensShowing(screens, "D:\\KV\\SAMPLE.CFG");
  ASSERT_FALSE(named.empty());
  EXPECT_TRUE(Shows(*named.front(), " Error ")) << "no box named the file";
  EXPECT_TRUE(Shows(*named.front(), " Installing Korvane "));

  EXPECT_EQ(ReadFile(Drive('d') / "KV/SAMPLE.CFG"), old_.at("KV/SAMPLE.CFG"));
  EXPECT_FALSE(fs::exists(Drive('d') / "KV/kv06.dat")) << "the run was taken as finished";
  // What the copy reached before the file stays installed.
  EXPECT_EQ(ReadFile(Drive('d') / "KV/KV.EXE"), ReadFile(kBinary / "release/standins/KV.EXE"));
  EXPECT_EQ(ReadFile(Drive('d') / "KV/korvane.prm"), prm_ + "migrated by KVUPD\r\n");
}

// The stand-in tool, started in the setup's place, cannot write the settings: it
// removes the setup's work files itself, since the setup does not come back, and the
// next start shows the wizard with nothing left over.
TEST_F(Upgrade, AMigrationToolThatCannotWriteTheSettingsLeavesNoWorkFileAndTheNextStartShowsTheWizard) {
  ::chmod((Drive('d') / "KV/korvane.prm").c_str(), 0444);

  const ProcessResult run = Run(ToTheWarnings() + "A-o", {"/NOLOGO"});

  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_EQ(ExecLog(), "D:\\KVUPD.EXE\tD:\tC:\\\n") << "the setup was started again";
  EXPECT_NE(run.out.find("KVUPD: cannot migrate D:\\KV\\korvane.prm"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("; nothing was migrated."), std::string::npos) << run.out;
  ExpectFiles(Drive('d'), old_);  // the installation as it was, no work file

  fs::remove(ScreenLog());
  const ProcessResult next = Run("", {"/NOLOGO"});
  EXPECT_EQ(next.status, 3) << next.out << next.err;
  const std::vector<LoggedScreen> screens = ReadScreenLog(ScreenLog());
  ASSERT_FALSE(screens.empty());
  EXPECT_TRUE(Shows(screens.back(), "Welcome")) << kv::test::ScreenWords(screens.back().rows);
}

// ---- unattended installs ------------------------------------------------------------

// KV299.EXE with an answer file in the root of C:, and no keys at all: a box or a page
// that waited would end the run with status 3.
class Unattended : public SetupRun {
 protected:
  ProcessResult RunWith(const std::string& answers, std::vector<std::string> more = {}) {
    WriteFile(Drive('c') / "NODE.INI", answers);
    more.insert(more.begin(), "/ANSWERS:node.ini");
    return Run("", more);
  }
  std::string Answers() const { return ReadFile(Drive('c') / "NODE.INI"); }

  // The log's lines without their date and time, each line checked to have them and
  // to end in CR LF.
  std::vector<std::string> LogText(const std::string& name) const {
    const std::string text = fs::exists(Drive('c') / name) ? ReadFile(Drive('c') / name) : "";
    EXPECT_TRUE(text.empty() || text.compare(text.size() - 2, 2, "\r\n") == 0);
    std::vector<std::string> lines;
    const std::regex stamped("[0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} (.*)");
    for (const std::string& line : CrLfLines(text)) {
      std::smatch match;
      if (!std::regex_match(line, match, stamped)) {
        ADD_FAILURE() << "a log line without its date and time: " << line;
        continue;
      }
      lines.push_back(match[1]);
    }
    return lines;
  }
};

// The lines of `log` that begin with `start`.
std::vector<std::string> LinesBeginning(const std::vector<std::string>& log, const std::string& start) {
  std::vector<std::string> found;
  for (const std::string& line : log) {
    if (line.rfind(start, 0) == 0) found.push_back(line);
  }
  return found;
}

TEST_F(Unattended, AFreshInstallByAnswersAloneIsTheInstallationAPersonWouldMake) {
  const struct {
    const char* name;
    std::string answers;
    const char* components;
    bool mailerStarted;
  } cases[] = {
      {"typical, into the proposed directory", "CreateDirectory=Yes\r\nType=Typical\r\n", "123", false},
      {"custom: the mailer and the HTML samples, the directory named, keys in any case",
       "; node 2\r\ndirectory=C:\\KV\r\ncreatedirectory=yes\r\ntype=custom\r\nmainprogram=yes\r\n"
       "htmlsamples=yes\r\ninternetutilities=no\r\n",
       "13", false},
      {"typical, the mailer started at the end", "CreateDirectory=Yes\r\nType=Typical\r\nStartMailer=Yes\r\n", "123",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Drive('c') / "KV");
    fs::remove_all(LogDir());
    fs::create_directories(LogDir());

    const ProcessResult run = RunWith(c.answers);

    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    std::map<std::string, std::string> expected = ComponentFiles(c.components, "KV/");
    expected["NODE.INI"] = c.answers;
    if (c.mailerStarted) {
      EXPECT_EQ(ExecLog(), "C:\\KV\\KV.EXE\t\tC:\\KV\n");
    } else {
      EXPECT_EQ(ExecLog(), "");
      EXPECT_FALSE(ScreensShowing(ReadScreenLog(ScreenLog()), "Korvane is installed in C:\\KV.").empty());
    }
    ExpectFreshInstallation(expected, c.mailerStarted);
    // No logo and no countdown: no graphics screen, no "Press F4".
    const std::vector<LoggedScreen> screens = ReadScreenLog(ScreenLog());
    for (const LoggedScreen& screen : screens) EXPECT_EQ(screen.png, "");
    EXPECT_TRUE(ScreensShowing(screens, "Press F4").empty());
  }
}

// The log of a fresh installation and of a failure: the start, the answers, the
// commit, each entry, the finish or the failure, and the status, in that order.
TEST_F(Unattended, TheLogSaysWhatTheRunDid) {
  const ProcessResult run = RunWith("CreateDirectory=Yes\r\nType=Typical\r\n", {"/LOG:RUN.LOG"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::vector<std::string> log = LogText("RUN.LOG");
  ASSERT_GE(log.size(), 8u);
  EXPECT_EQ(log[0], "KV299.EXE started, command tail \"/ANSWERS:node.ini /LOG:RUN.LOG\"");
  EXPECT_EQ(log[1], "answers from node.ini:");
  EXPECT_EQ(log[2], "  CreateDirectory=Yes");
  EXPECT_EQ(log[3], "  Upgrade=No");
  EXPECT_EQ(log[4], "  Type=Typical");
  EXPECT_EQ(log[5], "  StartMailer=No");
  EXPECT_TRUE(std::regex_match(log[6], std::regex("release \".+\", copied out to C:\\\\tobrek\\.pak and checked")))
      << log[6];
  EXPECT_EQ(log[7], "a new installation into C:\\KV: committed");
  EXPECT_EQ(LinesBeginning(log, "installed C:\\KV\\").size(), ComponentFiles("123", "").size());
  EXPECT_EQ(LinesBeginning(log, "installed C:\\KV\\KV.EXE"), std::vector<std::string>{"installed C:\\KV\\KV.EXE"});
  EXPECT_EQ(log[log.size() - 2], "finished: Korvane is installed in C:\\KV");
  EXPECT_EQ(log.back(), "ended with status 0");

  // A second run into the same place appends; without Upgrade=Yes it fails, said so.
  const ProcessResult again = RunWith("Type=Typical\r\n", {"/LOG:RUN.LOG"});
  EXPECT_EQ(again.status, 1) << again.out << again.err;  // the mailer never wrote its settings: no upgrade
  const std::vector<std::string> both = LogText("RUN.LOG");
  ASSERT_GT(both.size(), log.size() + 2);
  EXPECT_TRUE(std::equal(log.begin(), log.end(), both.begin()));
  EXPECT_EQ(both.back(), "ended with status 1");
  EXPECT_EQ(LinesBeginning(both, "failed: The checks of the installation found something").size(), 1u)
      << "the failure and its message";
  EXPECT_FALSE(LinesBeginning(both, "finding: ").empty());
}

// A refused answer file, or answers that leave a question open, end the run with a
// status of their own and the reason on standard error; nothing is left behind, not
// even the drive probe's test file.
TEST_F(Unattended, AnswersThatCannotBeFollowedChangeNothing) {
  const struct {
    const char* name;
    std::string answers;
    int status;
    std::string said;
  } cases[] = {
      {"an unknown key", "Type=Typical\r\nColour=Blue\r\n", 5, "node.ini, line 2: there is no key Colour"},
      {"custom with nothing", "CreateDirectory=Yes\r\nType=Custom\r\n",
       5, "node.ini, line 2: Type=Custom chooses no component"},
      {"a missing directory without CreateDirectory=Yes", "Type=Typical\r\n", 1,
       "The answers do not say CreateDirectory=Yes."},
      {"no Type= for a new installation", "CreateDirectory=Yes\r\n", 1, "do not say Type=Typical or Type=Custom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult run = RunWith(c.answers);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    ExpectFiles(Drive('c'), {{"KV299.EXE", setupExe_}, {"NODE.INI", c.answers}});
    EXPECT_EQ(ExecLog(), "");
  }
  const ProcessResult missing = Run("", {"/ANSWERS:NOSUCH.INI"});
  EXPECT_EQ(missing.status, 5) << missing.out << missing.err;
  EXPECT_NE(missing.err.find("NOSUCH.INI: the answer file cannot be read"), std::string::npos) << missing.err;
}

// An installation in the directory is upgraded only with Upgrade=Yes; the upgrade goes
// through the migration tool in two runs, the second started by the tool with an
// empty tail, which takes the unattended mode from the record: no box waits and the
// mailer is not started. The settings are migrated once.
TEST_F(Unattended, AnUpgradeNeedsUpgradeYesAndGoesThroughTheMigrationToolInTwoRuns) {
  ASSERT_EQ(RunWith("CreateDirectory=Yes\r\nType=Typical\r\nStartMailer=Yes\r\n").status, 0);
  const std::string settings = MailerSettings(Drive('c') / "KV/korvane.prm", "C:\\KV");
  fs::remove(LogDir() / "exec.log");
  const std::map<std::string, std::string> installed = FileBytesBelow(Drive('c'));

  const ProcessResult refused = RunWith("Type=Typical\r\n");
  EXPECT_EQ(refused.status, 6) << refused.out << refused.err;
  EXPECT_NE(refused.err.find("Korvane is installed in C:\\KV and the answers do not say Upgrade=Yes"),
            std::string::npos)
      << refused.err;
  std::map<std::string, std::string> unchanged = installed;
  unchanged["NODE.INI"] = Answers();
  ExpectFiles(Drive('c'), unchanged);
  EXPECT_EQ(ExecLog(), "");

  const ProcessResult run = RunWith("Upgrade=Yes\r\nType=Custom\r\nMainProgram=Yes\r\n", {"/LOG:UPGRADE.LOG"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(ExecLog(),
            "C:\\KVUPD.EXE\tC:\tC:\\\n"
            "C:\\KV299.EXE\t\tC:\\\n");
  EXPECT_FALSE(ScreensShowing(ReadScreenLog(ScreenLog()), "Korvane is installed in C:\\KV.").empty());
  std::map<std::string, std::string> expected = ComponentFiles("123", "KV/");
  expected["KV/kv06.dat"] = "C:\\KV\r\n";
  expected["KV/korvane.prm"] = settings + "migrated by KVUPD\r\n";
  expected["KV299.EXE"] = setupExe_;
  expected["NODE.INI"] = Answers();
  const std::vector<std::string> log = LogText("UPGRADE.LOG");
  expected["UPGRADE.LOG"] = ReadFile(Drive('c') / "UPGRADE.LOG");
  ExpectFiles(Drive('c'), expected);
  EXPECT_EQ(DirectoriesBelow(Drive('c')), kNewTree);

  // Both runs in one log: the first to its hand-off, the second from the record.
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(LinesBeginning(log, "an upgrade into C:\\KV: committed").size(), 1u);
  EXPECT_EQ(LinesBeginning(log, "handing over to the migration tool C:\\KVUPD.EXE").size(), 1u);
  EXPECT_EQ(LinesBeginning(log, "completing the installation into C:\\KV").size(), 1u);
  const std::size_t kept = LinesBeginning(log, "kept (the existing file stays) C:\\KV\\").size();
  EXPECT_GT(kept, 0u);
  EXPECT_EQ(LinesBeginning(log, "replaced C:\\KV\\").size() + kept, ComponentFiles("123", "").size());
  // The first run's end is the migration tool's, which the host waits for: the log
  // ends with the second run's.
  EXPECT_EQ(LinesBeginning(log, "ended with status 0").size(), 1u);
  EXPECT_EQ(log.back(), "ended with status 0");
}

// A pending installation into the answers' directory is completed; one into another
// directory ends the run naming it, the StateFile kept for the start that completes it.
TEST_F(Unattended, APendingInstallationWinsForTheAnswersDirectoryAndStopsAnother) {
  // A run cut off after its commit: the directory made, the StateFile written.
  const std::string pending = "C:\\KV\\\r\nC:\r\n 1 \r\n 1 \r\n 1 \r\n 0 \r\n 1 \r\n 1 \r\n";
  WriteFile(Drive('c') / "kvsetup.ins", pending);
  WriteFile(Drive('c') / "kvsetup.dec", " 1 \r\n 0 \r\n");  // a new installation: the tree is to be made
  fs::create_directories(Drive('c') / "KV");

  const ProcessResult other = RunWith("Directory=C:\\NODE2\r\nCreateDirectory=Yes\r\nType=Typical\r\n");
  EXPECT_EQ(other.status, 7) << other.out << other.err;
  EXPECT_NE(other.err.find("A pending installation into C:\\KV waits on drive C:"), std::string::npos) << other.err;
  ExpectFiles(Drive('c'), {{"KV299.EXE", setupExe_}, {"NODE.INI", Answers()}, {"kvsetup.ins", pending}, {"kvsetup.dec", " 1 \r\n 0 \r\n"}});
  EXPECT_EQ(DirectoriesBelow(Drive('c')), std::set<std::string>{"KV"});

  const ProcessResult same = RunWith("Directory=C:\\KV\r\nType=Typical\r\n");
  ASSERT_EQ(same.status, 0) << same.out << same.err;
  EXPECT_FALSE(ScreensShowing(ReadScreenLog(ScreenLog()), "A pending installation was completed.").empty());
  EXPECT_EQ(ExecLog(), "");
  std::map<std::string, std::string> expected = ComponentFiles("123", "KV/");
  expected["NODE.INI"] = Answers();
  ExpectFreshInstallation(expected, false);
}

// /SAVE: of a person's run writes the answers when the run is committed; /ANSWERS: of
// that file on a node without the installation makes the same tree. A save file that
// would replace one of the setup's own files is refused at the start.
TEST_F(Unattended, TheAnswersSavedFromAPersonsRunRepeatIt) {
  const ProcessResult person = Run(std::string(kToTheChoice) + kCustom + "Tab Tab Space Enter Enter",
                                    {"/NOLOGO", "/save:SAVED.INI"});
  ASSERT_EQ(person.status, 0) << person.out << person.err;
  EXPECT_EQ(ReadFile(Drive('c') / "SAVED.INI"),
            "; Korvane setup answers: KV299.EXE /ANSWERS:FILE repeats this installation\r\n"
            "Directory=C:\\KV\r\nCreateDirectory=Yes\r\nUpgrade=No\r\nType=Custom\r\nMainProgram=Yes\r\n"
            "InternetUtilities=No\r\nHtmlSamples=Yes\r\nStartMailer=No\r\n");
  std::map<std::string, std::string> first = FileBytesBelow(Drive('c'));
  first.erase("KV/korvane.prm");  // the mailer's, on its first start
  const std::set<std::string> firstTree = DirectoriesBelow(Drive('c'));
  fs::remove_all(Drive('c') / "KV");

  // Under answers /SAVE writes the answers used: the same again.
  const ProcessResult repeated = Run("", {"/ANSWERS:SAVED.INI", "/SAVE:AGAIN.INI"});
  EXPECT_EQ(repeated.status, 0) << repeated.out << repeated.err;
  first["AGAIN.INI"] = first["SAVED.INI"];
  ExpectFiles(Drive('c'), first);
  EXPECT_EQ(DirectoriesBelow(Drive('c')), firstTree);

  for (const char* own : {"/SAVE:kvsetup.ins", "/SAVE:C:\\KV299.EXE"}) {
    SCOPED_TRACE(own);
    const ProcessResult refused = Run("", {own});
    EXPECT_EQ(refused.status, 4) << refused.out << refused.err;
    EXPECT_NE(refused.out.find("the Setup Wizard's own file."), std::string::npos) << refused.out;
  }

  // A link at the name is refused at the start too: nothing is written, through it or
  // beside it, and what it leads to keeps its bytes.
  const fs::path outside = LogDir() / "outside.ini";
  for (const bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "a hard link" : "a symbolic link");
    WriteFile(outside, "not the answers\r\n");
    fs::remove(Drive('c') / "LINKED.INI");
    if (hard) {
      fs::create_hard_link(outside, Drive('c') / "LINKED.INI");
    } else {
      fs::create_symlink(outside, Drive('c') / "LINKED.INI");
    }
    const std::map<std::string, std::string> before = FileBytesBelow(Drive('c'));
    const ProcessResult refused = Run("", {"/SAVE:LINKED.INI"});
    EXPECT_EQ(refused.status, 4) << refused.out << refused.err;
    EXPECT_NE(refused.out.find("/SAVE:LINKED.INI cannot be used: "), std::string::npos) << refused.out;
    EXPECT_EQ(FileBytesBelow(Drive('c')), before);
    EXPECT_EQ(ReadFile(outside), "not the answers\r\n");
    EXPECT_TRUE(fs::is_symlink(Drive('c') / "LINKED.INI") != hard);
  }
}

// The warnings page under answers: Findings= says what it does, each with its status;
// without it the run ends with the question unanswered, nothing changed.
class UnattendedUpgrade : public Upgrade {};

TEST_F(UnattendedUpgrade, FindingsSaysWhatTheWarningsPageDoesEachWithItsStatus) {
  const struct {
    const char* name;
    const char* findings;
    int status;
    bool migrated;
  } cases[] = {
      {"no Findings=", "", 1, false},
      {"Cancel", "Findings=Cancel\r\n", 8, false},
      {"Export", "Findings=Export D:\\FOUND.TXT\r\n", 10, false},
      {"Continue", "Findings=Continue\r\n", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string answers = std::string("Upgrade=Yes\r\nShowIssues=Yes\r\n") + c.findings;
    WriteFile(Drive('c') / "NODE.INI", answers);
    const ProcessResult run = Run("", {"/ANSWERS:NODE.INI"});
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    if (c.migrated) {
      EXPECT_EQ(ExecLog(), "D:\\KVUPD.EXE\tD:\tC:\\\nC:\\KV299.EXE\t\tC:\\\n");
      EXPECT_EQ(ReadFile(Drive('d') / "KV/korvane.prm"), prm_ + "migrated by KVUPD\r\n");
    } else {
      EXPECT_EQ(ExecLog(), "");
      std::map<std::string, std::string> files = old_;
      if (c.status == 10) {
        ASSERT_TRUE(fs::exists(Drive('d') / "FOUND.TXT"));
        files["FOUND.TXT"] = ReadFile(Drive('d') / "FOUND.TXT");
        EXPECT_NE(files["FOUND.TXT"].find("WARNING"), std::string::npos);
      }
      ExpectFiles(Drive('d'), files);
    }
  }
}

// ---- in a terminal ------------------------------------------------------------------

// The same program in tmux, keys sent as a user types them; the virtual clock keeps
// the countdown and the pauses from costing real seconds.
class TerminalInstall : public SetupRun {
 protected:
  void SetUp() override {
    SetupRun::SetUp();
    if (IsSkipped()) return;
    if (!kv::test::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    pane_.emplace("kve2e");
  }

  void Start(const std::string& arguments) {
    pane_->Start(Drive('c').string(),
                 "env -u KV_CONSOLE -u KV_KEYS -u KV_SCREEN_LOG TERM=tmux-256color KV_CLOCK=virtual KV_DRIVES=C=" +
                     Drive('c').string() + " KV_EXEC_LOG=" + (LogDir() / "exec.log").string() + " ./KV299.EXE " +
                     arguments + "; echo exit status $?");
  }

  // The pane once it shows `text`, or what it showed when five seconds were up.
  std::string WaitFor(const std::string& text) { return pane_->ScreenShowing(text, std::chrono::seconds(5)); }

  std::optional<kv::test::TmuxPane> pane_;
};

TEST_F(TerminalInstall, ATypicalInstallByKeyboardEndsWithTheMailerOnTheTerminal) {
  Start("/NOLOGO");
  const struct {
    const char* shows;
    const char* keys;
  } steps[] = {
      {"This wizard will install Korvane", "Enter"}, {"Preparing the Directory", "Enter"},
      {"Create it?", "Enter"},                     {"Typical installation", "Enter"},
      {"Ready to Copy Files", "Enter"},
  };
  for (const auto& step : steps) {
    const std::string screen = WaitFor(step.shows);
    ASSERT_NE(screen.find(step.shows), std::string::npos) << screen;
    pane_->Keys(step.keys);
  }
  const std::string end = WaitFor("exit status");
  EXPECT_NE(end.find("the mailer is installed in C:\\KV."), std::string::npos) << end;
  EXPECT_NE(end.find("exit status 0"), std::string::npos) << end;
  EXPECT_EQ(ExecLog(), "C:\\KV\\KV.EXE\t\tC:\\KV\n");
  ExpectFreshInstallation(ComponentFiles("123", "KV/"), true);
}

}  // namespace
