#pragma once
// DOS file-name rules: the 8.3 form, letter case, and the find-first wildcard match.
// Names here are CP437 bytes, one path component each.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::dos {

// The 11 bytes DOS compares a name by: the name field padded with blanks to 8, then
// the extension field padded to 3, both in upper case.
using NameFields = std::array<std::uint8_t, 11>;

// The upper-case form DOS compares by: a-z, and the CP437 accented letters that have
// an upper-case partner in the code page (e to E-acute and so on).
std::uint8_t UpperCp437(std::uint8_t ch);
std::string UpperCp437(std::string_view text);

// A character DOS allows in a file name: not a control character, not a blank and
// none of "*+,/:;<=>?[\]| (the dot only separates the extension).
bool IsNameCharacter(std::uint8_t ch);

// The fields of a plain 8.3 name ("KV01.1", "README", "KV01." which is "KV01"), or
// nothing when it is not one: an empty name field, more than 8 or 3 characters, a
// second dot, a forbidden character.
std::optional<NameFields> ParseName(std::string_view name);

// The fields of a find pattern: as ParseName, and also * and ?, except that each
// field is first cut to 8 and 3 characters ("KVSETUPXX.INSX" is "KVSETUPX.INS",
// "ABCDEFGHIJ*.*" is "ABCDEFGH.*"). A * fills the rest of its field with ?, so
// anything after it in the same field is ignored ("*A.TXT" is "*.TXT"). A pattern
// without a dot has an empty extension field.
std::optional<NameFields> ParsePattern(std::string_view pattern);

// DOS find-first: each of the 11 positions must be equal, or ? in the pattern, which
// also matches the blank that pads a shorter field ("A?.TXT" finds A.TXT).
bool FieldsMatch(const NameFields& pattern, const NameFields& name);

// "NAME.EXT" (or "NAME") from the fields, in upper case: how a find shows a name.
std::string FieldsToName(const NameFields& fields);

}  // namespace kv::dos
