/*
 * Turns the text of a key script into a list of steps, and writes such a list back as text.
 * ParseKeyScript runs one Parser, whose Script cuts the text at blanks and passes quoted strings
 * to Text and other tokens to Token. An @ token goes through File back into Script, so the
 * included steps land in the same list at the place of the include. A bad token ends in Bad, which
 * throws, so a caller never sees half a list. FormatKeyScript goes the other way, and both
 * directions look keys up in the table of NamedKeys.
 */
#include "platform/console/key_script.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/console/key_codes.h"
#include "platform/cp437.h"

namespace kv {

namespace {

struct NamedKey {
  std::string_view name;
  std::string key;
};

// Built once, on first use. The views in it point at string literals, so they outlive the
// building. NameOfKey writes these names as bare tokens, so a name must hold no blank and not
// begin with a quote or @.
const std::vector<NamedKey>& NamedKeys() {
  static const std::vector<NamedKey> keys = [] {
    std::vector<NamedKey> k = {
        {"Enter", std::string(1, key::kEnter)},
        {"Esc", std::string(1, key::kEsc)},
        {"Tab", std::string(1, key::kTab)},
        {"S-Tab", key::Extended(key::kShiftTab)},
        {"Space", " "},
        {"Bksp", std::string(1, key::kBackspace)},
        {"Del", key::Extended(key::kDel)},
        {"Ins", key::Extended(key::kIns)},
        {"Home", key::Extended(key::kHome)},
        {"End", key::Extended(key::kEnd)},
        {"Left", key::Extended(key::kLeft)},
        {"Right", key::Extended(key::kRight)},
        {"Up", key::Extended(key::kUp)},
        {"Down", key::Extended(key::kDown)},
        {"PgUp", key::Extended(key::kPgUp)},
        {"PgDn", key::Extended(key::kPgDn)},
        {"F11", key::Extended(key::kF11)},
        {"F12", key::Extended(key::kF12)},
        {"C-F4", key::Extended(key::kCtrlF4)},
    };
    static const char* const kFunctionNames[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
    // F1 to F10 have scan codes in one run from 59, so i = 3 gives F4 as 62. F11 and F12 lie
    // outside that run and have their own rows above.
    for (int i = 0; i < 10; ++i) k.push_back({kFunctionNames[i], key::Extended(key::kF1 + i)});
    return k;
  }();
  return keys;
}

// Ignores case, so "ENTER" names Enter. The casts matter because std::tolower is undefined for
// negative char values.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string Lower(std::string_view word) {
  std::string lower(word);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Never returns, and callers rely on that: Text uses the converted string right after its check,
// with no else branch.
[[noreturn]] void Bad(std::string_view token, std::string_view why) {
  // A token from a script file could hold any control; the message reaches a terminal.
  throw std::invalid_argument(
      ControlsAsGlyphs("KV_KEYS: bad token \"" + std::string(token) + "\": " + std::string(why)));
}

// Digits alone, with no sign or blank. Four at most keep v within 9999, so it cannot overflow. The
// target is written only on success.
bool ParseInt(std::string_view text, int* value) {
  if (text.empty() || text.size() > 4) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

ScriptStep KeyStep(std::string key) {
  ScriptStep step;
  step.input.kind = InputEvent::Kind::kKey;
  step.input.key = std::move(key);
  return step;
}

class Parser {
 public:
  std::vector<ScriptStep> steps;

  // `comments` is true for files alone. Even there `#` counts only where a token could start: in
  // `Up#x` it is part of the token.
  void Script(std::string_view text, bool comments, int depth) {
    std::size_t at = 0;
    while (true) {
      while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
      if (at >= text.size()) return;
      if (comments && text[at] == '#') {
        while (at < text.size() && text[at] != '\n') ++at;
        continue;
      }
      // The string runs to the next quote of the same sort. There is no escape character, so a
      // backslash is plain text and the other quote may stand inside.
      if (text[at] == '"' || text[at] == '\'') {
        const char quote = text[at];
        const std::size_t end = text.find(quote, at + 1);
        // At most 20 characters are quoted back, since without a closing quote the token would be
        // the whole rest of the script.
        if (end == std::string_view::npos) Bad(text.substr(at, 20), "the closing quote is missing");
        const std::size_t start = at;
        at = end + 1;
        if (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at]))) {
          std::size_t tokenEnd = at;
          while (tokenEnd < text.size() && !std::isspace(static_cast<unsigned char>(text[tokenEnd]))) ++tokenEnd;
          Bad(text.substr(start, tokenEnd - start), "a blank must follow a quoted string");
        }
        // The first view keeps the quotes, for messages; the second is what lies between them. For
        // "ab" at 0, end is 3, giving substr(0, 4) and substr(1, 2). An empty string adds no
        // steps.
        Text(text.substr(start, end + 1 - start), text.substr(start + 1, end - start - 1));
        continue;
      }
      std::size_t end = at;
      while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
      Token(text.substr(at, end - at), depth);
      at = end;
    }
  }

 private:
  void Text(std::string_view token, std::string_view utf8) {
    const auto cp437 = Utf8ToCp437(utf8);
    if (!cp437) Bad(token, "the text has characters outside code page 437");
    // Converting first makes each byte one key: é is two bytes in UTF-8 but a single key here.
    for (char c : *cp437) steps.push_back(KeyStep(std::string(1, c)));
  }

  // Script never passes an empty token, so token[0] exists.
  void Token(std::string_view token, int depth) {
    if (token[0] == '@') return File(token, depth);
    if (SameName(token, "snap")) {
      ScriptStep step;
      step.kind = ScriptStep::Kind::kSnap;
      steps.push_back(step);
      return;
    }
    if (const std::string key = KeyOfName(token); !key.empty()) {
      steps.push_back(KeyStep(key));
      return;
    }
    const std::size_t colon = token.find(':');
    if (colon != std::string_view::npos) {
      const std::string_view word = token.substr(0, colon);
      const std::string_view value = token.substr(colon + 1);
      if (SameName(word, "wait")) return Wait(token, value);
      if (SameName(word, "click")) return Mouse(token, word, value, InputEvent::Kind::kClick, true);
      if (SameName(word, "press")) return Mouse(token, word, value, InputEvent::Kind::kClick, false);
      if (SameName(word, "release")) return Mouse(token, word, value, InputEvent::Kind::kRelease, false);
    }
    Bad(token,
        "not a key name, click:ROW,COL, press:ROW,COL, release:ROW,COL, wait:SECONDS, snap, @FILE or a quoted "
        "string");
  }

  void Wait(std::string_view token, std::string_view value) {
    const std::string text(value);
    char* end = nullptr;
    errno = 0;
    // strtod needs a terminated string, hence the copy, and reports a range error only through
    // errno, hence the reset above. For empty text `end` stays null, so the test below must check
    // for empty before it reads *end.
    const double seconds = text.empty() ? -1 : std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(seconds) || seconds < 0 ||
        seconds > kMaxWaitSeconds) {
      Bad(token, "the wait must be a number of seconds from 0 to 86400");
    }
    ScriptStep step;
    step.kind = ScriptStep::Kind::kWait;
    step.seconds = seconds;
    steps.push_back(step);
  }

  void Mouse(std::string_view token, std::string_view word, std::string_view value, InputEvent::Kind kind,
             bool releaseAfter) {
    const std::size_t comma = value.find(',');
    int row = 0, col = 0;
    // ParseInt takes no minus sign, so only the upper bounds need a test. Both numbers count from
    // 0.
    if (comma == std::string_view::npos || !ParseInt(value.substr(0, comma), &row) ||
        !ParseInt(value.substr(comma + 1), &col) || row > 24 || col > 79) {
      Bad(token, "a " + Lower(word) + " needs a row 0 to 24 and a column 0 to 79, as " + Lower(word) + ":ROW,COL");
    }
    ScriptStep step;
    step.input.kind = kind;
    step.input.row = row;
    step.input.col = col;
    // A click and a press have the same kind; this flag alone tells them apart. click:3,10 is one
    // step here, which HeadlessConsole::Poll hands out as two events.
    step.releaseAfter = releaseAfter;
    steps.push_back(step);
  }

  void File(std::string_view token, int depth) {
    const std::string path(token.substr(1));
    if (path.empty()) Bad(token, "a file name must follow @");
    // The script itself has depth 0, so the eighth nested file is read at depth 8 and an @ inside
    // it fails. This also stops a file that includes itself.
    if (depth >= 8) Bad(token, "script files include each other too deeply");
    Script(ReadScriptFile(token, path), true, depth + 1);
  }

  // The bytes read from script files so far, all includes together: a file that
  // includes another many times over must not read a mebibyte each time.
  long long fileBytes_ = 0;

  // The whole of a regular file of a sane size. The type is looked at before the
  // file is opened, since opening a named pipe waits for a writer; the open itself
  // never waits either, and what it opened is looked at again.
  std::string ReadScriptFile(std::string_view token, const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) Bad(token, "cannot read the file " + path + ": " + std::strerror(errno));
    CheckScriptFile(token, path, info);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) Bad(token, "cannot read the file " + path + ": " + std::strerror(errno));
    // Closes the file on every way out, as Bad leaves by throwing.
    struct Closer {
      int fd;
      ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &info) != 0) Bad(token, "cannot read the file " + path + ": " + std::strerror(errno));
    CheckScriptFile(token, path, info);
    // What earlier files have left over. After 700,000 bytes the budget is 348,576 and the limit
    // below 348,577.
    const long long budget = kMaxScriptFileBytes - fileBytes_;
    if (info.st_size > budget) Bad(token, TooMuchInAll(path));
    // Room for the file as it was looked at and one byte more, which tells a file that
    // grew since; such a file may take the rest of the budget and one byte more.
    const auto limit = static_cast<std::size_t>(budget) + 1;
    std::string text(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t got = 0;
    while (got < limit) {
      // A full buffer means the file has grown. Since got is below limit, this always makes room,
      // so read is never asked for 0 bytes and a result of 0 does mean the end of the file.
      if (got == text.size()) text.resize(limit);
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Bad(token, "cannot read the file " + path + ": " + std::strerror(errno));
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got > static_cast<std::size_t>(budget)) {
      // An untouched budget means this file alone is too large; otherwise the sum is.
      Bad(token, budget == kMaxScriptFileBytes ? TooLarge(path) : TooMuchInAll(path));
    }
    text.resize(got);
    // Counted before File parses the text, so nested includes already see the smaller budget.
    fileBytes_ += static_cast<long long>(got);
    return text;
  }

  static void CheckScriptFile(std::string_view token, const std::string& path, const struct stat& info) {
    if (S_ISDIR(info.st_mode)) Bad(token, path + " is a directory, not a script file");
    if (!S_ISREG(info.st_mode)) {
      Bad(token, path + " is not a regular file (a device or a pipe), so it cannot be a script");
    }
    if (info.st_size > kMaxScriptFileBytes) Bad(token, TooLarge(path));
  }

  static std::string TooLarge(const std::string& path) {
    return path + " is larger than " + std::to_string(kMaxScriptFileBytes >> 20) + " MiB, too large for a script";
  }
  static std::string TooMuchInAll(const std::string& path) {
    return "with " + path + " the script files come to more than " + std::to_string(kMaxScriptFileBytes >> 20) +
           " MiB in all";
  }
};

// A key as a token, or empty when it must go into a quoted string.
std::string NameOfKey(const std::string& key) {
  for (const NamedKey& named : NamedKeys()) {
    // Space is left out so that "a b" stays one string and is not broken up at the blank.
    if (named.key == key && key != " ") return std::string(named.name);
  }
  if (key.size() == 2 && key[0] == '\0') {
    const char letter = key::LetterOfAltScanCode(static_cast<unsigned char>(key[1]));
    if (letter) return std::string("A-") + static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  }
  return {};
}

}  // namespace

std::string KeyOfName(std::string_view name) {
  for (const NamedKey& named : NamedKeys()) {
    if (SameName(name, named.name)) return named.key;
  }
  // A-x looks up X, the second key of the row from 44, and gives scan code 45. A-1 finds no letter
  // and falls through to empty.
  if (name.size() == 3 && (name[0] == 'A' || name[0] == 'a') && name[1] == '-') {
    const int scanCode = key::AltLetterScanCode(name[2]);
    if (scanCode) return key::Extended(scanCode);
  }
  return {};
}

std::vector<ScriptStep> ParseKeyScript(std::string_view script) {
  Parser parser;
  parser.Script(script, false, 0);
  return std::move(parser.steps);
}

std::string SecondsText(double seconds) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, seconds, std::chars_format::general, 17);
  // to_chars writes no terminator, so the length comes from written.ptr.
  return std::string(text, written.ptr);
}

// Keys without a name gather in `text` until another sort of step comes: a, b, Enter, snap becomes
// "ab" Enter snap.
std::string FormatKeyScript(const std::vector<ScriptStep>& steps) {
  std::string out;
  std::string text;  // characters waiting to go out as one quoted string
  auto add = [&out](const std::string& token) {
    if (!out.empty()) out += ' ';
    out += token;
  };
  auto flushText = [&] {
    if (text.empty()) return;
    // Either quote will do unless the text holds both; then split it at the switch.
    std::string part;
    char quote = 0;
    // `quote` stays 0 until the part holds a quote character. With a"b'c the first quote asks for
    // ' around the part; the second asks for ", so 'a"b' goes out and "'c" follows. Parsed again,
    // the two strings give the same keys in a row.
    for (char c : text) {
      const char needed = c == '"' ? '\'' : c == '\'' ? '"' : 0;
      if (needed && quote && needed != quote) {
        add(quote + Cp437ToUtf8(part) + quote);
        part.clear();
        quote = 0;
      }
      if (needed) quote = needed;
      part += c;
    }
    if (!quote) quote = '"';
    add(quote + Cp437ToUtf8(part) + quote);
    text.clear();
  };
  for (const ScriptStep& step : steps) {
    if (step.kind == ScriptStep::Kind::kInput && step.input.kind == InputEvent::Kind::kKey) {
      const std::string name = NameOfKey(step.input.key);
      if (name.empty()) {
        text += step.input.key;
        continue;
      }
      // Waiting text goes out before the name, or the keys would change order.
      flushText();
      add(name);
      continue;
    }
    flushText();
    if (step.kind == ScriptStep::Kind::kSnap) {
      add("snap");
    } else if (step.kind == ScriptStep::Kind::kWait) {
      add("wait:" + SecondsText(step.seconds));
    } else {
      // A click whose press Poll has already delivered is now a release, so it is written as
      // release: and the press is not repeated.
      const char* word = step.input.kind == InputEvent::Kind::kRelease ? "release:"
                         : step.releaseAfter                            ? "click:"
                                                                        : "press:";
      add(word + std::to_string(step.input.row) + "," + std::to_string(step.input.col));
    }
  }
  flushText();
  return out;
}

}  // namespace kv
