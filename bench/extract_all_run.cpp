// Every entry of C:\tobrek.pak extracted into the folder C:\OUT\ in header order, one
// ExtractPackageEntry a file, so that each reads the header afresh as the component
// copy does; without the copy's one-second pause. The benchmark times this program
// against cat of the same files. A fault ends it with status 2 and the message.
#include <cstdio>

#include "package/extract_entry.h"
#include "package/package_reader.h"
#include "platform/host/host_services.h"
#include "shared/run_state.h"

int main(int argc, char** argv) {
  return kv::RunWithHostServices(argc, argv, [] {
    kv::PackagePath = "C:\\tobrek.pak";
    const kv::PackageCheck package = kv::ReadCheckedPackage();
    for (const kv::PackageEntry& entry : package.entries) kv::ExtractPackageEntry(entry.name, "C:\\OUT\\");
    std::printf("%zu entries extracted\n", package.entries.size());
  });
}
