#pragma once
// Reading the header of the package file at PackagePath. Every reader calls this
// afresh; nothing of the header is kept between calls.
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "package/package_format.h"

namespace kv {

// The header as stored in the first 3142 bytes of the package file, read as one
// record of a file opened for record access. Nothing in it is tested; a file shorter
// than the header reads as zero bytes past its end.
PackageHeader ReadPackageHeader();

// What is wrong with the package, in words for whoever mends the release: a missing
// package file, one shorter than its header, a header that breaks a rule of
// CheckPackage, an entry it does not hold. The package layer only reports it; the
// program's entry turns it into the release-file error.
struct PackageFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The header and the length of the package file, checked with CheckPackage. Throws
// PackageFault before anything is written anywhere.
PackageCheck ReadCheckedPackage();
// The same for the package file at `dosPath`.
PackageCheck ReadCheckedPackage(std::string_view dosPath);

}  // namespace kv
