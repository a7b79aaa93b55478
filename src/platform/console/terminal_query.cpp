/*
 * Sends the terminal a query, sorts the bytes that come back into reports and ordinary input, and
 * picks a picture kind and colour depth from the result. AskTerminal drives the exchange: it
 * writes the query, then hands each read to an AnswerReader, whose Feed splits the stream and
 * whose TakeReport fills one TerminalAnswers. ChoosePicture works on those answers and the
 * environment's hints without any I/O. The device attributes have to be asked for last, because
 * their arrival ends the reading.
 */
#include "platform/console/terminal_query.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <charconv>

#include "platform/console/terminal_keys.h"

namespace kv::terminal {

namespace {

// The numbers of "1;2;4" in order; a part that is no number counts as 0, as a DEC
// terminal reads an empty parameter.
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> numbers;
  while (true) {
    // Without a further semicolon `end` becomes the text's size, which both bounds the number and
    // marks the last part. "1;;4" gives 1, 0, 4, and an empty text gives a single 0.
    const std::size_t end = std::min(text.find(';'), text.size());
    int value = 0;
    // from_chars leaves `value` alone when it fails, also for a number too large for int, so such
    // a part stays 0.
    std::from_chars(text.data(), text.data() + end, value);
    numbers.push_back(value);
    if (end == text.size()) return numbers;
    text.remove_prefix(end + 1);
  }
}

bool Has(const std::vector<int>& numbers, int wanted) {
  return std::find(numbers.begin(), numbers.end(), wanted) != numbers.end();
}

}  // namespace

bool TerminalAnswers::Sixel() const { return Has(attributes, 4); }
bool TerminalAnswers::ColourText() const { return Has(attributes, 22); }

void AnswerReader::Feed(std::string_view bytes) {
  for (const char byte : bytes) {
    if (pending_.empty()) {
      if (byte == '\x1b') {
        pending_ = byte;
      } else {
        other_ += byte;
      }
      continue;
    }
    pending_ += byte;
    std::u32string afterEscape;
    // The matcher gets what follows the Esc, and the whole of it again for each new byte. Going
    // through unsigned char keeps bytes from 0x80 up from turning into huge code points where char
    // is signed.
    for (std::size_t i = 1; i < pending_.size(); ++i) afterEscape += static_cast<unsigned char>(pending_[i]);
    switch (MatchTerminalReport(afterEscape)) {
      case ReportMatch::kIncomplete: break;
      case ReportMatch::kComplete:
        TakeReport(pending_);
        pending_.clear();
        break;
      case ReportMatch::kNotAReport: {
        // The Esc was a key of its own; what followed it is read afresh, since it
        // may begin a report itself.
        other_ += '\x1b';
        // Copied before the clear, since Feed has to start with an empty `pending_`. The recursion
        // ends because each `rest` is at least one byte shorter than the text it came from.
        const std::string rest = pending_.substr(1);
        pending_.clear();
        Feed(rest);
        break;
      }
    }
  }
}

void AnswerReader::TakeReport(std::string_view report) {
  if (report.size() < 3) return;
  if (report.substr(0, 3) == "\x1b[?") {
    const char final = report.back();
    // Cuts off the three leading bytes and the final letter: Esc [?62;4c is 8 bytes, so 4 are
    // taken from offset 3, "62;4", giving 62 and 4.
    const std::vector<int> numbers = Parameters(report.substr(3, report.size() - 4));
    if (final == 'c') {
      answers_.deviceAttributes = true;
      answers_.attributes = numbers;
    } else if (final == 'S' && numbers.size() == 3 && numbers[0] == 1 && numbers[1] == 0) {
      answers_.colourRegisters = numbers[2];  // item 1 (colour registers), status 0 (done)
    }
    return;
  }
  // Esc _ G keys ; message Esc \ : ours carries our id, and "OK" when the terminal
  // can show kitty pictures.
  if (report.substr(0, 3) == "\x1b_G" && report.size() >= 5) {
    const std::string_view body = report.substr(3, report.size() - 5);
    const std::size_t semicolon = body.find(';');
    if (semicolon == std::string_view::npos) return;
    std::string_view keys = body.substr(0, semicolon);
    bool ours = false;
    while (!keys.empty()) {
      const std::size_t comma = std::min(keys.find(','), keys.size());
      // The whole key is compared, so "i=310" does not pass for our id.
      if (keys.substr(0, comma) == "i=31") ours = true;
      keys.remove_prefix(std::min(comma + 1, keys.size()));
    }
    if (ours && body.substr(semicolon + 1) == "OK") answers_.kittyGraphics = true;
  }
}

std::string PictureQuery(bool askForKitty) {
  return (askForKitty ? std::string(kKittyQuery) : std::string()) + std::string(kRegistersAndAttributesQuery);
}

bool KittyQueryWanted(const char* term, const char* tmux, const char* sty) {
  const std::string_view name = term ? term : "";
  if ((tmux && *tmux) || (sty && *sty)) return false;
  return !name.starts_with("screen") && !name.starts_with("tmux") && !name.starts_with("linux");
}

TerminalAnswers AskTerminal(int inFd, int outFd, int timeoutMs, bool askForKitty, std::string* otherInput) {
  const std::string wholeQuery = PictureQuery(askForKitty);
  std::string_view query = wholeQuery;
  while (!query.empty()) {
    // A write may take only part of the query; the loop sends the remainder.
    const ssize_t written = ::write(outFd, query.data(), query.size());
    if (written < 0 && errno == EINTR) continue;
    // On a failed write nothing is read: the caller gets default answers, and `otherInput` is left
    // as it was.
    if (written <= 0) return {};
    query.remove_prefix(static_cast<std::size_t>(written));
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  AnswerReader reader;
  while (!reader.Done()) {
    // Worked out anew each round from one fixed deadline, so interrupted calls and answers in
    // pieces cannot stretch the wait. Less than a millisecond rounds down to 0 and ends it.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd wait{inFd, POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    // Ends the wait on a timeout, a poll error, or a hang-up that leaves nothing to read.
    if (ready <= 0 || (wait.revents & POLLIN) == 0) break;
    char buffer[256];
    const ssize_t got = ::read(inFd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    // The whole buffer is fed even when DA1 ends in the middle of it, so keys read along with the
    // answer still reach OtherInput.
    reader.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  if (otherInput) *otherInput += reader.OtherInput();
  return reader.Answers();
}

PictureChoice ChoosePicture(const TerminalAnswers& answers, const EnvironmentHints& hints) {
  PictureChoice choice;
  if (answers.kittyGraphics) {
    choice.kind = PictureKind::kKitty;
  } else if (answers.Sixel()) {
    choice.kind = PictureKind::kSixel;
  } else if (answers.deviceAttributes) {
    choice.kind = PictureKind::kSymbols;  // it has said what it can
  } else if (hints.kitty) {
    choice.kind = PictureKind::kKitty;
  } else if (hints.sixel) {
    choice.kind = PictureKind::kSixel;
  }

  if (choice.kind == PictureKind::kKitty) {
    choice.depth = ColourDepth::kTrueColour;
  } else if (choice.kind == PictureKind::kSixel) {
    const int registers = answers.colourRegisters;
    // 0 registers means no usable count and is treated like plenty. Otherwise the count is rounded
    // down to a depth: 64 gives kSixteen, 4 gives kTwo.
    choice.depth = registers == 0 || registers >= 256 ? ColourDepth::kTrueColour
                   : registers >= 16                  ? ColourDepth::kSixteen
                   : registers >= 8                   ? ColourDepth::kEight
                                                      : ColourDepth::kTwo;
  } else {
    // Tested from the richest depth down, so colour text only lifts a poor description: 0 colours
    // with attribute 22 gives kEight, while 16 colours stay kSixteen.
    const int colours = hints.describedColours;
    if (hints.colourTerm == "truecolor" || hints.colourTerm == "24bit" || colours >= 1 << 24) {
      choice.depth = ColourDepth::kTrueColour;
    } else if (colours >= 256) {
      choice.depth = ColourDepth::k240;
    } else if (colours >= 16) {
      choice.depth = ColourDepth::kSixteen;
    } else if (colours >= 8 || answers.ColourText()) {
      choice.depth = ColourDepth::kEight;
    } else {
      choice.depth = ColourDepth::kTwo;
    }
  }
  return choice;
}

}  // namespace kv::terminal
