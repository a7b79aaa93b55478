#pragma once
// The checksum list kvpack adds to every package it builds (package/checksum_list.h),
// and its check in kvpack verify.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pack_values.h"

namespace kv::pack {

// The manifest's entries followed by the checksum list's own, sized for them; its
// file is empty, as its bytes are made while the package is written. Refuses an
// entry of the list's name (ParseManifest refuses it already), naming its line.
std::vector<ManifestEntry> WithChecksumList(const std::vector<ManifestEntry>& entries);

// The refusal of a build whose header has room for the entries but not for the list.
std::string NoRoomForChecksumList(const std::string& limit);

// The first fault of the checksum list of a package whose header and packing are
// sound: the list broken, the first entry whose bytes do not match it, by name, or,
// in a package without a list of that name, a last entry that is the list under
// another name (a damaged header). Nothing when it holds or when the package has no
// list.
std::optional<std::string> FindChecksumFault(const OpenedPackage& package);

// The digest of the package's header and checksum list as the setup program takes
// it (HeaderAndListDigest): the header's 3142 bytes, then the list's when the header
// is sound and names a list of the size its entries make, nothing of it otherwise.
std::uint64_t HeaderAndListDigestOf(const OpenedPackage& package);

}  // namespace kv::pack
