#pragma once
// The release package: a 3142-byte header of three blank-separated lists (entry
// names, offsets, sizes), then the stored files. Shared by the setup program, which
// reads packages, and the release tools, which build and check them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

inline constexpr int kPackageHeaderSize = 3142;
inline constexpr int kHeaderListSize = 1024;
inline constexpr int kMaxListElements = 255;
inline constexpr std::int64_t kFirstEntryPosition = 4000;
// Position of the package inside the setup executable (1-based).
inline constexpr std::int64_t kPackageStartInExe = 800000;

struct PackageHeader {
  std::array<char, 60> banner{};
  std::array<char, kHeaderListSize> nameList{};
  std::int16_t nameListLength = 0;
  std::array<char, kHeaderListSize> offsetList{};
  std::int16_t offsetListLength = 0;
  std::array<char, kHeaderListSize> sizeList{};
  std::int16_t sizeListLength = 0;
  std::int32_t nextFreePosition = 0;
};

// The header from its 3142 stored bytes (little-endian integers), and back.
PackageHeader DecodePackageHeader(const std::array<std::uint8_t, kPackageHeaderSize>& bytes);
std::array<std::uint8_t, kPackageHeaderSize> EncodePackageHeader(const PackageHeader& header);

// The first `usedLength` characters of `listText`, trailing blanks removed, cut at
// single blanks into elements (a doubled blank gives an empty element). The caller
// has checked that usedLength lies in 0..1024.
std::vector<std::string> SplitHeaderList(std::string_view listText, int usedLength);

// One entry as the three lists describe it.
struct PackageEntry {
  std::string name;     // with its component digit, e.g. "0TOBREK.GIF"
  std::int64_t offset;  // 1-based position of the first byte
  std::int64_t size;
};

// The entries of a package of `packageLength` bytes, or the first fault that makes
// it unsafe to use, in words for the user: a used length outside 0..1024, more than
// 255 elements, lists of different lengths, a name that is not a component digit and
// a DOS 8.3 name (no drive, no path), an offset or size that is not a decimal number,
// or an entry that does not lie wholly inside the package.
struct PackageCheck {
  std::vector<PackageEntry> entries;
  std::optional<std::string> fault;
};
PackageCheck CheckPackage(const PackageHeader& header, std::int64_t packageLength);

// A name or number from a package as it can be shown in a message: bytes outside
// printable ASCII are written as \xNN so that a hostile package cannot garble it.
std::string PrintableText(std::string_view text);

// True when `name` is a valid DOS 8.3 file name without drive or path.
bool IsValidDosFileName(std::string_view name);

}  // namespace kv
