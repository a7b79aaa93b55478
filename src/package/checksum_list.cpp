// The checksum list of a release package: its lines, and XXH3-64 over the bytes of
// an entry as they come.
#include "package/checksum_list.h"

#include <xxhash.h>
#if defined(__x86_64__) && __has_include(<xxh_x86dispatch.h>)
// Picks the widest vector unit of the machine at run time (AVX2 runs some four times
// as fast as the SSE2 every x86-64 has), so that a check costs little beside a copy.
#include <xxh_x86dispatch.h>
#endif

#include <algorithm>
#include <cstdio>
#include <new>

#include "platform/dos_names.h"

namespace kv {

namespace {

// A 64-bit checksum at four bits a digit takes 16 digits, leading zeros included.
constexpr std::size_t kDigits = 16;
// A blank between name and checksum, CR LF after it.
constexpr std::size_t kLineExtra = 1 + kDigits + 2;

// Takes exactly 16 digits in either letter case, with no sign, blank or prefix, and gives nothing
// for anything else. The fixed length also means that the value always fits 64 bits.
std::optional<std::uint64_t> ParseHex(std::string_view text) {
  if (text.size() != kDigits) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return std::nullopt;
    }
    // The shift binds before the OR, so each digit moves the earlier ones up four bits: "1A" at
    // the end of the text gives 1, then 1 * 16 + 10 = 26.
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

}  // namespace

// Defined here so that the header needs nothing of xxHash. The destructor has to stand below it,
// where the type is complete.
struct EntryChecksum::State {
  XXH3_state_t* xxh = nullptr;
};

EntryChecksum::EntryChecksum() : state_(std::make_unique<State>()) {
  state_->xxh = XXH3_createState();
  // A throw here skips the destructor, which is harmless: there is no hash state to free, and
  // `state_` releases its own memory.
  if (state_->xxh == nullptr) throw std::bad_alloc();
  // A state just created is not yet ready for input; it must be reset before the first Add.
  Reset();
}

EntryChecksum::~EntryChecksum() { XXH3_freeState(state_->xxh); }

void EntryChecksum::Add(const void* bytes, std::size_t size) { XXH3_64bits_update(state_->xxh, bytes, size); }

// Taking the digest leaves the state as it is, so more bytes can be added afterwards and the value
// asked again.
std::uint64_t EntryChecksum::Value() const { return XXH3_64bits_digest(state_->xxh); }

void EntryChecksum::Reset() { XXH3_64bits_reset(state_->xxh); }

std::string ChecksumText(std::uint64_t checksum) {
  char text[kDigits + 1];
  // Padded with zeros to the full width, as the list's line lengths depend on it: 255 becomes
  // 00000000000000FF. The buffer has one more place for the closing zero.
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(checksum));
  return text;
}

std::optional<std::size_t> FindChecksumList(const std::vector<PackageEntry>& entries) {
  // Byte by byte, as every extraction looks for it among every entry.
  const auto isList = [](std::string_view name) {
    // Given both ends of both ranges, std::equal also compares the lengths, so a longer name that
    // merely begins like the list's does not match. Only the entry's letters are raised, as the
    // constant is in upper case already.
    return std::equal(name.begin(), name.end(), kChecksumListName.begin(), kChecksumListName.end(), [](char a, char b) {
      return dos::UpperCp437(static_cast<std::uint8_t>(a)) == static_cast<std::uint8_t>(b);
    });
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (isList(entries[i].name)) return i;
  }
  return std::nullopt;
}

std::int64_t ChecksumListSize(const std::vector<PackageEntry>& entries, std::size_t listIndex) {
  std::int64_t size = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The name "0A.TXT" makes a line of 6 + 19 = 25 bytes.
    if (i != listIndex) size += static_cast<std::int64_t>(entries[i].name.size() + kLineExtra);
  }
  return size;
}

std::optional<std::string> ChecksumListSizeFault(const std::vector<PackageEntry>& entries, std::size_t listIndex) {
  const std::int64_t expected = ChecksumListSize(entries, listIndex);
  if (entries[listIndex].size == expected) return std::nullopt;
  return "the checksum list " + std::string(kChecksumListName) + " is " + std::to_string(entries[listIndex].size) +
         " bytes long, where a line for each of the " + std::to_string(entries.size() - 1) +
         " other entries makes " + std::to_string(expected);
}

// `checksums` must have a place for every entry, the list's own included, since both are indexed
// alike.
std::string FormatChecksumList(const std::vector<PackageEntry>& entries, std::size_t listIndex,
                               const std::vector<std::uint64_t>& checksums) {
  std::string text;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i != listIndex) text += entries[i].name + ' ' + ChecksumText(checksums[i]) + "\r\n";
  }
  return text;
}

ChecksumListCheck ParseChecksumList(std::string_view text, const std::vector<PackageEntry>& entries,
                                    std::size_t listIndex) {
  ChecksumListCheck check;
  const std::string_view listName = kChecksumListName;
  // Clears the checksums gathered so far, so a caller never gets part of a list along with a
  // fault.
  const auto fail = [&check](std::string fault) {
    check.checksums.clear();
    check.fault = std::move(fault);
    return check;
  };
  // Two causes are told apart: the entry's size in the header is wrong, or that size is right and
  // the text handed in has another length.
  if (static_cast<std::int64_t>(text.size()) != ChecksumListSize(entries, listIndex)) {
    if (auto fault = ChecksumListSizeFault(entries, listIndex)) return fail(*fault);
    return fail("the checksum list " + std::string(listName) + " is " + std::to_string(text.size()) +
                " bytes long, not the " +
                std::to_string(entries[listIndex].size) + " of its entry");
  }

  check.checksums.assign(entries.size(), 0);
  std::size_t at = 0;
  int lineNumber = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i == listIndex) continue;
    // Counts lines, not entries: the two part ways once the list's own entry has been skipped.
    ++lineNumber;
    const PackageEntry& entry = entries[i];
    // Made only for a fault: every extraction reads the whole list.
    const auto where = [listName, lineNumber] {
      return "the checksum list " + std::string(listName) + ", line " + std::to_string(lineNumber) + ": ";
    };
    // The sizes add up, so every line is as long as its entry's name makes it.
    const std::string_view line = text.substr(at, entry.name.size() + kLineExtra);
    at += line.size();
    const std::string_view name = line.substr(0, entry.name.size());
    // The name must match the header's exactly, letter case included. The index is within the
    // line, which the size check above has made 19 characters longer than the name.
    if (name != entry.name || line[entry.name.size()] != ' ') {
      return fail(where() + "\"" + PrintableText(line.substr(0, line.find(' '))) + "\" where entry " +
                  std::to_string(i + 1) + " of the header is " + PrintableText(entry.name));
    }
    const std::optional<std::uint64_t> value = ParseHex(line.substr(entry.name.size() + 1, kDigits));
    if (!value || line.substr(line.size() - 2) != "\r\n") {
      return fail(where() + "the checksum of " + PrintableText(entry.name) +
                  " is not 16 hexadecimal digits ending the line");
    }
    check.checksums[i] = *value;
  }
  return check;
}

// The header goes in first; the order is part of the digest. An empty list adds nothing, which
// leaves the checksum of the header alone.
std::uint64_t HeaderAndListDigest(std::span<const std::uint8_t> header, std::string_view list) {
  EntryChecksum digest;
  digest.Add(header.data(), header.size());
  digest.Add(list.data(), list.size());
  return digest.Value();
}

// Both checksums have the same type, so swapped arguments would compile: the one computed from the
// bytes comes first, the one from the list second.
std::string DamagedEntryFault(const PackageEntry& entry, std::uint64_t actual, std::uint64_t listed) {
  return "entry " + PrintableText(entry.name) + " is damaged: its bytes have the checksum " + ChecksumText(actual) +
         ", the checksum list " + std::string(kChecksumListName) + " gives " + ChecksumText(listed);
}

}  // namespace kv
