// The power cut of the tests: a count of disk changes, a log of them, and _exit.
#include "platform/dos/power_cut.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

#include "platform/cp437.h"
#include "platform/dos/power_journal.h"

namespace kv {

namespace {

// Counts the program's changes to the disk, logs them, and ends the process at the chosen one.
// ArmPowerCut turns the settings into one process-wide state, which the calls from the DOS files
// and from program starts then read, returning at once while it is not armed. For a change, the
// log line goes out first, then the count falls, and at 0 the journal of power_loss is undone
// before the process ends. Commits and program starts are logged but leave the count alone.
struct PowerCut {
  bool armed = false;
  bool countOnly = false;
  std::uint64_t left = 0;  // changes still allowed; the cut comes when it reaches 0
  std::string log;         // host path, or empty
};

PowerCut& State() {
  static PowerCut cut;
  return cut;
}

const char* OperationName(DiskChange change) {
  switch (change) {
    case DiskChange::kCreate:
      return "create";
    case DiskChange::kWrite:
      return "write";
    case DiskChange::kRename:
      return "rename";
    case DiskChange::kDelete:
      return "delete";
    case DiskChange::kMakeDirectory:
      return "mkdir";
  }
  return "change";
}

// One line, straight to the host with O_APPEND, so that it is there before a cut and
// lines of programs started one after the other never mix. A log that cannot be
// written is a broken test set-up, not a cut: said once, then the count goes on.
void AppendLine(const std::string& line) {
  PowerCut& cut = State();
  if (cut.log.empty()) return;
  const int fd = ::open(cut.log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  bool written = fd >= 0;
  std::size_t done = 0;
  while (written && done < line.size()) {
    // A write may take only part of the line, so the loop goes on from the first byte not yet
    // taken.
    const ssize_t put = ::write(fd, line.data() + done, line.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) written = false;
    else done += static_cast<std::size_t>(put);
  }
  if (fd >= 0) ::close(fd);
  if (!written) {
    const std::string said = "Cannot write the disk change log " + cut.log + "\n";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, said.data(), said.size());
    // With the path gone, later calls return at the top, which keeps the message to one.
    cut.log.clear();
  }
}

}  // namespace

void ArmPowerCut(std::string_view cutAfter, std::string_view logPath, std::string_view mode,
                 std::string_view journal) {
  // Filled apart from State() and copied there only at the end, so a setting that is refused never
  // leaves a half-filled state.
  PowerCut cut;
  power_loss::Disarm();
  if (cutAfter.empty()) {
    if (!logPath.empty()) {
      throw std::invalid_argument("KV_CUT_LOG=" + std::string(logPath) + ": needs KV_CUT_AFTER (a number or count)");
    }
    if (!mode.empty()) {
      throw std::invalid_argument("KV_CUT_MODE=" + std::string(mode) + ": needs KV_CUT_AFTER (a number or count)");
    }
    if (!journal.empty()) {
      throw std::invalid_argument("KV_CUT_JOURNAL=" + std::string(journal) + ": needs KV_CUT_MODE=power");
    }
    State() = cut;
    return;
  }
  const bool power = mode == "power";
  if (!power && !mode.empty() && mode != "kill") {
    throw std::invalid_argument("KV_CUT_MODE=" + std::string(mode) + ": must be kill or power");
  }
  if (power && journal.empty()) {
    throw std::invalid_argument("KV_CUT_MODE=power: needs KV_CUT_JOURNAL, the file of what a cut undoes");
  }
  if (!power && !journal.empty()) {
    throw std::invalid_argument("KV_CUT_JOURNAL=" + std::string(journal) + ": needs KV_CUT_MODE=power");
  }
  cut.armed = true;
  cut.log = std::string(logPath);
  if (cutAfter == "count") {
    cut.countOnly = true;
  } else {
    std::uint64_t value = 0;
    for (const char digit : cutAfter) {
      const auto next = static_cast<std::uint64_t>(digit - '0');
      // The bound is tested before multiplying, so the value cannot wrap: "12" gives 1, then 12,
      // while for 18446744073709551616 the last digit is refused, since 1844674407370955161 is
      // above (UINT64_MAX - 6) / 10.
      if (digit < '0' || digit > '9' || value > (UINT64_MAX - next) / 10) {
        value = 0;
        break;
      }
      value = value * 10 + next;
    }
    // Zero stands for a plain 0, a character that is no digit, and a number too large alike.
    if (value == 0) {
      throw std::invalid_argument("KV_CUT_AFTER=" + std::string(cutAfter) +
                                  ": must be count or the number of disk changes before the cut, from 1");
    }
    cut.left = value;
  }
  // Arm throws when the journal cannot be used, so it runs before the count is armed.
  if (power) power_loss::Arm(journal);
  State() = cut;
}

void DisarmPowerCut() {
  power_loss::Disarm();
  State() = PowerCut{};
}

void NoteDiskChange(DiskChange change, std::string_view dosPath, std::string_view secondPath) {
  PowerCut& cut = State();
  if (!cut.armed) return;
  std::string line = OperationName(change);
  line += '\t' + Cp437ToUtf8(dosPath);
  if (change == DiskChange::kRename) line += '\t' + Cp437ToUtf8(secondPath);
  AppendLine(line + '\n');
  if (cut.countOnly) return;
  // Armed with 2, the first change leaves 1 and returns, and the second reaches 0 and cuts. The
  // count starts at 1 or more here, so the decrement does not wrap.
  if (--cut.left == 0) {
    // Without power mode the journal is not armed and this call does nothing, leaving the plain
    // end of the process.
    power_loss::UndoWhatIsNotDurable();
    ::_exit(kPowerCutStatus);
  }
}

void NoteDiskCommit(bool folder, std::string_view dosPath) {
  if (!State().armed) return;
  AppendLine(std::string(folder ? "commitdir" : "commit") + '\t' + Cp437ToUtf8(dosPath) + '\n');
}

std::optional<std::pair<std::string, std::string>> PowerCutForStart(std::string_view dosProgram) {
  const PowerCut& cut = State();
  if (!cut.armed) return std::nullopt;
  AppendLine("start\t" + Cp437ToUtf8(dosProgram) + '\n');
  // Armed with 5 and after 3 changes, the started program gets "2".
  return std::make_pair(std::string("KV_CUT_AFTER"), cut.countOnly ? std::string("count") : std::to_string(cut.left));
}

}  // namespace kv
