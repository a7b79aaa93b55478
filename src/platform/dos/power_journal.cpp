// The power-loss model: a journal of changes and commits, replayed at arming, undone
// at the cut as far as nothing made it durable.
#include "platform/dos/power_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/host_files.h"

namespace kv::power_loss {

namespace {

// The change of one journal line, by its first character.
enum class Op : char {
  kCreate = 'C',
  kMakeDirectory = 'M',
  kDelete = 'D',        // path, then where the file is kept aside
  kRename = 'R',        // from, then to
  kCommit = 'L',        // path, then the committed length
  kOpened = 'O',        // a file older than the journal, with its length when first opened to write
  kCommitFolder = 'F',
};

// `second` has a meaning only for a delete and a rename, `length` only for a commit and a first
// opening. LineOf and EntryOf must agree on this, or a journal written by one program cannot be
// read by the next.
struct Entry {
  Op op = Op::kCreate;
  std::string path;
  std::string second;
  std::int64_t length = 0;
};

// What a file may keep: its committed length, or everything (a file older than the
// journal that was only renamed or deleted).
constexpr std::int64_t kAllKept = -1;

// The state after all entries so far. Names lead to a file number and the number to a committed
// length, so a rename or delete moves only the name and the length follows the file. The position
// of an entry in `entries` serves as its time: folder commits are compared with it, and kept
// copies are named after it.
struct Model {
  bool armed = false;
  std::string journal;
  std::string kept;  // the folder of the files kept aside
  int fd = -1;
  std::vector<Entry> entries;
  // Host path (a name or a kept copy) -> file; a few hundred at most, so a list.
  std::vector<std::pair<std::string, std::size_t>> fileAt;
  std::vector<std::int64_t> committedLength;  // by file
  // Folder -> 1 + the index of its last commit.
  std::vector<std::pair<std::string, std::size_t>> flushed;
};

using Places = std::vector<std::pair<std::string, std::size_t>>;

// The iterator is good only until the list next grows or shrinks, so callers copy the file number
// out before they erase or put.
Places::iterator Find(Places& places, const std::string& path) {
  return std::find_if(places.begin(), places.end(), [&path](const auto& place) { return place.first == path; });
}

void Put(Places& places, const std::string& path, std::size_t value) {
  const auto found = Find(places, path);
  if (found == places.end()) {
    places.emplace_back(path, value);
  } else {
    found->second = value;
  }
}

bool Erase(Places& places, const std::string& path) {
  const auto found = Find(places, path);
  if (found == places.end()) return false;
  places.erase(found);
  return true;
}

Model& State() {
  static Model model;
  return model;
}

// "/d/a" gives "/d", "/a" gives "/", and "a" gives ".". The result is compared as text with the
// paths of folder commits, so both must be spelled the same way.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void Say(const std::string& text) {
  const std::string line = "KV_CUT_MODE=power: " + text + "\n";
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
}

// Ends with 2 rather than kPowerCutStatus, so that a test can tell a run the model cannot handle
// from a real cut.
[[noreturn]] void FailRun(const std::string& why) {
  Say(why);
  ::_exit(2);
}

// The list only grows, so a file number stays valid as long as the model does.
std::size_t NewFile(Model& model, std::int64_t committed) {
  model.committedLength.push_back(committed);
  return model.committedLength.size() - 1;
}

// The model after `entry`, the entry at index `index`. `live` when it has just
// happened (not read back from the journal): a folder commit then lets go of the
// copies kept aside for the deletes in it.
void Apply(Model& model, const Entry& entry, std::size_t index, bool live) {
  switch (entry.op) {
    case Op::kCreate:
      // A name created again gets a new file with nothing committed, instead of the length of the
      // file that had the name before.
      Put(model.fileAt, entry.path, NewFile(model, 0));
      break;
    case Op::kMakeDirectory:
      break;
    case Op::kOpened:
      // Only the first opening counts. A later one could see bytes written since, and taking that
      // length would make them durable without a commit.
      if (Find(model.fileAt, entry.path) == model.fileAt.end()) Put(model.fileAt, entry.path, NewFile(model, entry.length));
      break;
    case Op::kCommit: {
      const auto found = Find(model.fileAt, entry.path);
      if (found == model.fileAt.end()) {
        Put(model.fileAt, entry.path, NewFile(model, entry.length));
      } else {
        model.committedLength[found->second] = entry.length;
      }
      break;
    }
    case Op::kRename: {
      const auto found = Find(model.fileAt, entry.path);
      if (found == model.fileAt.end()) break;  // older than the journal and never written: kept whole
      const std::size_t file = found->second;
      model.fileAt.erase(found);
      // If the new name was already known, it now leads to the renamed file.
      Put(model.fileAt, entry.second, file);
      break;
    }
    case Op::kDelete: {
      const auto found = Find(model.fileAt, entry.path);
      std::size_t file = 0;
      if (found == model.fileAt.end()) {
        // No write to this file was recorded, so its kept copy must not be cut back.
        file = NewFile(model, kAllKept);
      } else {
        file = found->second;
        model.fileAt.erase(found);
      }
      // The file lives on under its kept copy, so its uncommitted bytes can still be cut there
      // before the name comes back.
      Put(model.fileAt, entry.second, file);
      break;
    }
    case Op::kCommitFolder:
      Put(model.flushed, entry.path, index + 1);
      for (std::size_t i = 0; i < index; ++i) {
        const Entry& earlier = model.entries[i];
        if (earlier.op != Op::kDelete || FolderOf(earlier.path) != entry.path) continue;
        // Erase is false for a copy that an earlier commit of the folder already let go, so each
        // is unlinked at most once. During a replay the program that recorded the commit has
        // already done the unlinking.
        if (Erase(model.fileAt, earlier.second) && live) ::unlink(earlier.second.c_str());
      }
      break;
  }
}

std::string LineOf(const Entry& entry) {
  std::string line(1, static_cast<char>(entry.op));
  line += '\t' + entry.path;
  if (entry.op == Op::kDelete || entry.op == Op::kRename) line += '\t' + entry.second;
  if (entry.op == Op::kCommit || entry.op == Op::kOpened) line += '\t' + std::to_string(entry.length);
  return line + '\n';
}

std::optional<Entry> EntryOf(const std::string& line) {
  // The shortest line is a letter, a tab and one character of path.
  if (line.size() < 3 || line[1] != '\t') return std::nullopt;
  Entry entry;
  // A letter that is none of the operations matches no case below and ends as nullopt.
  entry.op = static_cast<Op>(line[0]);
  // The path ends at the next tab: "L", tab, "/d/a", tab, "120" gives the path "/d/a" and the
  // length 120.
  const std::size_t tab = line.find('\t', 2);
  entry.path = line.substr(2, tab == std::string::npos ? std::string::npos : tab - 2);
  const std::string rest = tab == std::string::npos ? std::string() : line.substr(tab + 1);
  switch (entry.op) {
    case Op::kCreate:
    case Op::kMakeDirectory:
    case Op::kCommitFolder:
      return entry;
    case Op::kDelete:
    case Op::kRename:
      if (rest.empty()) return std::nullopt;
      entry.second = rest;
      return entry;
    case Op::kCommit:
    case Op::kOpened:
      if (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
      entry.length = std::stoll(rest);
      return entry;
  }
  return std::nullopt;
}

// Writes the entry to the journal before applying it to the model, so a program started later
// replays the same entries in the same order. A journal that cannot be written ends the run,
// because the model would then know more than the file.
void Record(Entry entry) {
  Model& model = State();
  const std::string line = LineOf(entry);
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t put = ::write(model.fd, line.data() + done, line.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) FailRun("cannot write the journal " + model.journal + ": " + std::strerror(errno));
    done += static_cast<std::size_t>(put);
  }
  model.entries.push_back(std::move(entry));
  Apply(model, model.entries.back(), model.entries.size() - 1, true);
}

// True when the name change at `index` in folder `folder` has no commit of that
// folder after it.
bool Pending(Model& model, const std::string& folder, std::size_t index) {
  const auto found = Find(model.flushed, folder);
  // The stored value is the commit's index plus 1. A commit at 5 stores 6, so a change at 4 is
  // settled, while one at 6 is still pending because 6 <= 6.
  return found == model.flushed.end() || found->second <= index;
}

// The whole journal; empty when there is none yet.
std::optional<std::string> ReadJournal(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? std::optional<std::string>(std::string()) : std::nullopt;
  std::string text;
  char chunk[8192];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ::close(fd);
      if (got < 0) return std::nullopt;
      return text;
    }
    text.append(chunk, static_cast<std::size_t>(got));
  }
}

// Takes back one name change. A failure is only reported, so that the remaining entries still get
// their turn.
void Undo(const Entry& entry) {
  switch (entry.op) {
    case Op::kCreate:
      // A file that is already gone is the wanted result, hence no message for ENOENT.
      if (::unlink(entry.path.c_str()) != 0 && errno != ENOENT) Say("cannot remove " + entry.path + ": " + std::strerror(errno));
      break;
    case Op::kMakeDirectory:
      // The whole tree goes, since nothing inside can outlast a folder whose own name was lost.
      if (!RemoveHostTree(entry.path)) Say("cannot remove " + entry.path + ": " + std::strerror(errno));
      break;
    case Op::kRename:
      if (::rename(entry.second.c_str(), entry.path.c_str()) != 0) {
        Say("cannot rename " + entry.second + " back to " + entry.path + ": " + std::strerror(errno));
      }
      break;
    case Op::kDelete:
      // link fails when the name exists, where rename would silently replace the file there. The
      // kept copy is removed only once the old name is back.
      if (::link(entry.second.c_str(), entry.path.c_str()) != 0) {
        Say("cannot bring back " + entry.path + ": " + std::strerror(errno));
      } else {
        ::unlink(entry.second.c_str());
      }
      break;
    case Op::kCommit:
    case Op::kOpened:
    case Op::kCommitFolder:
      break;
  }
}

}  // namespace

// Rebuilds the model from what earlier programs recorded, then opens the journal for appending.
// Everything happens in a local model that is moved into State() at the end, so a throw leaves the
// journal disarmed.
void Arm(std::string_view journal) {
  Disarm();
  Model model;
  model.journal = std::string(journal);
  model.kept = model.journal + ".kept";
  const std::string setting = "KV_CUT_JOURNAL=" + model.journal + ": ";
  if (::mkdir(model.kept.c_str(), 0777) != 0 && errno != EEXIST) {
    throw std::invalid_argument(setting + "cannot make " + model.kept + ": " + std::strerror(errno));
  }
  const std::optional<std::string> text = ReadJournal(model.journal);
  if (!text) throw std::invalid_argument(setting + "cannot read it: " + std::strerror(errno));
  {
    std::size_t number = 0;
    for (std::size_t start = 0; start < text->size();) {
      std::size_t end = text->find('\n', start);
      // A last line without its newline is still read, and `start` then lies past the end and
      // stops the loop.
      if (end == std::string::npos) end = text->size();
      const std::string line = text->substr(start, end - start);
      start = end + 1;
      ++number;
      const std::optional<Entry> entry = EntryOf(line);
      if (!entry) throw std::invalid_argument(setting + "line " + std::to_string(number) + " is not a journal line");
      model.entries.push_back(*entry);
      Apply(model, model.entries.back(), model.entries.size() - 1, false);
    }
  }
  // Opened after the lines are checked, so none of those throws can leave the descriptor open.
  model.fd = ::open(model.journal.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (model.fd < 0) throw std::invalid_argument(setting + "cannot write it: " + std::strerror(errno));
  model.armed = true;
  // Disarm above has already closed any earlier descriptor, so this assignment loses none. Model
  // has no destructor, so the local one does not close the descriptor it hands over.
  State() = std::move(model);
}

void Disarm() {
  Model& model = State();
  if (model.fd >= 0) ::close(model.fd);
  model = Model{};
}

bool Armed() { return State().armed; }

void Created(const std::string& hostPath) {
  if (Armed()) Record({Op::kCreate, hostPath, {}, 0});
}

void MadeDirectory(const std::string& hostPath) {
  if (Armed()) Record({Op::kMakeDirectory, hostPath, {}, 0});
}

void Renamed(const std::string& from, const std::string& to) {
  if (Armed()) Record({Op::kRename, from, to, 0});
}

// Must run while the name still exists, as it makes a second hard link to the file. The bytes then
// survive the delete, and Undo can link them back under the old name.
void KeepAside(int folder, const std::string& name, const std::string& hostPath) {
  Model& model = State();
  if (!model.armed) return;
  // The number is the index the delete entry is about to get, so two deletes in one journal never
  // share a copy.
  const std::string aside = model.kept + "/" + std::to_string(model.entries.size());
  if (::linkat(folder, name.c_str(), AT_FDCWD, aside.c_str(), 0) != 0) {
    // Saved because building the message may change errno.
    const int error = errno;
    FailRun("cannot keep " + hostPath + " aside as " + aside + ": " + std::strerror(error) +
            (error == EXDEV ? " (KV_CUT_JOURNAL must lie on the file system of the drives)" : ""));
  }
  Record({Op::kDelete, hostPath, aside, 0});
}

void Committed(const std::string& hostPath, std::int64_t length) {
  if (Armed()) Record({Op::kCommit, hostPath, {}, length});
}

void CommittedDirectory(const std::string& hostPath) {
  if (Armed()) Record({Op::kCommitFolder, hostPath, {}, 0});
}

void OpenedForWriting(const std::string& hostPath, const std::string& dosPath, std::int64_t length, bool emptied) {
  Model& model = State();
  if (!model.armed) return;
  if (Find(model.fileAt, hostPath) == model.fileAt.end()) Record({Op::kOpened, hostPath, {}, length});
  // The lookup cannot fail: a file not yet known was recorded just above, and applying that entry
  // put it in the list.
  const std::int64_t committed = model.committedLength[Find(model.fileAt, hostPath)->second];
  // Undoing can shorten a file but not restore bytes. Emptying an older file of 100 bytes
  // therefore ends the run, while a file created under the journal and never committed has 0
  // committed bytes and may be emptied.
  if (emptied && (committed == kAllKept || committed > 0)) {
    FailRun(dosPath + " is emptied over bytes already on the disk, which a power cut cannot undo");
  }
}

void Writing(const std::string& hostPath, const std::string& dosPath, std::int64_t offset) {
  Model& model = State();
  if (!model.armed) return;
  const auto found = Find(model.fileAt, hostPath);
  if (found == model.fileAt.end()) return;
  const std::int64_t committed = model.committedLength[found->second];
  // With 100 bytes committed, a write at 100 only appends and can be cut off again, but one at 40
  // would change durable bytes and ends the run.
  if (committed == kAllKept || offset < committed) {
    FailRun(dosPath + " is written in place at byte " + std::to_string(offset) +
            ", over bytes already on the disk, which a power cut cannot undo");
  }
}

void UndoWhatIsNotDurable() {
  Model& model = State();
  if (!model.armed) return;
  // Bytes first, on whichever name the file has now (a kept copy included)...
  for (const auto& [path, file] : model.fileAt) {
    const std::int64_t committed = model.committedLength[file];
    struct stat info {};
    // lstat does not follow a symbolic link, so only a regular file under the name itself is cut.
    if (committed == kAllKept || ::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // With 100 bytes committed and 160 in the file, the last 60 go. A shorter file is left as it
    // is, since truncate would fill it up with zeros. This has to come before the names are
    // undone, because the list holds the present names.
    if (info.st_size > committed && ::truncate(path.c_str(), committed) != 0) {
      Say("cannot cut " + path + " back to " + std::to_string(committed) + " bytes: " + std::strerror(errno));
    }
  }
  // ...then the names, the last change first.
  for (std::size_t i = model.entries.size(); i-- > 0;) {
    // Going backwards lets each step find the names it left: after creating a and renaming it to
    // b, b first becomes a again and then a is removed.
    const Entry& entry = model.entries[i];
    bool pending = false;
    switch (entry.op) {
      case Op::kCreate:
      case Op::kMakeDirectory:
      case Op::kDelete:
        pending = Pending(model, FolderOf(entry.path), i);
        break;
      case Op::kRename:
        // A rename touches two folders and is kept only when both were committed after it. With
        // just one committed, the whole rename is undone.
        pending = Pending(model, FolderOf(entry.path), i) || Pending(model, FolderOf(entry.second), i);
        break;
      default:
        break;
    }
    if (pending) Undo(entry);
  }
  // Closes the journal and empties the model, so a second call returns at once.
  Disarm();
}

}  // namespace kv::power_loss
