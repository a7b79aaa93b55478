#pragma once
// What the terminal says it can show, asked of the terminal itself as picture tools
// do: the kitty graphics query, the number of sixel colour registers (XTSMGRAPHICS),
// then the primary device attributes (DA1), which every terminal of the VT line
// answers, so that its answer ends the wait. The environment
// (TERM and the like) says little over SSH or in a terminal started as another type,
// so the answers come first and the environment's hints count where the terminal is
// silent. The parsing and the choice are pure, so that every case can be tried in a
// table; only AskTerminal touches the terminal.
#include <string>
#include <string_view>
#include <vector>

namespace kv::terminal {

// The query, written once at start: a kitty graphics query of a one-pixel picture
// (a=q: answer, do not show) under an id of ours, the sixel colour registers, then
// DA1. A terminal ignores what it does not know; the console draws its whole screen
// afterwards, so nothing of the query stays in sight either way.
inline constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
inline constexpr std::string_view kRegistersAndAttributesQuery =
    "\x1b[?1;1;0S"  // XTSMGRAPHICS: read the number of sixel colour registers
    "\x1b[c";       // DA1
std::string PictureQuery(bool askForKitty);

// False where the kitty query would do harm and no kitty picture can come: tmux and
// screen (their variables TMUX and STY, nullptr when unset, or a TERM of theirs)
// take the string for a title, and the Linux console prints it.
bool KittyQueryWanted(const char* term, const char* tmux, const char* sty);

// How long the terminal has to answer. A local terminal answers within a few
// milliseconds; an answer later than this is dropped by the key decoding.
inline constexpr int kAnswerTimeoutMs = 100;

struct TerminalAnswers {
  bool deviceAttributes = false;  // the terminal answered DA1
  std::vector<int> attributes;    // its parameters: 4 is sixel pictures, 22 colour text
  bool kittyGraphics = false;     // it answered our kitty query with OK
  int colourRegisters = 0;        // sixel colour registers it reported, 0 for no answer

  bool Sixel() const;
  bool ColourText() const;
};

// The answers among the bytes read from the terminal after the query. `Feed` takes
// them as they come (a report may be split across reads); everything that is not a
// report of ours (keys typed meanwhile) is kept, in order, for the key decoding.
class AnswerReader {
 public:
  void Feed(std::string_view bytes);
  // True once the DA1 answer has come: the terminal has answered all it will.
  bool Done() const { return answers_.deviceAttributes; }
  const TerminalAnswers& Answers() const { return answers_; }
  // The bytes that were no answer, with an unfinished report at the end (the wait
  // is over, so it is no answer either).
  std::string OtherInput() const { return other_ + pending_; }

 private:
  void TakeReport(std::string_view report);

  TerminalAnswers answers_;
  std::string pending_;  // an Esc and what followed it, while it may still be a report
  std::string other_;
};

// Writes PictureQuery(askForKitty) to `outFd` and reads `inFd` (a terminal in
// non-canonical mode without echo) until the DA1 answer or `timeoutMs`. Bytes that are
// no answer are appended to `otherInput`, to be given back to the key decoding.
TerminalAnswers AskTerminal(int inFd, int outFd, int timeoutMs, bool askForKitty, std::string* otherInput);

// --- The choice -------------------------------------------------------------------

enum class PictureKind { kSymbols, kSixel, kKitty };
// Colour depths of the symbols, and of the picture's colours in chafa's canvas.
enum class ColourDepth { kTwo, kEight, kSixteen, k240, kTrueColour };

// What the environment says, where the terminal is silent.
struct EnvironmentHints {
  bool kitty = false;           // chafa's terminal database has the kitty sequences for it
  bool sixel = false;           // ... or the sixel ones
  std::string colourTerm;       // COLORTERM
  int describedColours = 0;     // the terminal description's colours (terminfo), 0 for none
};

struct PictureChoice {
  PictureKind kind = PictureKind::kSymbols;
  ColourDepth depth = ColourDepth::kSixteen;
  bool operator==(const PictureChoice&) const = default;
};

// Kitty pictures where the terminal answered the kitty query, sixels where its DA1
// has a 4; when it answered DA1 without either, symbols (it has said what it can,
// as tmux does for itself); when it said nothing, what the environment hints at.
// The depth of symbols: direct colour for COLORTERM=truecolor or 24bit and for a
// description of 2^24 colours; otherwise 240 (the 256 less the 16 a user may have
// changed) for 256 colours, 16, 8, or two for a description without colours; a
// terminal whose DA1 says colour text (22) has at least eight. A sixel picture takes
// as many colours as the terminal has registers: kTrueColour (a palette of up to 256
// picked for the picture) from 256 registers up and where it did not say, 16 or 8
// below. A kitty picture is in direct colour.
PictureChoice ChoosePicture(const TerminalAnswers& answers, const EnvironmentHints& hints);

}  // namespace kv::terminal
