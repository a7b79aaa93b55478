#pragma once
// Reading the header of the package file at PackagePath. Every reader calls this
// afresh; nothing of the header is kept between calls.
#include <cstdint>

#include "package/package_format.h"

namespace kv {

// The header as stored in the first 3142 bytes of the package file, read as one
// record of a file opened for record access. Nothing in it is tested; a file shorter
// than the header reads as zero bytes past its end.
PackageHeader ReadPackageHeader();

// The header and the length of the package file, checked with CheckPackage. A file
// shorter than the header, or a header that breaks a rule of CheckPackage, ends the
// program with the release-file error, before anything is written anywhere.
PackageCheck ReadCheckedPackage();

// "Release file error. Contact technical support for assistance." in a message box,
// then the end of the program at once, without the clean-up of a cancelled run:
// work files stay where they are.
[[noreturn]] void ReleaseFileError();

}  // namespace kv
