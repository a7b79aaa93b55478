#include "platform/dos_names.h"

#include "platform/ascii_case.h"

namespace kv::dos {

namespace {

constexpr std::string_view kForbidden = "\"*+,/:;<=>?[\\]|";

// Fills `field` (width 8 or 3) from `part`; false when `part` does not fit.
bool FillField(std::string_view part, std::uint8_t* field, std::size_t width, bool wildcards) {
  std::size_t used = 0;
  for (std::size_t i = 0; i < part.size(); ++i) {
    const auto ch = static_cast<std::uint8_t>(part[i]);
    if (wildcards && ch == '*') {
      // The rest of the field becomes ?, whatever follows in this field.
      while (used < width) field[used++] = '?';
      for (std::size_t j = i + 1; j < part.size(); ++j) {
        const auto after = static_cast<std::uint8_t>(part[j]);
        if (!IsNameCharacter(after) && after != '*' && after != '?') return false;
      }
      return true;
    }
    if (!(IsNameCharacter(ch) || (wildcards && ch == '?'))) return false;
    if (used == width) return false;  // too long for the field
    field[used++] = UpperCp437(ch);
  }
  return true;
}

// A name must fit its fields; a pattern is cut to them first, as DOS does before a
// find, so that "KVSETUPXX.INSX" looks for KVSETUPX.INS instead of for nothing.
std::optional<NameFields> Parse(std::string_view name, bool wildcards) {
  const std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || ext.find('.') != std::string_view::npos) return std::nullopt;
  if (wildcards) {
    base = base.substr(0, 8);
    ext = ext.substr(0, 3);
  }
  NameFields fields;
  fields.fill(' ');
  if (!FillField(base, fields.data(), 8, wildcards)) return std::nullopt;
  if (!FillField(ext, fields.data() + 8, 3, wildcards)) return std::nullopt;
  return fields;
}

}  // namespace

std::uint8_t UpperCp437(std::uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<std::uint8_t>(AsciiUpper(static_cast<char>(ch)));
  switch (ch) {
    case 0x87: return 0x80;  // c cedilla
    case 0x81: return 0x9A;  // u diaeresis
    case 0x82: return 0x90;  // e acute
    case 0x84: return 0x8E;  // a diaeresis
    case 0x86: return 0x8F;  // a ring
    case 0x91: return 0x92;  // ae
    case 0x94: return 0x99;  // o diaeresis
    case 0xA4: return 0xA5;  // n tilde
    default: return ch;
  }
}

std::string UpperCp437(std::string_view text) {
  std::string upper(text);
  for (char& ch : upper) ch = static_cast<char>(UpperCp437(static_cast<std::uint8_t>(ch)));
  return upper;
}

bool IsNameCharacter(std::uint8_t ch) {
  if (ch < 0x20 || ch == ' ' || ch == '.') return false;
  return kForbidden.find(static_cast<char>(ch)) == std::string_view::npos;
}

std::optional<NameFields> ParseName(std::string_view name) { return Parse(name, false); }

std::optional<NameFields> ParsePattern(std::string_view pattern) { return Parse(pattern, true); }

bool FieldsMatch(const NameFields& pattern, const NameFields& name) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

std::string FieldsToName(const NameFields& fields) {
  std::string name;
  for (std::size_t i = 0; i < 8 && fields[i] != ' '; ++i) name += static_cast<char>(fields[i]);
  if (fields[8] != ' ') {
    name += '.';
    for (std::size_t i = 8; i < 11 && fields[i] != ' '; ++i) name += static_cast<char>(fields[i]);
  }
  return name;
}

}  // namespace kv::dos
