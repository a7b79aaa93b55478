#pragma once
// The one check of a DOS path that comes from outside the program (the directory
// page's field, line 1 of the StateFile, the export's file name): first its text, as
// DOS takes it before it looks at any drive, then, for a directory to install to,
// what the drive holds there now. Neither part makes or changes anything.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/target_dir.h"

namespace kv {

// DOS keeps a directory's path in at most 64 characters from the backslash after the
// drive on ("\KV\QUEUE" is 9): it cannot make a deeper directory or make it current.
inline constexpr std::size_t kMaxDosDirectoryLength = 64;

// A path as DOS resolves it: the drive and the names from its root down, "." and ".."
// applied to the text, each name in the case given and without the trailing dot
// DOS allows ("KV." is KV).
struct ResolvedDosPath {
  int drive = 0;  // 0 is A:
  std::vector<std::string> levels;
  // "C:\KV\X", and "C:\" for the root.
  std::string Text() const;
  // "\KV\X", and "\" for the root: what DOS's limit counts.
  std::string FromRoot() const;
  // The same path, compared as DOS compares names (in upper case).
  bool SameAs(const ResolvedDosPath& other) const;
};

// The path `text` names, resolved against the current drive and that drive's current
// directory; or, when DOS could not take its text, what is wrong with it in words
// ("FIDONETMAILER has more than 8 characters before its dot"): a drive that is no
// letter, an empty level ("C:\KV\\X"), ".." above the root, a level that is no plain
// 8.3 name of the characters DOS allows, a device name (CON, NUL.TXT, ...) at any
// level. Whether the drive is mapped or anything exists is not looked at.
struct PathText {
  std::optional<ResolvedDosPath> path;
  std::string fault;  // empty when `path` is set
};
PathText ResolvePathText(std::string_view text);

// A directory to install to, as the directory page's field or line 1 of a StateFile
// gives it (a trailing backslash or not): resolved as above into the one form the run
// uses ("C:\A\..\B" is C:\B\), or what is wrong with its text, the faults of
// ResolvePathText and one more: a directory so deep that its deepest subdirectory
// (kSubdirectories) would pass DOS's limit, since the installation could then never
// be completed.
struct InstallDirText {
  std::optional<TargetDir> dir;
  std::string fault;  // empty when `dir` is set
};
InstallDirText ResolveInstallDir(std::string_view text);

// What the drive holds at a directory now, found without making anything.
struct DirectoryPlace {
  enum class Fault {
    kNone,
    kNoDrive,       // the drive is not mapped (a drive that is not ready)
    kInTheWay,      // a level is a file, or anything else that is no directory
    kNotWritable,   // the deepest level that exists takes no new entry
  };
  bool exists = false;  // the directory is there
  // The levels still to be made, the shallowest first ("C:\A", "C:\A\B"): all of them
  // when the directory is missing, none when it exists.
  std::vector<std::string> missingLevels;
  Fault fault = Fault::kNone;
  std::string what;   // the fault in words, naming the path: "C:\KV299.EXE is a file, not a directory"
  std::string where;  // the path the fault concerns: "C:\KV299.EXE", "D:"
  std::string reason;  // for kNotWritable, why in a few words: "drive D: is write-protected"
};
// `dir` in the form ResolveInstallDir gives.
DirectoryPlace InspectDirectoryPlace(const TargetDir& dir);

}  // namespace kv
