#include "shared/durable_run.h"

#include <string>
#include <vector>

#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/service_point.h"
#include "shared/run_state.h"

namespace kv {

namespace {

// In the order noted; a folder twice (in any spelling) is committed once.
std::vector<std::string>& Noted() {
  static std::vector<std::string> folders;
  return folders;
}

// "C:\KV\" and "C:\KV" are "C:\KV"; "C:\" stays the root.
std::string FolderName(std::string_view folder) {
  std::string name(folder);
  while (name.size() > 1 && name.back() == '\\' && !(name.size() == 3 && name[1] == ':')) name.pop_back();
  if (name.size() == 2 && name[1] == ':') name += '\\';
  return name;
}

void CommitFolder(const std::string& folder) { Sys().files->CommitDirectory(folder); }

// Every folder noted, then none; `also` first when given.
void CommitNoted(const std::string& also) {
  std::vector<std::string> folders;
  folders.swap(Noted());
  if (!also.empty()) folders.insert(folders.begin(), also);
  std::vector<std::string> done;
  for (const std::string& folder : folders) {
    const std::string key = dos::UpperCp437(folder);
    bool seen = false;
    for (const std::string& earlier : done) seen = seen || earlier == key;
    if (seen) continue;
    done.push_back(key);
    // A folder the run noted but did not make (a level that a failed make left out)
    // has nothing of ours to keep.
    if (Sys().files->IsDirectory(folder)) CommitFolder(folder);
  }
}

}  // namespace

void NoteNamesChangedIn(std::string_view folder) { Noted().push_back(FolderName(folder)); }

void NoteNameChangedOf(std::string_view path) { Noted().push_back(FolderOfPath(path)); }

void MakeCommitDurable() { CommitNoted(WorkDriveRoot()); }

void MakeInstallationDurable(const TargetDir& target) { CommitNoted(FolderName(target.WithBackslash())); }

void MakeFinishDurable() {
  ForgetNotedFolders();
  CommitFolder(WorkDriveRoot());
}

void ForgetNotedFolders() { Noted().clear(); }

}  // namespace kv
