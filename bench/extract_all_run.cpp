// Every entry of C:\tobrek.pak but its checksum list (which the setup program reads and
// never installs) extracted into the folder C:\OUT\ in header order, one
// ExtractPackageEntry a file, so that each reads the header afresh as the component
// copy does; without the copy's one-second pause. The benchmark times this program
// against cat of the same files. A fault ends it with status 2 and the message.
#include <cstdio>

#include "package/checksum_list.h"
#include "package/extract_entry.h"
#include "package/package_reader.h"
#include "platform/host/host_services.h"
#include "shared/run_context.h"

int main(int argc, char** argv) {
  return kv::RunWithHostServices(argc, argv, [] {
    kv::RunContext run = kv::RunContextOn('C');
    const kv::PackageCheck package = kv::ReadCheckedPackage(run.package);
    std::size_t extracted = 0;
    for (const kv::PackageEntry& entry : package.entries) {
      if (entry.name == kv::kChecksumListName) continue;
      kv::ExtractPackageEntry(run, entry.name, "C:\\OUT\\");
      ++extracted;
    }
    std::printf("%zu entries extracted\n", extracted);
  });
}
