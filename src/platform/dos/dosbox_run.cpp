// DOSBox as the DOS machine for a DOS program: the drive map mounted letter by letter,
// the start's current drive and directory, the program, and its exit status carried
// out of DOSBox, which 0.74 does not pass on.
#include "platform/dos/dosbox_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host_files.h"
#include "platform/sorted_order.h"

namespace kv {

namespace {

// DOS's own limit: the tail and its closing CR fill the 128 bytes at PSP:80h with
// their length byte.
constexpr std::size_t kLongestTail = 126;
// MSCDEX in DOSBox 0.74 takes at most seven CD-ROM drives.
constexpr std::size_t kMostCdromDrives = 7;
// DOSBox's own drive, with MOUNT on it; it can be neither mounted nor unmounted.
constexpr char kDosboxDrive = 'Z';

// The folder of this start: the configuration, and below it the folder the program
// sees as the status drive, with the batch file and the status it writes.
constexpr const char* kConfigName = "dosbox.conf";
constexpr const char* kStatusFolder = "exit";
constexpr const char* kStatusBatch = "KVEXIT.BAT";
constexpr const char* kStatusFile = "KVEXIT.TXT";

bool IsRunnable(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  // An empty entry is the current folder; one after the last ':' is none.
  std::size_t start = 0;
  while (start < folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string_view::npos) end = folders.size();
    const std::string folder(folders.substr(start, end - start));
    start = end + 1;
    const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (IsRunnable(candidate)) return candidate;
  }
  return {};
}

// The letter of the drive that holds the batch file that carries the exit status
// out: one the drive map leaves free. The batch file must be reachable right after
// the program, as running anything else (MOUNT too) resets the errorlevel, and the
// autoexec has no room for it.
char StatusLetter(const std::vector<DriveMapping>& drives) {
  for (char letter = 'Y'; letter >= 'A'; --letter) {
    const bool mapped = std::any_of(drives.begin(), drives.end(),
                                    [letter](const DriveMapping& drive) { return drive.letter == letter; });
    if (!mapped) return letter;
  }
  return '\0';
}

// A folder that a quoted MOUNT argument on one autoexec line can name.
bool Mountable(const std::string& hostDir) { return hostDir.find_first_of("\"\r\n") == std::string::npos; }

// Autoexec lines are read as a batch file: "%" would start a variable.
std::string BatchText(std::string_view text) {
  std::string out;
  for (char ch : text) {
    out += ch;
    if (ch == '%') out += '%';
  }
  return out;
}

std::string MountLine(char letter, const std::string& hostDir, bool readOnly) {
  // DOSBox 0.74's mount has no read-only flag for folders; a CD-ROM drive refuses
  // every write.
  return BatchText(std::string("mount ") + letter + " \"" + hostDir + "\"" + (readOnly ? " -t cdrom" : ""));
}

std::string Configuration(const DosboxSetup& setup, const DosboxStart& start, char statusLetter,
                          const std::string& statusDir) {
  std::string conf = "# One start of " + start.program + " by the setup program; removed when DOSBox ends.\n";
  conf += "[sdl]\nfullscreen=false\n";
  // Headless, nobody listens or waits: full speed, no sound. In a window the program
  // gets DOSBox's own pace, so an idle mailer does not hold a host core.
  if (setup.headless) conf += "[cpu]\ncycles=max\n[mixer]\nnosound=true\n";
  conf += "[midi]\nmpu401=none\nmididevice=none\n";
  conf += "[autoexec]\n@echo off\n";
  std::vector<DriveMapping> drives = setup.drives;
  // CD-ROM letters must come in a row, each next to the last.
  SortStably(drives, [](const DriveMapping& a, const DriveMapping& b) { return a.letter < b.letter; });
  for (const DriveMapping& drive : drives) conf += MountLine(drive.letter, drive.hostDir, drive.readOnly) + "\n";
  conf += MountLine(statusLetter, statusDir, false) + "\n";
  conf += BatchText(start.currentDirectory.substr(0, 2)) + "\n";
  conf += "cd " + BatchText(start.currentDirectory.substr(2)) + "\n";
  conf += BatchText(start.program) + (start.tail.empty() ? "" : " " + BatchText(start.tail)) + "\n";
  // Straight after the program, not CALLed: whatever runs between clears the errorlevel.
  conf += std::string(1, statusLetter) + ":\\" + kStatusBatch + "\n";
  return conf;
}

// IF ERRORLEVEL n holds for n and above, so the last that holds sets the status.
std::string StatusBatch(char statusLetter) {
  std::string batch = "@echo off\r\nset KVEXIT=0\r\n";
  for (int level = 1; level <= 255; ++level) {
    batch += "if errorlevel " + std::to_string(level) + " set KVEXIT=" + std::to_string(level) + "\r\n";
  }
  batch += std::string("echo %KVEXIT%>") + statusLetter + ":\\" + kStatusFile + "\r\nexit\r\n";
  return batch;
}

// The exit status the batch file left, or -1 when the program did not get that far.
// Its first line is read as far as four digits go, one more than a status has.
int ReadStatus(const std::string& file) {
  const std::optional<std::string> head = ReadHostFileHead(file, 4);
  if (!head) return -1;
  const std::string& text = *head;
  int status = 0;
  std::size_t digits = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') break;
    status = status * 10 + (ch - '0');
    if (++digits > 3) return -1;
  }
  return digits == 0 || status > 255 ? -1 : status;
}

// Where temporary folders go: the first of the settings that name one, as the C++
// library takes them, else /tmp. Empty when it is not a folder, with errno set.
std::string TemporaryFolder(std::string* named) {
  *named = "/tmp";
  for (const char* setting : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    if (const char* value = std::getenv(setting)) {
      *named = value;
      break;
    }
  }
  struct stat info {};
  if (::stat(named->c_str(), &info) != 0) return {};
  if (!S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    return {};
  }
  return *named;
}

// In the child between fork and exec: where DOSBox's window and output go.
void PrepareChild(const DosboxSetup& setup) {
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGQUIT, SIG_DFL);
#ifdef __linux__
  // DOSBox does not outlive us when we are killed while waiting for it.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool hasDisplay = (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
  if (setup.headless || !hasDisplay) ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (setup.headless) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    int out = -1;
    if (!setup.outputLog.empty()) out = ::open(setup.outputLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out < 0) out = ::open("/dev/null", O_WRONLY);
    const int in = ::open("/dev/null", O_RDONLY);
    if (in >= 0) ::dup2(in, STDIN_FILENO);
    if (out >= 0) {
      ::dup2(out, STDOUT_FILENO);
      ::dup2(out, STDERR_FILENO);
    }
  }
}

}  // namespace

std::string FindDosbox(std::string* why) {
  const char* setting = std::getenv("KV_DOSBOX");
  if (setting != nullptr && *setting != '\0') {
    const std::string given = setting;
    const std::string found = given.find('/') != std::string::npos ? (IsRunnable(given) ? given : "") : OnPath(given);
    if (found.empty()) *why = "KV_DOSBOX=" + given + " is not a program that can run here";
    return found;
  }
  const std::string found = OnPath("dosbox");
  if (found.empty()) *why = "there is no dosbox on the PATH (install dosbox, or set KV_DOSBOX)";
  return found;
}

std::string DosboxRefusal(const DosboxSetup& setup, const DosboxStart& start) {
  std::vector<char> readOnly;
  for (const DriveMapping& drive : setup.drives) {
    if (drive.letter == kDosboxDrive) return "DOSBox keeps drive Z: for itself, and KV_DRIVES maps it";
    if (!Mountable(drive.hostDir)) {
      return "DOSBox cannot mount " + drive.hostDir + " as drive " + drive.letter +
             ": (a folder name with a quote or a line end)";
    }
    if (drive.readOnly) readOnly.push_back(drive.letter);
  }
  SortStably(readOnly);
  for (std::size_t i = 1; i < readOnly.size(); ++i) {
    if (readOnly[i] != readOnly[i - 1] + 1) {
      return std::string("DOSBox write-protects drives only as CD-ROM drives with adjacent letters, and ") +
             readOnly[i - 1] + ": and " + readOnly[i] + ": are not";
    }
  }
  if (readOnly.size() > kMostCdromDrives) return "DOSBox write-protects at most seven drives, and KV_DRIVES has more";
  if (StatusLetter(setup.drives) == '\0') {
    return "DOSBox needs one drive letter besides Z: for itself, and KV_DRIVES maps every one";
  }
  // The program line goes through DOSBox's shell: nothing in the tail may make it
  // another command or another line.
  for (char ch : start.tail) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7F) return "the command tail holds a control character";
    if (ch == '<' || ch == '>' || ch == '|') {
      return std::string("DOSBox would take the ") + ch + " in the command tail as a redirection";
    }
  }
  if (start.tail.size() > kLongestTail) return "the command tail is longer than the 126 characters DOS passes on";
  // DOSBox sees host names byte for byte, so a CP437 letter of ours is not the name
  // it knows.
  for (const std::string* path : {&start.program, &start.currentDirectory}) {
    for (char ch : *path) {
      if (static_cast<unsigned char>(ch) >= 0x80) return "DOSBox cannot reach " + *path + ": it sees only ASCII names";
    }
  }
  return {};
}

DosboxEnd RunDosbox(const std::string& dosbox, const DosboxSetup& setup, const DosboxStart& start) {
  DosboxEnd end;
  const char statusLetter = StatusLetter(setup.drives);
  std::string named;
  const std::string temp = TemporaryFolder(&named);
  std::string pattern = JoinHostPath(temp, "kvdosbox-XXXXXX");
  if (temp.empty() || ::mkdtemp(pattern.data()) == nullptr) {
    end.failure = "cannot make a folder for DOSBox's configuration in " + named + ": " + std::strerror(errno);
    return end;
  }
  const std::string folder = pattern;
  if (!Mountable(folder)) {
    end.failure = "DOSBox cannot mount the temporary folder " + folder;
    ::rmdir(folder.c_str());
    return end;
  }
  struct RemoveFolder {
    std::string folder;
    ~RemoveFolder() {
      // The program may have left files and folders of its own on the status drive.
      RemoveHostTree(folder);
    }
  } removeFolder{folder};
  const std::string config = JoinHostPath(folder, kConfigName);
  const std::string statusDir = JoinHostPath(folder, kStatusFolder);
  if (::mkdir(statusDir.c_str(), 0777) != 0 ||
      !WriteHostFile(config, Configuration(setup, start, statusLetter, statusDir)) ||
      !WriteHostFile(JoinHostPath(statusDir, kStatusBatch), StatusBatch(statusLetter))) {
    end.failure = "cannot write DOSBox's configuration in " + folder;
    return end;
  }

  // As a shell does for the program it waits for: Ctrl-C and Ctrl-\ are DOSBox's.
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  struct RestoreSignals {
    struct sigaction* oldInt;
    struct sigaction* oldQuit;
    ~RestoreSignals() {
      ::sigaction(SIGINT, oldInt, nullptr);
      ::sigaction(SIGQUIT, oldQuit, nullptr);
    }
  } restoreSignals{&oldInt, &oldQuit};

  // The child reports a failed exec through a pipe that closes on a good one.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    end.failure = std::string("cannot start DOSBox: ") + std::strerror(errno);
    return end;
  }
  std::fflush(nullptr);
  std::vector<std::string> arguments{dosbox, "-conf", config, "-exit"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    end.failure = std::string("cannot start DOSBox: ") + std::strerror(errno);
    ::close(report[0]);
    ::close(report[1]);
    return end;
  }
  if (child == 0) {
    ::close(report[0]);
    PrepareChild(setup);
    ::execv(dosbox.c_str(), argv.data());
    const int error = errno;
    if (::write(report[1], &error, sizeof error) < 0) {
      // Nothing more can be said from here.
    }
    ::_exit(127);
  }
  ::close(report[1]);
  int execError = 0;
  ssize_t got = 0;
  do {
    got = ::read(report[0], &execError, sizeof execError);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);

  int waitStatus = 0;
  while (::waitpid(child, &waitStatus, 0) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof execError)) {
    end.failure = "cannot run " + dosbox + ": " + std::strerror(execError);
    return end;
  }
  const int status = ReadStatus(JoinHostPath(statusDir, kStatusFile));
  end.programEnded = status >= 0;
  if (end.programEnded) {
    end.status = status;
  } else {
    end.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
  }
  return end;
}

}  // namespace kv
