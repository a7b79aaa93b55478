#define NCURSES_WIDECHAR 1
#include "platform/console/terminal_console.h"

#include <chafa.h>
#include <curses.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console/graphics_screen.h"
#include "platform/console/terminal_colours.h"
#include "platform/console/terminal_cursor.h"
#include "platform/console/terminal_fit.h"
#include "platform/console/terminal_keys.h"
#include "platform/console/terminal_query.h"
#include "platform/console/text_screen.h"
#include "platform/cp437.h"
#include "platform/run_signals.h"

// curses.h defines these as macros, which clash with our own names.
#undef Lines
#undef Columns

namespace kv {

namespace {

// --- Restoring the terminal from a signal handler ---------------------------------
// Only what is safe in a handler: fixed buffers prepared beforehand, write() and
// tcsetattr(). The last text screen goes out too, so it stays readable.
termios savedTermios{};
char restoreSequence[512];
std::size_t restoreLength = 0;
// The terminal's own cursor shape, sent only once ours has been shown.
char shapeRestoreSequence[64];
std::size_t shapeRestoreLength = 0;
volatile sig_atomic_t shapeChanged = 0;
char lastScreenText[TextScreen::kRows * (TextScreen::kCols * 3 + 2) + 1];
volatile sig_atomic_t lastScreenLength = 0;
volatile sig_atomic_t terminalTaken = 0;
// Every signal whose default action ends the program, so that none leaves the terminal
// in our modes. SIGHUP, SIGINT and SIGTERM end the run at its next safe point
// (run_signals.h), which has taken them first; they are here for a program that runs
// without that. Only those still at their default are taken: one the parent ignores
// (nohup) stays ignored, and one a tool watches (a sanitizer's) stays its.
constexpr int kRestoredSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGABRT, SIGFPE,    SIGSEGV,
                                    SIGBUS,  SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2,   SIGPOLL,
                                    SIGPROF, SIGSYS,  SIGVTALRM, SIGXCPU, SIGXFSZ, SIGSTKFLT, SIGPWR};
// Set by SIGWINCH; whoever next presents the screen or polls the keys redraws it for
// the new size.
volatile sig_atomic_t terminalResized = 0;

void NoteResize(int) { terminalResized = 1; }

void WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(STDOUT_FILENO, data, size);
    if (written <= 0) return;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void RestoreTerminalNow() {
  if (terminalTaken) {
    WriteAll(restoreSequence, restoreLength);
    if (shapeChanged) WriteAll(shapeRestoreSequence, shapeRestoreLength);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTermios);
    WriteAll(lastScreenText, static_cast<std::size_t>(lastScreenLength));
    terminalTaken = 0;
  }
}

void RestoreOnSignal(int signalNumber) {
  RestoreTerminalNow();
  // Delivered once the handler returns (the signal is blocked until then), so the
  // program ends with the signal's own status; a fault that comes back does the same.
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void TakeSignals() {
  struct sigaction action {};
  action.sa_handler = RestoreOnSignal;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kRestoredSignals) {
    struct sigaction current {};
    if (sigaction(signalNumber, nullptr, &current) != 0) continue;
    const bool atDefault = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL;
    if (atDefault) sigaction(signalNumber, &action, nullptr);
  }
  // Restarted, so that a resize never breaks off a read or write of the copy.
  struct sigaction resize {};
  resize.sa_handler = NoteResize;
  resize.sa_flags = SA_RESTART;
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, nullptr);
}

// A string capability of the terminal, or nothing when it has none.
const char* Capability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return nullptr;
  return value;
}

void AddRestoreCapability(const char* name) {
  const char* value = Capability(name);
  if (value == nullptr) return;
  const std::size_t size = std::strlen(value);
  if (restoreLength + size >= sizeof restoreSequence) return;
  std::memcpy(restoreSequence + restoreLength, value, size);
  restoreLength += size;
}

// Pasted text comes bracketed, so that it is typed into a field and never taken
// for keys (a line end would press Next); every restore switches it off again.
constexpr std::string_view kBracketedPasteOn = "\x1b[?2004h";
constexpr std::string_view kBracketedPasteOff = "\x1b[?2004l";

void PrepareSignalRestore() {
  restoreLength = 0;
  static const char kMouseOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[?2004l";  // mouse, paste
  std::memcpy(restoreSequence, kMouseOff, sizeof kMouseOff - 1);
  restoreLength = sizeof kMouseOff - 1;
  // The cursor last: leaving the alternate screen may bring back its old mode.
  for (const char* name : {"sgr0", "rmkx", "rmcup", "cnorm"}) AddRestoreCapability(name);
}

// Se puts the terminal's own cursor shape back; a terminal that has Ss alone gets
// style 0, which DECSCUSR takes for its default.
void PrepareShapeRestore(const char* setShape) {
  shapeRestoreLength = 0;
  shapeChanged = 0;
  if (setShape == nullptr) return;
  const char* reset = Capability("Se");
  if (reset == nullptr) reset = tiparm(setShape, terminal::kTerminalsOwnCursor);
  if (reset == nullptr) return;
  const std::size_t size = std::strlen(reset);
  if (size >= sizeof shapeRestoreSequence) return;
  std::memcpy(shapeRestoreSequence, reset, size);
  shapeRestoreLength = size;
}

// --- Terminals we cannot use ----------------------------------------------------------
std::string TerminalType() {
  const char* term = std::getenv("TERM");
  return term ? term : "";
}

std::string Refusal(const std::string& type, const std::string& reason) {
  return "cannot use this terminal (TERM=" + type + "): " + reason +
         ". Start it in a terminal that can show a screen (TERM=xterm-256color, linux, vt220, screen or "
         "tmux-256color), or headless with the keys in a script: KV_CONSOLE=headless "
         "KV_KEYS='Enter Enter Enter Enter Enter' takes the proposed choices (the README lists every key)";
}

// Throws, naming the terminal type and what it lacks, when its description is missing
// or cannot place the cursor: such a terminal would show a smear of the screen, so it
// is refused before anything is drawn.
void RefuseUnusableTerminal() {
  const std::string type = TerminalType();
  if (type.empty()) throw std::runtime_error(Refusal(type, "TERM is not set, so the terminal's type is unknown"));
  TERMINAL* const previous = cur_term;
  int error = 0;
  if (setupterm(type.c_str(), STDOUT_FILENO, &error) != OK) {
    set_curterm(previous);
    if (error == 1) throw std::runtime_error(Refusal(type, "it is a hardcopy terminal, which cannot show a screen"));
    if (error == 0) throw std::runtime_error(Refusal(type, "no description of this terminal type is installed"));
    throw std::runtime_error(Refusal(type, "no terminal descriptions (terminfo) are installed"));
  }
  const bool addressable = Capability("cup") != nullptr;
  del_curterm(set_curterm(previous));
  if (!addressable) {
    throw std::runtime_error(Refusal(type, "its description has no cursor addressing (cup)"));
  }
}

void WriteOut(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

// CLS on a terminal that shows plain lines: the terminfo clear, with its padding.
// `haveTerminal` when curses has already read the terminal's description; otherwise
// it is read for this one sequence. A terminal without one is left as it is.
void ClearPlainTerminal(bool haveTerminal) {
  std::fflush(stdout);
  if (haveTerminal) {
    if (const char* clear = Capability("clear")) putp(clear);
    std::fflush(stdout);
    return;
  }
  TERMINAL* const previous = cur_term;
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return;
  if (const char* clear = Capability("clear")) putp(clear);
  std::fflush(stdout);
  del_curterm(set_curterm(previous));
}

// The screen's rows without trailing blanks, and without blank rows at the bottom.
std::string ReadableText(const TextScreen& text) {
  std::vector<std::string> rows;
  for (int row = 0; row < TextScreen::kRows; ++row) {
    std::string line = text.RowText(row);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    rows.push_back(std::move(line));
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string out;
  for (const std::string& row : rows) out += row + "\r\n";
  return out;
}

long long MillisecondsNow() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

constexpr long long kGraphicsFrameMs = 100;  // a picture drawn pixel by pixel must not crawl
// Keys typed while the terminal is too small are held for the screen, as many as the
// BIOS keyboard buffer holds; past that they are refused with a beep, as on DOS.
constexpr std::size_t kHeldKeyLimit = 15;

class TerminalConsoleImpl final : public TerminalConsole {
 public:
  ~TerminalConsoleImpl() override {
    if (started_ && !shutDown_) {
      endwin();
      WriteOut(kBracketedPasteOff);
      RestoreCursorShape();
      terminalTaken = 0;
      SetUrgentRestore(nullptr);
    }
    if (termInfo_) chafa_term_info_unref(termInfo_);
  }

  void SetGraphicsAvailable(bool available) override { graphicsAvailable_ = available; }
  bool GraphicsAvailable() override { return graphicsAvailable_; }

  void WritePlainLine(std::string_view utf8) override {
    if (started_ && !shutDown_) {
      heldLines_.emplace_back(utf8);  // shown once the terminal is handed back
      return;
    }
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }

  // Written while the screen is taken, the line would land in the middle of it (or
  // be wiped by the next redraw): it waits, as the plain lines do, for the hand-back.
  void WriteErrorLine(std::string_view utf8) override {
    if (started_ && !shutDown_) {
      heldErrorLines_.emplace_back(utf8);
      return;
    }
    Console::WriteErrorLine(utf8);
  }

  void ClearPlainScreen() override {
    if (started_ && !shutDown_) {
      // The held lines would be gone from a DOS screen; the clear itself waits, like
      // the lines after it, until the terminal is handed back.
      heldLines_.clear();
      clearBeforeHeldLines_ = true;
      return;
    }
    ClearPlainTerminal(started_);
  }

  void Present(const TextScreen& text, const GraphicsScreen& graphics) override {
    text_ = &text;
    graphics_ = &graphics;
    if (shutDown_) return;
    if (!started_ && !text.ModeSet() && !graphics.Active()) return;
    Start();
    TakeResize();
    Redraw(false);
  }

  InputEvent Poll() override {
    if (shutDown_) return {};
    EndIfSignalled();
    Start();
    TakeResize();
    if (text_) Redraw(false);
    while (true) {
      if (!ScreenHidden() && !heldKeys_.empty()) {
        InputEvent held = std::move(heldKeys_.front());
        heldKeys_.pop_front();
        return held;
      }
      std::optional<InputEvent> read = ReadInput();
      if (!read) return {};
      if (read->kind == InputEvent::Kind::kNone) continue;
      if (!ScreenHidden()) return std::move(*read);
      Hold(std::move(*read));
    }
  }

  InputEvent Wait() override {
    while (true) {
      InputEvent event = Poll();
      if (event.kind != InputEvent::Kind::kNone || shutDown_) return event;
      napms(10);
    }
  }

  void Snapshot(const TextScreen&, const GraphicsScreen&) override {}

  void Shutdown(const TextScreen& text) override {
    if (shutDown_) return;
    shutDown_ = true;
    if (!started_) return;
    mousemask(0, nullptr);
    endwin();
    WriteOut(kBracketedPasteOff);
    RestoreCursorShape();
    terminalTaken = 0;
    SetUrgentRestore(nullptr);
    std::fflush(stdout);
    if (clearBeforeHeldLines_) ClearPlainTerminal(true);
    const std::string screen = text.ModeSet() ? ReadableText(text) : std::string();
    std::fwrite(screen.data(), 1, screen.size(), stdout);
    for (const std::string& line : heldLines_) std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
    for (const std::string& line : heldErrorLines_) Console::WriteErrorLine(line);
  }

  std::vector<std::pair<std::string, std::string>> InheritedSettings() override { return {}; }

 private:
  void Start() {
    if (started_) return;
    // Wide characters need a UTF-8 character type; numbers keep the C rules.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    tcgetattr(STDIN_FILENO, &savedTermios);
    // Installed before curses starts, so that curses leaves them (SIGWINCH too) to us.
    TakeSignals();

    screen_ = newterm(nullptr, stdout, stdin);
    if (!screen_) throw std::runtime_error(Refusal(TerminalType(), "curses cannot start on it"));
    set_term(screen_);
    started_ = true;
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    escapeWaitMs_ = terminal::EscapeWaitMs(std::getenv("ESCDELAY"));
    set_escdelay(escapeWaitMs_);
    DefineKeyVariants();
    // Press and release apart (no clicks made up of them), so that a control can act
    // on the release over it.
    mousemask(terminal::MouseEventsWanted(), nullptr);
    mouseinterval(0);
    SetUpColours();
    PrepareSignalRestore();
    setShape_ = Capability("Ss");
    cursorShape_ = terminal::CursorShapeTracker(setShape_ != nullptr);
    PrepareShapeRestore(setShape_);
    terminalTaken = 1;
    SetUrgentRestore(RestoreTerminalNow);
    WriteOut(kBracketedPasteOn);
    DetectGraphics();
  }

  // The keys as other terminals send them, beside what the description lists. Where
  // it names the same sequence for a key DOS has, that stays; for one DOS lacks
  // (xterm's Find and Select are Home and End elsewhere) the variant wins.
  static void DefineKeyVariants() {
    for (const terminal::KeyVariant& variant : terminal::KeyVariants()) {
      const int bound = key_defined(variant.sequence);
      if (bound < 0) continue;  // a prefix of another key's, or one has it as prefix
      if (bound > 0 && KeyOfCode(bound).kind != InputEvent::Kind::kNone) continue;
      if (bound > 0) define_key(variant.sequence, 0);
      define_key(variant.sequence, variant.cursesKey);
    }
  }

  void SetUpColours() {
    const bool hasColours = has_colors();
    if (hasColours) start_color();
    const bool direct = tigetflag(const_cast<char*>("RGB")) > 0;
    colourKind_ = terminal::ColourKindOf(hasColours && COLOR_PAIRS > 1, COLORS, direct);
  }

  // The pair of a terminal look, made when first needed: the screen uses few of the
  // combinations, and a terminal of eight colours has fewer pairs than there are.
  // Pair 0 is the terminal's own colours, so it is never one of ours.
  int PairOf(const terminal::TerminalLook& look) {
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
      if (pairs_[i].first == look.foreground && pairs_[i].second == look.background) return static_cast<int>(i) + 1;
    }
    const int next = static_cast<int>(pairs_.size()) + 1;
    if (next >= COLOR_PAIRS) return 1;  // more than the screen ever shows at once
    init_extended_pair(next, look.foreground, look.background);
    pairs_.emplace_back(look.foreground, look.background);
    return next;
  }

  void CellLook(std::uint8_t attribute, attr_t* attrs, int* pair) {
    const terminal::TerminalLook look = terminal::LookOf(colourKind_, attribute);
    *attrs = A_NORMAL;
    if (look.bold) *attrs |= A_BOLD;
    if (look.reverse) *attrs |= A_REVERSE;
    *pair = colourKind_ == terminal::ColourKind::kMonochrome ? 0 : PairOf(look);
  }

  // Once, when the terminal has just been taken over: what the terminal says it can
  // show comes first, the environment (chafa's terminal database) where it is silent.
  void DetectGraphics() {
    std::string typedMeanwhile;
    const bool askForKitty = terminal::KittyQueryWanted(std::getenv("TERM"), std::getenv("TMUX"), std::getenv("STY"));
    const terminal::TerminalAnswers answers =
        terminal::AskTerminal(STDIN_FILENO, STDOUT_FILENO, terminal::kAnswerTimeoutMs, askForKitty, &typedMeanwhile);
    // Keys typed during the wait go back to curses, to be read in their order.
    for (auto at = typedMeanwhile.rbegin(); at != typedMeanwhile.rend(); ++at) ungetch(static_cast<unsigned char>(*at));
    // A terminal that printed some of the query draws it over: the first screen is
    // drawn whole.
    clearok(curscr, TRUE);

    gchar** environment = g_get_environ();
    termInfo_ = chafa_term_db_detect(chafa_term_db_get_default(), environment);
    g_strfreev(environment);
    terminal::EnvironmentHints hints;
    hints.kitty = chafa_term_info_have_seq(termInfo_, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
    hints.sixel = chafa_term_info_have_seq(termInfo_, CHAFA_TERM_SEQ_BEGIN_SIXELS);
    if (const char* colourTerm = std::getenv("COLORTERM")) hints.colourTerm = colourTerm;
    hints.describedColours = std::max(0, tigetnum(const_cast<char*>("colors")));
    const terminal::PictureChoice choice = terminal::ChoosePicture(answers, hints);

    switch (choice.kind) {
      case terminal::PictureKind::kKitty: pixelMode_ = CHAFA_PIXEL_MODE_KITTY; break;
      case terminal::PictureKind::kSixel: pixelMode_ = CHAFA_PIXEL_MODE_SIXELS; break;
      case terminal::PictureKind::kSymbols: pixelMode_ = CHAFA_PIXEL_MODE_SYMBOLS; break;
    }
    switch (choice.depth) {
      case terminal::ColourDepth::kTwo: canvasMode_ = CHAFA_CANVAS_MODE_FGBG_BGFG; break;
      case terminal::ColourDepth::kEight: canvasMode_ = CHAFA_CANVAS_MODE_INDEXED_8; break;
      case terminal::ColourDepth::kSixteen: canvasMode_ = CHAFA_CANVAS_MODE_INDEXED_16; break;
      case terminal::ColourDepth::k240: canvasMode_ = CHAFA_CANVAS_MODE_INDEXED_240; break;
      case terminal::ColourDepth::kTrueColour: canvasMode_ = CHAFA_CANVAS_MODE_TRUECOLOR; break;
    }
    // The database knows the sequences of the terminals it can name; one that said it
    // can show pictures but goes by another name gets chafa's own.
    const bool sequencesMissing = (pixelMode_ == CHAFA_PIXEL_MODE_KITTY && !hints.kitty) ||
                                  (pixelMode_ == CHAFA_PIXEL_MODE_SIXELS && !hints.sixel);
    if (sequencesMissing) {
      ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
      chafa_term_info_supplement(termInfo_, fallback);
      chafa_term_info_unref(fallback);
    }
  }

  // The next input waiting at the terminal, decoded: nothing when none waits, kNone
  // for input that is no key or click (a resize, a key DOS lacks).
  std::optional<InputEvent> ReadInput() {
    wint_t ch = 0;
    const int result = get_wch(&ch);
    if (result == ERR) return std::nullopt;
    if (result == KEY_CODE_YES) return SpecialKey(static_cast<int>(ch));
    return Character(static_cast<char32_t>(ch));
  }

  InputEvent SpecialKey(int code) {
    // The resize itself was taken at the start of the poll (resizeterm queues this).
    if (code == KEY_RESIZE) return {};
    if (code == KEY_MOUSE) {
      MEVENT mouse{};
      if (getmouse(&mouse) != OK) return {};
      return MouseAt(static_cast<std::uint32_t>(mouse.bstate), mouse.y, mouse.x);
    }
    return KeyOfCode(code);
  }

  // A key curses decoded. Codes past the standard ones are keys the description names
  // itself (xterm's kRIT5), known by their names.
  static InputEvent KeyOfCode(int code) {
    if (code > KEY_MAX) {
      const char* name = keyname(code);
      return name ? terminal::FromModifiedKeyName(name) : InputEvent{};
    }
    return terminal::FromCursesKey(code);
  }

  // A mouse report at terminal cell `y`, `x`: the rows as the user sees them (one of
  // them perhaps left out), the screen perhaps centred.
  InputEvent MouseAt(std::uint32_t state, int y, int x) const {
    return terminal::FromMouse(state, rowMap_.ScreenRow(y - origin_.row), x - origin_.col);
  }

  // The next character within the wait after an Esc: false when none came (or a key
  // curses decoded came, kept in `keyCode`).
  bool NextAfterEscape(char32_t* next, std::optional<int>* keyCode, int waitMs) {
    timeout(waitMs);
    wint_t ch = 0;
    const int result = get_wch(&ch);
    nodelay(stdscr, TRUE);
    if (result == KEY_CODE_YES) {
      *keyCode = static_cast<int>(ch);
      return false;
    }
    if (result != OK) return false;
    *next = static_cast<char32_t>(ch);
    return true;
  }

  InputEvent Character(char32_t ch) {
    if (ch != 27) return terminal::FromCharacter(ch);
    // What follows an Esc that curses did not decode: read to the end of its sequence,
    // so that one the program does not know goes whole. Whatever belongs together
    // arrives at once, so the wait tells a lone Esc from the start of a sequence.
    std::u32string after;
    std::optional<int> keyCode;  // a key curses decoded, behind the Esc
    bool ended = false;
    terminal::EscapeRead read;
    while (true) {
      read = terminal::ReadAfterEscape(after, ended);
      if (read.kind != terminal::EscapeRead::Kind::kIncomplete) break;
      char32_t next = 0;
      if (NextAfterEscape(&next, &keyCode, escapeWaitMs_)) {
        after += next;
      } else {
        ended = true;
      }
    }
    // What the sequence left comes again, in its order: given back last first.
    if (keyCode) ungetch(*keyCode);
    for (std::size_t at = after.size(); at > read.used; --at) unget_wch(static_cast<wchar_t>(after[at - 1]));
    switch (read.kind) {
      case terminal::EscapeRead::Kind::kKey: return read.key;
      case terminal::EscapeRead::Kind::kMouse: return MouseAt(read.mouseState, read.row, read.col);
      case terminal::EscapeRead::Kind::kPasteStart: return ReadPaste();
      default: return {};
    }
  }

  // The text between the paste's start and end. A paste whose end never comes ends
  // when the terminal has sent nothing for a while, with what came.
  InputEvent ReadPaste() {
    constexpr int kPasteGapMs = 500;
    terminal::PasteReader paste;
    while (true) {
      char32_t next = 0;
      std::optional<int> keyCode;
      if (!NextAfterEscape(&next, &keyCode, kPasteGapMs)) {
        if (keyCode) continue;  // a sequence in the text that curses took for a key
        break;
      }
      if (paste.Feed(next)) break;
    }
    return terminal::PasteEvent(paste.Text());
  }

  // While the terminal is too small the user sees a request to grow it, not the
  // screen: input must not act on what cannot be seen.
  bool ScreenHidden() const { return showingSmallNotice_; }

  // Keys wait for the screen. A click or a wheel step was aimed at the request to
  // grow, not at any control, so it is dropped.
  void Hold(InputEvent event) {
    if (event.kind != InputEvent::Kind::kKey) return;
    if (heldKeys_.size() >= kHeldKeyLimit) {
      beep();
      return;
    }
    heldKeys_.push_back(std::move(event));
  }

  void ShowCursorShape(TextScreen::CursorShape shape) {
    const std::optional<int> style = cursorShape_.Show(shape);
    if (!style) return;
    if (const char* sequence = tiparm(setShape_, *style)) WriteOut(sequence);
    shapeChanged = 1;
  }

  void RestoreCursorShape() {
    if (!cursorShape_.MustRestore()) return;
    WriteOut(std::string_view(shapeRestoreSequence, shapeRestoreLength));
    cursorShape_.Restored();
    shapeChanged = 0;
  }

  // A SIGWINCH since the last look: curses learns the new size and everything is
  // drawn afresh, whatever was on the terminal (it may have cropped or reflowed it).
  void TakeResize() {
    if (!terminalResized) return;
    terminalResized = 0;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      resizeterm(size.ws_row, size.ws_col);
    }
    clearok(curscr, TRUE);
    forceRedraw_ = true;
  }

  void Redraw(bool force) {
    if (!text_) return;
    // Kept up to date even while the screen cannot show it (too small a terminal, the
    // graphics mode), so that a signal always leaves the last text readable.
    if (text_->Revision() != rememberedRevision_) {
      RememberForSignal(*text_);
      rememberedRevision_ = text_->Revision();
    }
    force = force || forceRedraw_;
    forceRedraw_ = false;
    if (graphics_ && graphics_->Active()) {
      if (!force && showingGraphics_ && graphics_->Revision() == graphicsRevision_) return;
      const long long now = MillisecondsNow();
      if (!force && showingGraphics_ && now - lastGraphicsMs_ < kGraphicsFrameMs) return;
      DrawGraphics(!showingGraphics_ || force);
      showingSmallNotice_ = false;  // the picture is scaled to any size
      lastGraphicsMs_ = now;
      graphicsRevision_ = graphics_->Revision();
      showingGraphics_ = true;
      return;
    }
    if (showingGraphics_) {
      // The picture went out behind curses' back: let curses repaint everything.
      showingGraphics_ = false;
      clearok(curscr, TRUE);
      force = true;
    }
    if (!force && text_->Revision() == textRevision_) return;
    textRevision_ = text_->Revision();

    // A terminal one row short shows the screen without a row that shows nothing; the
    // same row stays out while it can, so that the screen does not jump.
    const std::optional<int> spare = terminal::RowToLeaveOut(*text_, rowMap_.LeftOut());
    const int rowsNeeded = spare ? TextScreen::kRows - 1 : TextScreen::kRows;
    if (COLS < TextScreen::kCols || LINES < rowsNeeded) {
      if (!force && showingSmallNotice_ && rowsNeeded == noticeRows_) return;
      DrawSmallNotice(rowsNeeded);
      return;
    }
    const terminal::RowMap rows(LINES < TextScreen::kRows ? spare : std::nullopt);
    const terminal::ScreenOrigin origin =
        terminal::CentredOrigin(COLS, LINES, rows.LeftOut() ? TextScreen::kRows - 1 : TextScreen::kRows);
    if (showingSmallNotice_ || rows != rowMap_ || origin != origin_) {
      // Every row moves, or comes back from under the request.
      showingSmallNotice_ = false;
      erase();
    }
    rowMap_ = rows;
    origin_ = origin;
    DrawText(*text_);
  }

  void DrawSmallNotice(int rowsNeeded) {
    showingSmallNotice_ = true;
    noticeRows_ = rowsNeeded;
    rowMap_ = terminal::RowMap();
    origin_ = {};
    erase();
    curs_set(0);
    attrset(A_NORMAL);
    int row = 0;
    for (const std::string& line : terminal::GrowRequest(COLS, LINES, rowsNeeded)) mvaddstr(row++, 0, line.c_str());
    refresh();
  }

  void DrawText(const TextScreen& text) {
    for (int row = 0; row < TextScreen::kRows; ++row) {
      const std::optional<int> shownAt = rowMap_.TerminalRow(row);
      if (!shownAt) continue;
      for (int col = 0; col < TextScreen::kCols; ++col) {
        const Cell cell = text.At(row, col);
        const wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), L'\0'};
        attr_t attrs = A_NORMAL;
        int pair = 0;
        CellLook(cell.attr, &attrs, &pair);
        cchar_t shown{};
        setcchar(&shown, glyph, attrs, 0, &pair);
        mvadd_wch(origin_.row + *shownAt, origin_.col + col, &shown);
      }
    }
    // A row that holds the visible cursor is never left out.
    const std::optional<int> cursorRow = rowMap_.TerminalRow(text.CursorRow() - 1);
    curs_set(text.CursorVisible() && cursorRow ? 1 : 0);
    if (cursorRow) move(origin_.row + *cursorRow, origin_.col + text.CursorCol() - 1);
    refresh();
    // Behind curses' back, once curses has written all it holds.
    ShowCursorShape(text.Shape());
  }

  static void RememberForSignal(const TextScreen& text) {
    const std::string readable = ReadableText(text);
    lastScreenLength = 0;
    const std::size_t size = std::min(readable.size(), sizeof lastScreenText);
    std::memcpy(lastScreenText, readable.data(), size);
    lastScreenLength = static_cast<sig_atomic_t>(size);
  }

  void DrawGraphics(bool clearFirst) {
    if (clearFirst) {
      erase();
      curs_set(0);
      refresh();
    }
    const GraphicsScreen& graphics = *graphics_;
    std::vector<guint8> pixels(GraphicsScreen::kWidth * GraphicsScreen::kHeight * 4);
    for (int i = 0; i < GraphicsScreen::kWidth * GraphicsScreen::kHeight; ++i) {
      const auto rgb = graphics.PaletteEntry(graphics.Frame()[i]);
      for (int c = 0; c < 3; ++c) pixels[i * 4 + c] = static_cast<guint8>(rgb[c] << 2 | rgb[c] >> 4);
      pixels[i * 4 + 3] = 255;
    }
    winsize size{};
    ioctl(STDOUT_FILENO, TIOCGWINSZ, &size);
    int cellWidth = 10, cellHeight = 20;
    if (size.ws_xpixel > 0 && size.ws_ypixel > 0 && size.ws_col > 0 && size.ws_row > 0) {
      cellWidth = size.ws_xpixel / size.ws_col;
      cellHeight = size.ws_ypixel / size.ws_row;
    }
    // The picture fills a 4:3 monitor, so its pixels are taller than wide.
    gint width = COLS, height = LINES;
    chafa_calc_canvas_geometry(GraphicsScreen::kWidth, GraphicsScreen::kWidth * 3 / 4, &width, &height,
                               static_cast<gfloat>(cellWidth) / static_cast<gfloat>(cellHeight), TRUE, FALSE);
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, width, height);
    chafa_canvas_config_set_cell_geometry(config, cellWidth, cellHeight);
    chafa_canvas_config_set_pixel_mode(config, pixelMode_);
    chafa_canvas_config_set_canvas_mode(config, canvasMode_);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, pixels.data(), GraphicsScreen::kWidth,
                                 GraphicsScreen::kHeight, GraphicsScreen::kWidth * 4);
    GString* printed = chafa_canvas_print(canvas, termInfo_);
    std::string out;
    if (pixelMode_ == CHAFA_PIXEL_MODE_SYMBOLS) {
      // Row by row at explicit places: curses has switched off the newline mapping.
      const std::string_view all(printed->str, printed->len);
      std::size_t start = 0;
      for (int row = 0; start <= all.size() && row < height; ++row) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        out += "\x1b[" + std::to_string(row + 1) + ";1H";
        out.append(all.substr(start, end - start));
        start = end + 1;
      }
    } else {
      out = "\x1b[1;1H";
      out.append(printed->str, printed->len);
    }
    out += "\x1b[0m";
    g_string_free(printed, TRUE);
    chafa_canvas_unref(canvas);
    chafa_canvas_config_unref(config);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  }

  SCREEN* screen_ = nullptr;
  bool started_ = false;
  bool shutDown_ = false;
  bool graphicsAvailable_ = true;
  bool forceRedraw_ = false;
  bool showingGraphics_ = false;
  bool showingSmallNotice_ = false;
  int noticeRows_ = TextScreen::kRows;  // the size the request on the terminal asks for
  terminal::RowMap rowMap_;             // the rows as the terminal shows them now
  terminal::ScreenOrigin origin_;       // where the screen's top left cell is on it
  terminal::ColourKind colourKind_ = terminal::ColourKind::kMonochrome;
  std::vector<std::pair<int, int>> pairs_;  // pair i + 1: foreground, background
  int escapeWaitMs_ = 25;
  std::uint64_t textRevision_ = ~std::uint64_t{0};
  std::uint64_t rememberedRevision_ = ~std::uint64_t{0};
  std::uint64_t graphicsRevision_ = ~std::uint64_t{0};
  long long lastGraphicsMs_ = 0;
  const TextScreen* text_ = nullptr;
  const GraphicsScreen* graphics_ = nullptr;
  std::vector<std::string> heldLines_;
  std::vector<std::string> heldErrorLines_;
  bool clearBeforeHeldLines_ = false;
  std::deque<InputEvent> heldKeys_;
  const char* setShape_ = nullptr;  // terminfo Ss, owned by curses
  terminal::CursorShapeTracker cursorShape_{false};
  ChafaTermInfo* termInfo_ = nullptr;
  ChafaPixelMode pixelMode_ = CHAFA_PIXEL_MODE_SYMBOLS;
  ChafaCanvasMode canvasMode_ = CHAFA_CANVAS_MODE_INDEXED_16;
};

}  // namespace

std::unique_ptr<TerminalConsole> MakeTerminalConsole() {
  RefuseUnusableTerminal();
  return std::make_unique<TerminalConsoleImpl>();
}

}  // namespace kv
