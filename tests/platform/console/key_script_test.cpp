/*
 * Checks the key script language in both directions: ParseKeyScript turns text into a list of
 * ScriptStep values, and FormatKeyScript turns such a list back into text that parses to the same
 * steps. Tables of tokens pin down key codes, ranges and error messages, which reach the caller as
 * std::invalid_argument. Scripts pulled in with @ are tried on real files, a pipe and a device to
 * check the limits on kind, size and nesting. SecondsText is checked for carrying a double through
 * text without loss.
 */
#include "platform/console/key_script.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "platform/console/key_codes.h"
#include "support/host_files.h"

namespace kv {
namespace {

std::string Ext(int code) { return key::Extended(code); }

// token is script text and key the string its step must carry: a single character for a plain key,
// the result of key::Extended for a key known by its scan code.
struct NamedCase {
  const char* token;
  std::string key;
};

TEST(KeyScriptTest, EveryKeyNameGivesItsDosCode) {
  // Key names match without regard to case, as "enter" and "pgdn" show, and so do letters after
  // A-. A prefix changes the code: F4 is 62 but C-F4 is 97, and Tab is a character while S-Tab is
  // extended code 15.
  const NamedCase cases[] = {
      {"Enter", "\r"}, {"Esc", "\x1b"}, {"Tab", "\t"}, {"S-Tab", Ext(15)}, {"Space", " "},
      {"Bksp", "\b"}, {"Del", Ext(83)}, {"Ins", Ext(82)}, {"Home", Ext(71)}, {"End", Ext(79)},
      {"Left", Ext(75)}, {"Right", Ext(77)}, {"Up", Ext(72)}, {"Down", Ext(80)}, {"PgUp", Ext(73)},
      {"PgDn", Ext(81)}, {"F1", Ext(59)}, {"F4", Ext(62)}, {"F10", Ext(68)}, {"F11", Ext(133)},
      {"F12", Ext(134)}, {"C-F4", Ext(97)}, {"A-x", Ext(45)}, {"A-Q", Ext(16)}, {"A-a", Ext(30)},
      {"A-m", Ext(50)}, {"A-p", Ext(25)}, {"A-l", Ext(38)}, {"enter", "\r"}, {"pgdn", Ext(81)},
  };
  for (const NamedCase& c : cases) {
    const auto steps = ParseKeyScript(c.token);
    ASSERT_EQ(steps.size(), 1u) << c.token;
    EXPECT_EQ(steps[0].kind, ScriptStep::Kind::kInput) << c.token;
    EXPECT_EQ(steps[0].input.kind, InputEvent::Kind::kKey) << c.token;
    EXPECT_EQ(steps[0].input.key, c.key) << c.token;
  }
}

TEST(KeyScriptTest, AltScanCodesRoundTripForEveryLetter) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const int code = key::AltLetterScanCode(letter);
    ASSERT_NE(code, 0) << letter;
    // Adding 32 turns an ASCII capital into its small letter, 'A' (65) into 'a' (97), so both
    // cases must share one scan code.
    EXPECT_EQ(key::AltLetterScanCode(static_cast<char>(letter + 32)), code);
    EXPECT_EQ(key::LetterOfAltScanCode(code), letter);
  }
  // 0 means no match in both directions. kF4 and kHome are extended codes too, so the reverse
  // lookup has to tell letters from other keys.
  EXPECT_EQ(key::AltLetterScanCode('1'), 0);
  EXPECT_EQ(key::LetterOfAltScanCode(key::kF4), 0);
  EXPECT_EQ(key::LetterOfAltScanCode(key::kHome), 0);
}

TEST(KeyScriptTest, QuotedStringTypesEachCharacterInCp437) {
  // Either quote mark can enclose text, so the single quotes here hold a double quote. A backslash
  // in the script stands for itself, and é, two bytes in UTF-8, becomes the one CP437 byte 0x82.
  // That makes ten keys.
  const auto steps = ParseKeyScript("Tab \"C:\\KV2\" '\"\u00e9' Enter");
  std::vector<std::string> keys;
  for (const auto& step : steps) keys.push_back(step.input.key);
  const std::vector<std::string> expected = {"\t", "C", ":", "\\", "K", "V", "2", "\"", "\x82", "\r"};
  EXPECT_EQ(keys, expected);
}

TEST(KeyScriptTest, ClickWaitAndSnap) {
  // 24,79 and 0,0 are opposite corners of a screen of 25 rows and 80 columns counted from zero.
  // The bad tokens further down go one past the limits with 25,0 and 1,80.
  const auto steps = ParseKeyScript("click:24,79 wait:2.5 snap click:0,0");
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].input.kind, InputEvent::Kind::kClick);
  EXPECT_TRUE(steps[0].releaseAfter) << "a click is a press and its release";
  EXPECT_EQ(steps[0].input.row, 24);
  EXPECT_EQ(steps[0].input.col, 79);
  EXPECT_EQ(steps[1].kind, ScriptStep::Kind::kWait);
  EXPECT_DOUBLE_EQ(steps[1].seconds, 2.5);
  EXPECT_EQ(steps[2].kind, ScriptStep::Kind::kSnap);
  EXPECT_EQ(steps[3].input.row, 0);
}

TEST(KeyScriptTest, PressAndReleaseAreOneEventEach) {
  // press and click both give kClick; releaseAfter is what tells them apart, as it asks for a
  // release to follow at the same place. The capitals in RELEASE and Click show that these names
  // ignore case.
  const auto steps = ParseKeyScript("press:3,4 RELEASE:5,6 Click:7,8");
  ASSERT_EQ(steps.size(), 3u);
  struct Expected {
    InputEvent::Kind kind;
    bool releaseAfter;
    int row, col;
  };
  const Expected expected[] = {
      {InputEvent::Kind::kClick, false, 3, 4},
      {InputEvent::Kind::kRelease, false, 5, 6},
      {InputEvent::Kind::kClick, true, 7, 8},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(steps[i].kind, ScriptStep::Kind::kInput);
    EXPECT_EQ(steps[i].input.kind, expected[i].kind);
    EXPECT_EQ(steps[i].releaseAfter, expected[i].releaseAfter);
    EXPECT_EQ(steps[i].input.row, expected[i].row);
    EXPECT_EQ(steps[i].input.col, expected[i].col);
  }
}

TEST(KeyScriptTest, WaitsReachADayAndNoFurther) {
  // The upper limit is inclusive: 86400 itself is accepted, while half a second more is refused.
  const auto steps = ParseKeyScript("wait:86400");
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_DOUBLE_EQ(steps[0].seconds, 86400.0);
  for (const char* token : {"wait:86400.5", "wait:90000"}) {
    try {
      ParseKeyScript(token);
      ADD_FAILURE() << "accepted " << token;
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), std::string("KV_KEYS: bad token \"") + token +
                                               "\": the wait must be a number of seconds from 0 to 86400");
    }
  }
}

TEST(KeyScriptTest, BadTokensAreNamedInTheError) {
  // Beside misspelt names the list has values out of range, missing parts, a number too large for
  // a double (1e400), an unclosed quote, text right after a closing quote, and an @ with no file
  // name or with a file that does not exist.
  const char* const bad[] = {"Entr", "F13", "x", "A-1", "click:25,0", "click:3", "click:a,b", "click:1,80",
                             "press:25,0", "press:", "release:1", "release:-1,0", "wait:", "wait:-1",
                             "wait:abc", "wait:1e400", "\"open", "\"a\"b", "@", "@/no/such/file"};
  for (const char* token : bad) {
    try {
      // A good token goes first, so the parser must refuse the whole script over a later token
      // rather than return the steps it already has.
      ParseKeyScript(std::string("Enter ") + token);
      ADD_FAILURE() << "accepted " << token;
    } catch (const std::invalid_argument& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("KV_KEYS"), std::string::npos) << message;
      // The first five characters are looked up, so "click:25,0" is searched for as "click" and
      // shorter tokens are searched for whole.
      EXPECT_NE(message.find(std::string(token).substr(0, 5)), std::string::npos) << message;
    }
  }
  EXPECT_THROW(ParseKeyScript("\"\u4e2d\""), std::invalid_argument);  // not in CP437
}

TEST(KeyScriptTest, ScriptFileWithComments) {
  const auto path = std::filesystem::temp_directory_path() / "kv_key_script_test.keys";
  {
    // The inner block closes the stream, so the text is in the file before the script is parsed.
    std::ofstream out(path);
    out << "# start\nEnter F4   # skip the logo\n\"ab\"\nwait:1\n";
  }
  // The file's five steps take the place of the @ token, between Esc and Tab, which makes seven. A
  // # drops the rest of its line, and a line end parts tokens as a blank does.
  const auto steps = ParseKeyScript("Esc @" + path.string() + " Tab");
  std::filesystem::remove(path);
  ASSERT_EQ(steps.size(), 7u);
  EXPECT_EQ(steps[0].input.key, "\x1b");
  EXPECT_EQ(steps[1].input.key, "\r");
  EXPECT_EQ(steps[2].input.key, Ext(62));
  EXPECT_EQ(steps[3].input.key, "a");
  EXPECT_EQ(steps[4].input.key, "b");
  EXPECT_EQ(steps[5].kind, ScriptStep::Kind::kWait);
  EXPECT_EQ(steps[6].input.key, "\t");
}

// `@FILE` reads regular files of at most a mebibyte; anything else is refused with the
// file and the reason named, without reading (a pipe would wait for a writer, a
// device never end).
class ScriptFileTest : public ::testing::Test {
 protected:
  // Binary mode keeps the byte count exact, which the size tests depend on. A failed ASSERT leaves
  // just this helper and not the test that called it.
  void Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    ASSERT_TRUE(out.flush()) << path;
  }
  const test::TempDir temp_;
  const std::filesystem::path dir = temp_.path();
};

TEST_F(ScriptFileTest, OnlyRegularFilesOfASaneSizeAreRead) {
  struct Case {
    const char* what;
    // A function rather than a finished path, so that a pipe or file is created inside the loop,
    // just before its own case is tried.
    std::function<std::string()> make;  // the file's path
    const char* why;
  };
  const Case cases[] = {
      {"a directory", [&] { return dir.string(); }, "is a directory"},
      {"a named pipe",
       [&] {
         const auto fifo = dir / "keys.fifo";
         // Nobody opens this pipe for writing, so a parser that opened it in the usual blocking
         // way would hang here instead of failing.
         EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
         return fifo.string();
       },
       "is not a regular file"},
      {"a device that never ends", [] { return std::string("/dev/zero"); }, "is not a regular file"},
      {"a file larger than a mebibyte",
       [&] {
         const auto big = dir / "big.keys";
         // One byte over the limit, the smallest size that has to be refused.
         Write(big, std::string(kMaxScriptFileBytes + 1, ' '));
         return big.string();
       },
       "is larger than 1 MiB"},
      {"a file that is not there", [&] { return (dir / "none.keys").string(); }, "cannot read the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = c.make();
    try {
      ParseKeyScript("Enter @" + path);
      ADD_FAILURE() << "accepted " << path;
    } catch (const std::invalid_argument& error) {
      const std::string message = error.what(), token = "KV_KEYS: bad token \"@" + path + "\": ";
      EXPECT_TRUE(message.starts_with(token)) << message;
      // The quoted token at the start has the path in it already, so the search begins behind it
      // and finds the path a second time, in the reason.
      EXPECT_NE(message.find(path, token.size()), message.npos) << "the reason names the file: " << message;
      EXPECT_NE(message.find(c.why, token.size()), message.npos) << message;
    }
  }
}

TEST_F(ScriptFileTest, AFileOfExactlyAMebibyteIsRead) {
  const auto path = dir / "full.keys";
  std::string text(kMaxScriptFileBytes, ' ');
  // Tab takes the bytes from size - 4 to size - 2, and a blank stays as the last byte. A reader
  // that stopped two bytes short would see "Ta" and refuse the script.
  text.replace(text.size() - 4, 3, "Tab");
  Write(path, text);
  const auto steps = ParseKeyScript("@" + path.string());
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].input.key, "\t");
}

// The mebibyte holds for all the files a script reads together, every include counted
// each time it is read: a file that includes another over and over reads no more.
TEST_F(ScriptFileTest, IncludesComeToAMebibyteInAll) {
  const auto part = dir / "part.keys";
  // This file has 409603 bytes. Two copies come to 819206 and stay under 1048576; three come to
  // 1228809 and go over, even before the including file is counted.
  Write(part, std::string(400 << 10, ' ') + "Tab");
  const auto twice = dir / "twice.keys";
  Write(twice, "@" + part.string() + " @" + part.string());
  const auto thrice = dir / "thrice.keys";
  Write(thrice, "@" + part.string() + " @" + part.string() + " @" + part.string());
  EXPECT_EQ(ParseKeyScript("@" + twice.string()).size(), 2u);
  try {
    ParseKeyScript("Enter @" + thrice.string());
    ADD_FAILURE() << "read more than a mebibyte";
  } catch (const std::invalid_argument& error) {
    const std::string message = error.what();
    // The error names part.keys, the include that goes over the limit, and not thrice.keys, which
    // asks for it.
    EXPECT_TRUE(message.starts_with("KV_KEYS: bad token \"@" + part.string() + "\": ")) << message;
    EXPECT_NE(message.find("1 MiB in all"), message.npos) << message;
  }

  // Exactly a mebibyte in all, over two files, is read.
  const auto head = dir / "head.keys";
  const std::string include = "@" + part.string() + " ";
  const auto rest = dir / "rest.keys";
  Write(head, include + "@" + rest.string());
  // The bytes left for rest.keys once the other two files are taken off: part.keys, and head.keys,
  // whose text is the first include, an @ and the path of rest.keys. The including file counts
  // towards the limit too.
  const long long left = kMaxScriptFileBytes - static_cast<long long>(include.size() + 1 + rest.string().size()) -
                         static_cast<long long>(std::filesystem::file_size(part));
  // Enter has five letters, so left - 5 blanks make the file exactly left bytes long, and the two
  // includes give Tab and Enter. With left - 4 below, the total is one byte over.
  Write(rest, std::string(static_cast<std::size_t>(left - 5), ' ') + "Enter");
  EXPECT_EQ(ParseKeyScript("@" + head.string()).size(), 2u);
  Write(rest, std::string(static_cast<std::size_t>(left - 4), ' ') + "Enter");
  EXPECT_THROW(ParseKeyScript("@" + head.string()), std::invalid_argument);

  // A file that includes itself twice over stops at the depth, having read little.
  const auto self = dir / "self.keys";
  Write(self, "Tab @" + self.string() + " @" + self.string());
  EXPECT_THROW(ParseKeyScript("@" + self.string()), std::invalid_argument);
}

// A program started in our place goes on from the very same instant: every bit of
// the double survives, and whole seconds stay short.
TEST(KeyScriptTest, SecondsTextReadsBackAsTheSameDouble) {
  // The expected texts have up to 17 significant digits, enough to tell any two doubles apart.
  // With 15 digits, 86399.999999999985 would come out as 86400, which is a different instant.
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {36000.0, "36000"},
      {0.25, "0.25"},
      {0.1 + 0.2, "0.30000000000000004"},
      {36000.0 + 1.0 / 3.0, "36000.333333333336"},
      {86399.999999999985, "86399.999999999985"},
      {1e-7, "9.9999999999999995e-08"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = SecondsText(c.seconds);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.seconds);
  }
}

TEST(KeyScriptTest, FormattedScriptParsesToTheSameSteps) {
  // These scripts hold what is hard to write back: text with both kinds of quote mark, a blank
  // inside quotes, U+2591 going through CP437 and back, the longest wait allowed, and clicks
  // beside bare presses and releases.
  const char* const scripts[] = {
      "Enter \"C:\\KV2\" S-Tab A-n click:3,4 wait:0.25 snap F12 C-F4 Space Bksp",
      "press:1,2 release:3,4 click:5,6 PRESS:0,0 release:0,0 wait:86400",
      "'say \"hi\"' \"it's\"",
      "\"a b\" Tab \"\u2591\"",
  };
  for (const char* script : scripts) {
    const auto steps = ParseKeyScript(script);
    const auto again = ParseKeyScript(FormatKeyScript(steps));
    // Steps are compared and not the text, since different texts, such as PRESS and press, can
    // give the same step. The sizes have to match before the loop, which uses the positions of
    // steps to index again.
    ASSERT_EQ(again.size(), steps.size()) << script << " -> " << FormatKeyScript(steps);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(again[i].kind, steps[i].kind);
      EXPECT_EQ(again[i].input.kind, steps[i].input.kind);
      EXPECT_EQ(again[i].input.key, steps[i].input.key);
      EXPECT_EQ(again[i].input.row, steps[i].input.row);
      EXPECT_EQ(again[i].input.col, steps[i].input.col);
      EXPECT_EQ(again[i].releaseAfter, steps[i].releaseAfter);
      EXPECT_DOUBLE_EQ(again[i].seconds, steps[i].seconds);
    }
  }
}

}  // namespace
}  // namespace kv
