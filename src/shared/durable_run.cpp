#include "shared/durable_run.h"

#include <string>
#include <vector>

#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/service_point.h"
#include "shared/run_context.h"

namespace kv {

namespace {


// "C:\KV\" and "C:\KV" are "C:\KV"; "C:\" stays the root.
std::string FolderName(std::string_view folder) {
  std::string name(folder);
  while (name.size() > 1 && name.back() == '\\' && !(name.size() == 3 && name[1] == ':')) name.pop_back();
  if (name.size() == 2 && name[1] == ':') name += '\\';
  return name;
}

void CommitFolder(const std::string& folder) { Sys().files->CommitDirectory(folder); }

// Every folder noted, then none; `also` first when given. A folder noted twice (in
// any spelling) is committed once.
void CommitNoted(RunContext& run, const std::string& also) {
  std::vector<std::string> folders;
  folders.swap(run.notedFolders);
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

void NoteNamesChangedIn(RunContext& run, std::string_view folder) { run.notedFolders.push_back(FolderName(folder)); }

void NoteNameChangedOf(RunContext& run, std::string_view path) { run.notedFolders.push_back(FolderOfPath(path)); }

void MakeCommitDurable(RunContext& run) { CommitNoted(run, run.WorkDriveRoot()); }

void MakeInstallationDurable(RunContext& run, const TargetDir& target) {
  CommitNoted(run, FolderName(target.WithBackslash()));
}

void MakeFinishDurable(RunContext& run) {
  run.notedFolders.clear();
  CommitFolder(run.WorkDriveRoot());
}

}  // namespace kv
