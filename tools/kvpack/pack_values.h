#pragma once
// The values kvpack's steps hand each other: a manifest's entries and a package opened
// with its header checked. Kept apart from the steps (packer.h), so that the checks
// of the checksum list and of the setup program see them without the packer.
#include <cstdint>
#include <filesystem>
#include <string>

#include "package/package_format.h"

namespace kv::pack {

// One manifest line: the component digit and a host file; the entry name is the
// digit followed by the file's name in upper case.
struct ManifestEntry {
  std::string name;             // e.g. "0TOBREK.GIF"
  std::filesystem::path file;   // host file, relative paths resolved against the manifest
  std::int64_t size = 0;
  int line = 0;                 // 1-based line of the manifest
  bool fileReadable = true;     // false: the line names the entry, but its file is missing or unreadable
};

// A package file, or the package inside a setup executable, with its header read and
// checked (OpenPackage in packer.h opens one).
struct OpenedPackage {
  std::filesystem::path path;
  std::int64_t start = 0;   // bytes of the file before the package
  std::int64_t length = 0;  // bytes of the package
  PackageHeader header;
  PackageCheck check;
};

}  // namespace kv::pack
