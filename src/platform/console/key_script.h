#pragma once
// The headless key script (KV_KEYS): blank-separated tokens, each one step of input.
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace kv {

struct ScriptStep {
  enum class Kind { kInput, kWait, kSnap };
  Kind kind = Kind::kInput;
  InputEvent input;      // kInput: a key or a click
  double seconds = 0;    // kWait
};

// Parses a script. `@FILE` (as the whole script or as one token) reads tokens from
// that file, where `#` starts a comment to the end of the line. A quoted string
// ("C:\KV2" or 'say "hi"') becomes one key a character; text is UTF-8 and must
// exist in CP437. Throws std::invalid_argument naming the bad token.
std::vector<ScriptStep> ParseKeyScript(std::string_view script);

// The steps written back as a script that parses to the same steps.
std::string FormatKeyScript(const std::vector<ScriptStep>& steps);

// The key a token names ("Enter", "F4", "A-x"), as INKEY$ gives it; empty when the
// token names none.
std::string KeyOfName(std::string_view name);

}  // namespace kv
