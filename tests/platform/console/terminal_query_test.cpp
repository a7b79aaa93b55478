// The terminal's answers about itself and the picture chosen from them, case by case;
// the xterm and tmux tests check the same end to end through real terminals.
#include "platform/console/terminal_query.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace kv::terminal {
namespace {

TEST(TerminalQueryTest, AnswersAreReadFromWhatTheTerminalSends) {
  const struct {
    const char* name;
    std::vector<std::string> reads;  // as they come, a report may be split
    // True where the reads hold a whole ESC [ ? ... c report; half of one, as in the last case,
    // leaves it false.
    bool done;
    // The report's numbers in the order sent. An empty parameter counts as 0, so "?62;c" gives
    // {62, 0} while "?62c" gives {62}.
    std::vector<int> attributes;
    // Needs an OK for id 31, the id the query sends: "i=7;OK" and "i=31;ENOENT..." leave it false,
    // while a further key after the id, as in "i=31,p=2;OK", does not matter.
    bool kitty;
    // Third number of the ESC [ ? 1 ; status ; count S report, taken when the status is 0:
    // "?1;0;1024S" gives 1024, "?1;3S" reports a failure and leaves 0.
    int registers;
    // Bytes that belong to no complete report, including the start of one that never ended, so
    // that no input is lost: "ab" before a report and "z" after it give "abz".
    std::string other;
  } cases[] = {
      {"xterm as a VT340", {"\x1b[?1;0;1024S\x1b[?63;1;2;4;6;9;15;16;22;28c"}, true,
       {63, 1, 2, 4, 6, 9, 15, 16, 22, 28}, false, 1024, ""},
      {"xterm as a VT420, no sixels", {"\x1b[?1;3S\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"}, true,
       {64, 1, 2, 6, 9, 15, 16, 17, 18, 21, 22, 28}, false, 0, ""},
      {"tmux", {"\x1b[?1;2c"}, true, {1, 2}, false, 0, ""},
      {"kitty", {"\x1b_Gi=31;OK\x1b\\\x1b[?62;c"}, true, {62, 0}, true, 0, ""},
      {"a kitty refusal", {"\x1b_Gi=31;ENOENT:no such\x1b\\\x1b[?62;22c"}, true, {62, 22}, false, 0, ""},
      {"a kitty answer to another id", {"\x1b_Gi=7;OK\x1b\\\x1b[?62c"}, true, {62}, false, 0, ""},
      {"a kitty answer with more keys", {"\x1b_Gi=31,p=2;OK\x1b\\\x1b[?62c"}, true, {62}, true, 0, ""},
      {"split in every place", {"\x1b", "_Gi=3", "1;OK\x1b", "\\\x1b[", "?6", "4;4", "c"}, true, {64, 4}, true, 0, ""},
      {"keys typed before and between", {"ab\x1b[?64;", "4cz"}, true, {64, 4}, false, 0, "abz"},
      {"an Esc of its own and Alt-X", {"\x1b\x1bx\x1b[?1;2c"}, true, {1, 2}, false, 0, "\x1b\x1bx"},
      {"an arrow key", {"\x1b[A\x1b[?1;2c"}, true, {1, 2}, false, 0, "\x1b[A"},
      {"silent", {}, false, {}, false, 0, ""},
      {"an answer cut off by the wait", {"\x1b[?64;"}, false, {}, false, 0, "\x1b[?64;"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    AnswerReader reader;
    // The reader has to keep its state between calls: the split case sends two reports in seven
    // pieces, with breaks even between an Esc and the byte after it.
    for (const std::string& bytes : test.reads) reader.Feed(bytes);
    EXPECT_EQ(reader.Done(), test.done);
    EXPECT_EQ(reader.Answers().deviceAttributes, test.done);
    EXPECT_EQ(reader.Answers().attributes, test.attributes);
    EXPECT_EQ(reader.Answers().kittyGraphics, test.kitty);
    EXPECT_EQ(reader.Answers().colourRegisters, test.registers);
    EXPECT_EQ(reader.OtherInput(), test.other);
  }
}

// tmux and screen would take the kitty query for a title, the Linux console print it.
TEST(TerminalQueryTest, TheKittyQueryIsLeftOutWhereItWouldShow) {
  const struct {
    // A longer name that starts with "screen" or "linux" is refused too, as
    // "screen.xterm-256color" shows; an unset TERM, given as nullptr, does not rule the query out.
    const char* term;
    // A non-empty TMUX or STY refuses the query even where TERM says xterm; an empty string counts
    // as unset.
    const char* tmux;
    const char* sty;
    bool wanted;
  } cases[] = {
      {"xterm", nullptr, nullptr, true},
      {"xterm-kitty", nullptr, nullptr, true},
      {nullptr, nullptr, nullptr, true},
      {"xterm", "", "", true},
      {"tmux-256color", nullptr, nullptr, false},
      {"screen", nullptr, nullptr, false},
      {"screen.xterm-256color", nullptr, nullptr, false},
      {"xterm-256color", "/tmp/tmux-0/default,123,0", nullptr, false},
      {"xterm", nullptr, "4242.pts-0.host", false},
      {"linux", nullptr, nullptr, false},
      {"linux-16color", nullptr, nullptr, false},
  };
  for (const auto& test : cases) {
    // A std::string must not be built from a null pointer, hence the substitute for an unset TERM.
    // An empty TMUX is still named, as only the pointer is tested.
    SCOPED_TRACE(std::string(test.term ? test.term : "(no TERM)") + (test.tmux ? " TMUX" : "") +
                 (test.sty ? " STY" : ""));
    EXPECT_EQ(KittyQueryWanted(test.term, test.tmux, test.sty), test.wanted);
  }
}

// Answers of a terminal that did reply: deviceAttributes set to true is what tells them from a
// silent one. Registers 0 means that no count was reported.
TerminalAnswers Attributes(std::vector<int> attributes, int registers = 0) {
  TerminalAnswers answers;
  answers.deviceAttributes = true;
  answers.attributes = std::move(attributes);
  answers.colourRegisters = registers;
  return answers;
}

// Leaves out attribute 4, the one for sixels, so that the choice of a picture rests on
// kittyGraphics alone.
TerminalAnswers Kitty() {
  TerminalAnswers answers = Attributes({62, 22});
  answers.kittyGraphics = true;
  return answers;
}

EnvironmentHints Hints(int colours, std::string colourTerm = "", bool kitty = false, bool sixel = false) {
  EnvironmentHints hints;
  hints.describedColours = colours;
  hints.colourTerm = std::move(colourTerm);
  hints.kitty = kitty;
  hints.sixel = sixel;
  return hints;
}

TEST(TerminalQueryTest, ThePictureIsWhatTheTerminalSaysAndElseWhatTheEnvironmentHints) {
  using Kind = PictureKind;
  using Depth = ColourDepth;
  const TerminalAnswers silent;
  const TerminalAnswers vt340 = Attributes({63, 1, 2, 4, 6, 9, 15, 16, 22, 28}, 1024);
  const TerminalAnswers tmux = Attributes({1, 2});
  const struct {
    const char* name;
    TerminalAnswers answers;
    // The kitty hint decides only when the terminal is silent: in the case of tmux in a kitty it
    // is set, but the answer {1, 2} leads to symbols.
    EnvironmentHints hints;
    // Sixel depth follows the register count, not the description: 2 registers with 256 described
    // colours give kTwo, while 256 registers or no count give kTrueColour. Symbol depth follows
    // COLORTERM if it is "truecolor" or "24bit", else the described colours: 0 gives kTwo, 8
    // kEight, 16 kSixteen, 256 k240 and 1 << 24 kTrueColour. Attribute 22, colour text, lifts 0
    // described colours to kEight.
    PictureChoice choice;
  } cases[] = {
      // The terminal speaks.
      {"xterm as a VT340, TERM=xterm", vt340, Hints(8), {Kind::kSixel, Depth::kTrueColour}},
      {"xterm as a VT340, TERM=xterm-256color", vt340, Hints(256), {Kind::kSixel, Depth::kTrueColour}},
      {"sixels without a register count", Attributes({62, 4}), Hints(8), {Kind::kSixel, Depth::kTrueColour}},
      {"a real VT340's 16 registers", Attributes({63, 4}, 16), Hints(8), {Kind::kSixel, Depth::kSixteen}},
      {"sixels in 8 registers", Attributes({63, 4}, 8), Hints(8), {Kind::kSixel, Depth::kEight}},
      {"sixels in 2 registers", Attributes({63, 4}, 2), Hints(256), {Kind::kSixel, Depth::kTwo}},
      {"sixels in 256 registers", Attributes({63, 4}, 256), Hints(8), {Kind::kSixel, Depth::kTrueColour}},
      {"kitty", Kitty(), Hints(256), {Kind::kKitty, Depth::kTrueColour}},
      {"kitty that also draws sixels", [] { TerminalAnswers a = Kitty(); a.attributes = {62, 4}; return a; }(),
       Hints(256), {Kind::kKitty, Depth::kTrueColour}},
      {"tmux-256color", tmux, Hints(256), {Kind::kSymbols, Depth::k240}},
      {"tmux as screen", tmux, Hints(8), {Kind::kSymbols, Depth::kEight}},
      {"tmux with COLORTERM", tmux, Hints(256, "truecolor"), {Kind::kSymbols, Depth::kTrueColour}},
      {"tmux in a kitty: the answer wins over the environment", tmux, Hints(256, "", true),
       {Kind::kSymbols, Depth::k240}},
      {"xterm as a VT420", Attributes({64, 1, 2, 6, 9, 15, 16, 17, 18, 21, 22, 28}), Hints(8),
       {Kind::kSymbols, Depth::kEight}},
      {"a description without colours, colour text in DA1", Attributes({62, 22}), Hints(0),
       {Kind::kSymbols, Depth::kEight}},
      {"a monochrome VT220", Attributes({62, 1, 2, 6}), Hints(0), {Kind::kSymbols, Depth::kTwo}},
      // The terminal is silent.
      {"silent, the environment names a kitty", silent, Hints(256, "truecolor", true),
       {Kind::kKitty, Depth::kTrueColour}},
      {"silent, the environment names a sixel terminal", silent, Hints(256, "", false, true),
       {Kind::kSixel, Depth::kTrueColour}},
      {"silent xterm-256color", silent, Hints(256), {Kind::kSymbols, Depth::k240}},
      {"silent with COLORTERM=24bit", silent, Hints(8, "24bit"), {Kind::kSymbols, Depth::kTrueColour}},
      {"silent with another COLORTERM", silent, Hints(16, "yes"), {Kind::kSymbols, Depth::kSixteen}},
      {"silent, a direct-colour description", silent, Hints(1 << 24), {Kind::kSymbols, Depth::kTrueColour}},
      {"silent linux console", silent, Hints(8), {Kind::kSymbols, Depth::kEight}},
      {"silent vt100", silent, Hints(0), {Kind::kSymbols, Depth::kTwo}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const PictureChoice choice = ChoosePicture(test.answers, test.hints);
    EXPECT_EQ(choice.kind, test.choice.kind);
    EXPECT_EQ(choice.depth, test.choice.depth);
  }
}

// Through pipes in place of the terminal: the query goes out whole, the answer ends
// the wait at once, and keys typed meanwhile are kept for the key decoding.
TEST(TerminalQueryTest, TheQueryWaitsForTheAnswerOrTheTimeoutAndKeepsTheKeys) {
  int toTerminal[2], fromTerminal[2];
  ASSERT_EQ(pipe(toTerminal), 0);
  ASSERT_EQ(pipe(fromTerminal), 0);
  const std::string typed = "x\x1b[?1;0;256S\x1b[?62;4cy";
  // The answer is written before the question; the pipe holds it until AskTerminal reads, so no
  // second thread is needed to play the terminal.
  ASSERT_EQ(write(fromTerminal[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));

  std::string other = "before ";
  const auto start = std::chrono::steady_clock::now();
  const TerminalAnswers answers = AskTerminal(fromTerminal[0], toTerminal[1], 5000, true, &other);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "the answer did not end the wait";
  EXPECT_TRUE(answers.Sixel());
  EXPECT_EQ(answers.colourRegisters, 256);
  EXPECT_EQ(other, "before xy");
  char sent[256];
  // The query fits easily in the 256 bytes, so one read empties the pipe and the later read sees
  // the second query alone.
  const ssize_t size = read(toTerminal[0], sent, sizeof sent);
  // A failed read returns -1, raised to 0 before the cast so that it compares as an empty string
  // and not as a huge size. The attribute query ESC [ c goes last because its report ends the
  // wait: answers to the queries before it can come first.
  EXPECT_EQ(std::string(sent, static_cast<std::size_t>(std::max<ssize_t>(size, 0))),
            "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[?1;1;0S\x1b[c");

  // Silent: the wait ends at the timeout with nothing.
  other.clear();
  const auto silentStart = std::chrono::steady_clock::now();
  const std::string early = "z";  // typed, with no answer behind it
  ASSERT_EQ(write(fromTerminal[1], early.data(), early.size()), 1);
  const TerminalAnswers none = AskTerminal(fromTerminal[0], toTerminal[1], 50, false, &other);
  const auto waited = std::chrono::steady_clock::now() - silentStart;
  // The key "z" is no answer and must not cut the wait short; the bound lies 5 ms under the 50 ms
  // timeout for slack.
  EXPECT_GE(waited, std::chrono::milliseconds(45));
  EXPECT_LT(waited, std::chrono::seconds(2));
  EXPECT_FALSE(none.deviceAttributes);
  EXPECT_EQ(other, "z");
  const ssize_t second = read(toTerminal[0], sent, sizeof sent);
  EXPECT_EQ(std::string(sent, static_cast<std::size_t>(std::max<ssize_t>(second, 0))), "\x1b[?1;1;0S\x1b[c")
      << "the kitty query went out where it was not wanted";
  for (const int fd : {toTerminal[0], toTerminal[1], fromTerminal[0], fromTerminal[1]}) close(fd);
}

}  // namespace
}  // namespace kv::terminal
