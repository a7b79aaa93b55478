#pragma once
// Names for the cases of parameterised tests, made from the text that sets a case
// apart, so that a CTest name says what it runs and is the same on every run.
#include <cctype>
#include <string>
#include <string_view>

namespace kv::test {

// `text` as a GoogleTest name: letters and digits as they are, the DOS wildcards and
// the dot as the words Star, Any and Dot, every other run of characters as one `_`
// ("KV01*.1*" is KV01_Star_Dot_1_Star, "A-c Enter" is A_c_Enter); Empty for "".
inline std::string ParamName(std::string_view text) {
  std::string name;
  const auto part = [&name](std::string_view word) {
    if (!name.empty() && name.back() != '_') name += '_';
    name += word;
    name += '_';
  };
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (c == '*') {
      part("Star");
    } else if (c == '?') {
      part("Any");
    } else if (c == '.') {
      part("Dot");
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "Empty" : name;
}

}  // namespace kv::test
