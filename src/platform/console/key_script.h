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
  InputEvent input;      // kInput: a key, a press (kClick) or a release
  // A press that the release at the same cell follows at once (click:ROW,COL); the
  // console delivers the two as separate events.
  bool releaseAfter = false;
  double seconds = 0;    // kWait: of clock time, 0 to kMaxWaitSeconds
};

// A day: the most a wait may last, so that every wait ends after a bounded number
// of clock ticks.
inline constexpr double kMaxWaitSeconds = 86400.0;
// The most a script reads from `@FILE` files, all its includes together.
inline constexpr long long kMaxScriptFileBytes = 1 << 20;

// Parses a script. `@FILE` (as the whole script or as one token) reads tokens from
// that file, where `#` starts a comment to the end of the line; the file must be a
// regular file, and the files a script reads come to at most kMaxScriptFileBytes in
// all (each include counted every time it is read), eight includes deep at most. A quoted string ("C:\KV2" or
// 'say "hi"') becomes one key a character; text is UTF-8 and must exist in CP437.
// `click:ROW,COL` is a press and a release; `press:ROW,COL` and `release:ROW,COL`
// are one each, so that a script can slide off a control before letting go.
// Throws std::invalid_argument naming the bad token.
std::vector<ScriptStep> ParseKeyScript(std::string_view script);

// The steps written back as a script that parses to the same steps.
std::string FormatKeyScript(const std::vector<ScriptStep>& steps);

// Seconds as a script and KV_CLOCK_START write them: 17 significant digits, which
// read back as the very same double.
std::string SecondsText(double seconds);

// The key a token names ("Enter", "F4", "A-x"), as INKEY$ gives it; empty when the
// token names none.
std::string KeyOfName(std::string_view name);

}  // namespace kv
