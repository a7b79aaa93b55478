// The release package header: its byte layout, the splitting of its lists, and the
// check that makes a package from outside safe to use before anything is read from it
// at the positions it names.
#include "package/package_format.h"

#include "platform/dos_names.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <limits>

namespace kv {

namespace {

// Byte positions counted from 0, with the fields packed back to back: the 1024-byte name list at
// 60 ends at 1084, where its 2-byte length sits, and the 4-byte integer at 3138 ends at 3142, the
// header size. Moving one field shifts all that follow it.
constexpr std::size_t kBannerAt = 0;
constexpr std::size_t kNameListAt = 60;
constexpr std::size_t kNameLengthAt = 1084;
constexpr std::size_t kOffsetListAt = 1086;
constexpr std::size_t kOffsetLengthAt = 2110;
constexpr std::size_t kSizeListAt = 2112;
constexpr std::size_t kSizeLengthAt = 3136;
constexpr std::size_t kNextFreeAt = 3138;

using HeaderBytes = std::array<std::uint8_t, kPackageHeaderSize>;

// N comes from the field itself, so the field's declared size decides how many bytes are taken;
// nothing checks that at + N stays inside the header.
template <std::size_t N>
void CopyOut(const HeaderBytes& bytes, std::size_t at, std::array<char, N>& field) {
  for (std::size_t i = 0; i < N; ++i) field[i] = static_cast<char>(bytes[at + i]);
}

template <std::size_t N>
void CopyIn(HeaderBytes& bytes, std::size_t at, const std::array<char, N>& field) {
  for (std::size_t i = 0; i < N; ++i) bytes[at + i] = static_cast<std::uint8_t>(field[i]);
}

// Going through the unsigned type and then the signed one turns the bytes FF FF into -1 rather
// than 65535, so CheckListLength sees a negative length as negative.
std::int16_t GetInt16(const HeaderBytes& bytes, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8)));
}

std::int32_t GetInt32(const HeaderBytes& bytes, std::size_t at) {
  // Gathered unsigned, so that the top byte can reach bit 31 without shifting into a sign bit.
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  return static_cast<std::int32_t>(value);
}

void PutInt16(HeaderBytes& bytes, std::size_t at, std::int16_t value) {
  // As unsigned bits a negative value splits into plain bytes: -2 is stored as FE FF.
  const auto bits = static_cast<std::uint16_t>(value);
  bytes[at] = static_cast<std::uint8_t>(bits & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(bits >> 8);
}

void PutInt32(HeaderBytes& bytes, std::size_t at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>((bits >> (8 * i)) & 0xFF);
}

// A plain decimal number (digits only, no sign or blank) that fits a signed 32-bit
// integer, as the offset and size lists hold them.
std::optional<std::int64_t> ParseDecimal(std::string_view text) {
  // Ten digits are as many as 2147483647 has, and the limit also keeps the sum below far inside 64
  // bits. Leading zeros count towards the ten.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  // Ten digits can still be too large: "2147483648" passes the length test and is refused here.
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return value;
}

// DOS opens these names as devices whatever the extension, so a file can never be
// stored under them.
bool IsDeviceName(std::string_view base) {
  const std::string upper = dos::UpperCp437(base);
  constexpr std::string_view kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3",
                                           "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  return std::find(std::begin(kDevices), std::end(kDevices), upper) != std::end(kDevices);
}

// Gives the fault text, or nothing when the length is good; 0 and 1024 themselves both pass.
std::optional<std::string> CheckListLength(const char* which, int length) {
  if (length < 0 || length > kHeaderListSize) {
    return std::string("the ") + which + " list length " + std::to_string(length) +
           " lies outside 0 to " + std::to_string(kHeaderListSize);
  }
  return std::nullopt;
}

}  // namespace

// Decodes without judging: bad lengths and lists come through as stored, and CheckPackage is what
// refuses them.
PackageHeader DecodePackageHeader(const std::array<std::uint8_t, kPackageHeaderSize>& bytes) {
  PackageHeader header;
  CopyOut(bytes, kBannerAt, header.banner);
  CopyOut(bytes, kNameListAt, header.nameList);
  header.nameListLength = GetInt16(bytes, kNameLengthAt);
  CopyOut(bytes, kOffsetListAt, header.offsetList);
  header.offsetListLength = GetInt16(bytes, kOffsetLengthAt);
  CopyOut(bytes, kSizeListAt, header.sizeList);
  header.sizeListLength = GetInt16(bytes, kSizeLengthAt);
  header.nextFreePosition = GetInt32(bytes, kNextFreeAt);
  return header;
}

std::array<std::uint8_t, kPackageHeaderSize> EncodePackageHeader(const PackageHeader& header) {
  // The fields written below cover all 3142 bytes, so decoding the result gives the same header
  // back.
  HeaderBytes bytes{};
  CopyIn(bytes, kBannerAt, header.banner);
  CopyIn(bytes, kNameListAt, header.nameList);
  PutInt16(bytes, kNameLengthAt, header.nameListLength);
  CopyIn(bytes, kOffsetListAt, header.offsetList);
  PutInt16(bytes, kOffsetLengthAt, header.offsetListLength);
  CopyIn(bytes, kSizeListAt, header.sizeList);
  PutInt16(bytes, kSizeLengthAt, header.sizeListLength);
  PutInt32(bytes, kNextFreeAt, header.nextFreePosition);
  return bytes;
}

std::vector<std::string> SplitHeaderList(std::string_view listText, int usedLength) {
  // Clamped all the same, so that a caller's slip cannot read outside the text.
  const auto used = static_cast<std::size_t>(std::clamp(usedLength, 0, static_cast<int>(listText.size())));
  std::string_view rest = listText.substr(0, used);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);

  std::vector<std::string> elements;
  // With the trailing blanks gone, something always follows a blank, so the last element is never
  // empty. "A  B " is trimmed to "A  B" and gives "A", "" and "B"; text of blanks alone gives no
  // elements.
  while (!rest.empty()) {
    const std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) {
      elements.emplace_back(rest);
      rest = {};
    } else {
      elements.emplace_back(rest.substr(0, blank));
      rest.remove_prefix(blank + 1);
    }
  }
  return elements;
}

std::string PrintableText(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    // A plain char may be signed, and a byte such as 0xE4 would then be negative and print as more
    // than two hex digits.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      // Backslash, x, two digits and the closing zero: exactly five.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    }
  }
  return shown;
}

bool IsValidDosFileName(std::string_view name) {
  // A stored name must come back unchanged from a find, so "KV01." (which DOS reads
  // as "KV01") is refused too.
  if (name.empty() || name.back() == '.' || !dos::ParseName(name)) return false;
  // Only the part before the first dot counts, so "NUL.TXT" is refused as "NUL"; without a dot the
  // whole name is compared.
  return !IsDeviceName(name.substr(0, name.find('.')));
}

PackageCheck CheckPackage(const PackageHeader& header, std::int64_t packageLength) {
  PackageCheck check;
  // Drops the entries gathered so far, so a result with a fault never carries a partial list.
  const auto fail = [&check](std::string fault) {
    check.entries.clear();
    check.fault = std::move(fault);
    return check;
  };

  // Tested before the splitting, because SplitHeaderList clamps a bad length and would hide it.
  for (const auto& [which, length] : {std::pair{"name", header.nameListLength},
                                      std::pair{"offset", header.offsetListLength},
                                      std::pair{"size", header.sizeListLength}}) {
    if (auto fault = CheckListLength(which, length)) return fail(*fault);
  }

  const auto names = SplitHeaderList({header.nameList.data(), header.nameList.size()}, header.nameListLength);
  const auto offsets =
      SplitHeaderList({header.offsetList.data(), header.offsetList.size()}, header.offsetListLength);
  const auto sizes = SplitHeaderList({header.sizeList.data(), header.sizeList.size()}, header.sizeListLength);

  for (const auto& [which, count] : {std::pair{"name", names.size()}, std::pair{"offset", offsets.size()},
                                     std::pair{"size", sizes.size()}}) {
    // The length test alone does not bound this: 1024 characters have room for 512 one-character
    // elements.
    if (count > static_cast<std::size_t>(kMaxListElements)) {
      return fail(std::string("the ") + which + " list holds " + std::to_string(count) +
                  " elements, more than " + std::to_string(kMaxListElements));
    }
  }
  // Equal counts are what let the loop below use one index for all three lists.
  if (names.size() != offsets.size() || names.size() != sizes.size()) {
    return fail("the lists do not pair up: " + std::to_string(names.size()) + " names, " +
                std::to_string(offsets.size()) + " offsets, " + std::to_string(sizes.size()) + " sizes");
  }

  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const std::string entry = "entry " + std::to_string(i + 1) + " (\"" + PrintableText(name) + "\")";
    // The size test comes first so that name[0] exists and something is left after the digit; an
    // empty element from a doubled blank fails here. In "0TOBREK.GIF" the DOS name checked is
    // "TOBREK.GIF".
    if (name.size() < 2 || name[0] < '0' || name[0] > '9' || !IsValidDosFileName(std::string_view(name).substr(1))) {
      return fail(entry + ": the name is not a component digit followed by a DOS file name");
    }
    const auto offset = ParseDecimal(offsets[i]);
    if (!offset) return fail(entry + ": the offset \"" + PrintableText(offsets[i]) + "\" is not a decimal number");
    const auto size = ParseDecimal(sizes[i]);
    if (!size) return fail(entry + ": the size \"" + PrintableText(sizes[i]) + "\" is not a decimal number");
    // ParseDecimal takes no sign, so 0 is the one value caught here.
    if (*offset < 1) {
      return fail(entry + ": the offset " + std::to_string(*offset) + " lies before the start of the package");
    }
    // Offsets count from 1, so 100 bytes at 4000 end at 4099: a package of 4099 bytes passes, one
    // of 4098 does not. Both numbers fit 32 bits, so the 64-bit sum cannot overflow. An empty
    // entry may start just past the last byte.
    if (*offset + *size - 1 > packageLength) {
      return fail(entry + ": bytes " + std::to_string(*offset) + " to " + std::to_string(*offset + *size - 1) +
                  " lie past the end of the package (" + std::to_string(packageLength) + " bytes)");
    }
    // Entries keep the order of the header lists, and the name keeps its digit.
    check.entries.push_back({name, *offset, *size});
  }
  return check;
}

}  // namespace kv
