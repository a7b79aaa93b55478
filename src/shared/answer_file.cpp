/*
 * Turns the text of an answer file into checked answers and writes answers back as such text.
 * ReadAnswerFile gathers the lines through the DOS file layer and hands them to ParseAnswers,
 * which feeds them one at a time to a single AnswerParse and then calls its Finish. Faults of one
 * key are found as its line is taken; faults that depend on several keys wait for Finish, because
 * keys may come in any order. The first fault throws AnswerFileFault and ends the parse, so a
 * caller never gets half-read answers. AnswerFileText leaves out the keys Finish would refuse,
 * which lets its output be parsed again.
 */
#include "shared/answer_file.h"

#include <array>
#include <initializer_list>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/dos_error.h"
#include "platform/dos_file_guards.h"
#include "platform/dos_files.h"
#include "platform/service_point.h"
#include "shared/dos_path_check.h"
#include "shared/run_context.h"
#include "shared/work_files.h"

namespace kv {

namespace {

// The value of a Key is its index into both kKeyNames and the parse's line table, so the order
// here must match the order of the names. A new key needs a name at the same position, a higher
// kKeyCount and a case in TakeValue.
enum class Key {
  kDirectory,
  kCreateDirectory,
  kUpgrade,
  kType,
  kMainProgram,
  kInternetUtilities,
  kHtmlSamples,
  kWindows,
  kOs2,
  kShowIssues,
  kFindings,
  kStartMailer,
};
constexpr std::size_t kKeyCount = 12;

// Each key as the file spells it (and /SAVE writes it).
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "Directory", "CreateDirectory", "Upgrade", "Type",       "MainProgram", "InternetUtilities",
    "HtmlSamples", "Windows",       "OS2",     "ShowIssues", "Findings",    "StartMailer"};

std::string_view NameOf(Key key) { return kKeyNames[static_cast<std::size_t>(key)]; }

// Strips blanks and tabs at both ends only; those inside stay, which the value "Export PATH"
// relies on. A text of nothing but blanks comes out empty.
std::string Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// Both sides are put in upper case, so the mixed-case spelling in kKeyNames serves for matching as
// well as for writing. Nothing is returned for an unknown or empty name.
std::optional<Key> KeyNamed(std::string_view text) {
  const std::string upper = AsciiUpper(text);
  for (std::size_t i = 0; i < kKeyCount; ++i) {
    if (upper == AsciiUpper(kKeyNames[i])) return static_cast<Key>(i);
  }
  return std::nullopt;
}

// The parse of one file: where each key was given, for the faults that concern it.
class AnswerParse {
 public:
  explicit AnswerParse(std::string_view fileName) : fileName_(fileName) {}

  // The fault's words are given in parts, joined here once: the program that ships
  // must stay small, and a message built at each call would not.
  [[gnu::noinline, noreturn]] void Fail(int line, std::initializer_list<std::string_view> what) const {
    std::string message = fileName_ + ", line " + std::to_string(line) + ": ";
    for (const std::string_view part : what) message += part;
    throw AnswerFileFault(message);
  }
  [[noreturn]] void Fail(Key key, std::initializer_list<std::string_view> what) const { Fail(lines_[Index(key)], what); }

  void TakeLine(int number, std::string_view raw) {
    // Measured on the raw line, before its comment and blanks are removed: 260 characters pass and
    // 261 are refused, even when the excess is all comment.
    if (raw.size() > kMaxAnswerLineLength) {
      static_assert(kMaxAnswerLineLength == 260, "the fault below names the length");
      Fail(number, {"the line is longer than 260 characters"});
    }
    // Everything from the first ";" on is dropped, wherever it stands, so no value can hold one:
    // "Type=Custom ; all" becomes "Type=Custom". A line that is only a comment ends up empty and
    // is passed over.
    const std::string line = Trimmed(raw.substr(0, raw.find(';')));
    if (line.empty()) return;
    // The first "=" divides the line; any later one belongs to the value. "=Yes" gives an empty
    // name, which the fault below words separately.
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) Fail(number, {"\"", line, "\" is no KEY=VALUE line"});
    const std::string name = Trimmed(std::string_view(line).substr(0, equals));
    const std::optional<Key> key = KeyNamed(name);
    if (!key) Fail(number, {"there is no key ", name.empty() ? std::string_view("without a name") : name});
    if (lines_[Index(*key)] != 0) {
      Fail(number, {NameOf(*key), "= is given twice (first on line ", std::to_string(lines_[Index(*key)]), ")"});
    }
    // Recorded before the value is looked at, because the faults TakeValue raises take their line
    // number from here.
    lines_[Index(*key)] = number;
    TakeValue(*key, Trimmed(std::string_view(line).substr(equals + 1)));
  }

  // The combinations the wizard would question or refuse, once every line is in.
  Answers Finish() {
    // A missing Type= compares unequal to kCustom, so it counts as not custom here.
    const bool custom = answers_.type == Answers::SetupType::kCustom;
    // Being given is what counts, not the answer: even MainProgram=No is refused without
    // Type=Custom.
    for (const Key key : {Key::kMainProgram, Key::kInternetUtilities, Key::kHtmlSamples}) {
      if (Given(key) && !custom) Fail(key, {NameOf(key), "= is for Type=Custom alone"});
    }
    // Needs InternetUtilities=Yes, so an environment key is refused both when that key says No and
    // when it is missing.
    for (const Key key : {Key::kWindows, Key::kOs2}) {
      if (Given(key) && !answers_.internetUtilities) {
        Fail(key, {NameOf(key), "= is for InternetUtilities=Yes alone"});
      }
    }
    // Custom can only come from a Type= line, so the fault has a line to name. The components
    // start as false, so one left out counts as No.
    if (custom && !answers_.mainProgram && !answers_.internetUtilities && !answers_.htmlSamples) {
      Fail(Key::kType, {"Type=Custom chooses no component: MainProgram=, InternetUtilities= or HtmlSamples= must say Yes"});
    }
    if (answers_.internetUtilities && !answers_.windows && !answers_.os2) {
      Fail(Key::kInternetUtilities, {"InternetUtilities=Yes needs an environment: Windows= or OS2= must say Yes"});
    }
    // Checked here rather than when the line is taken, because Directory= may follow Findings= in
    // the file and the check needs the directory.
    if (answers_.findings == Answers::Findings::kExport) {
      // Read before the work drive is known: the export's own check names the work
      // drive's files once it is.
      if (const std::optional<std::string> own = WorkFileNamedBy(RunContext{}, answers_.exportPath, answers_.directory)) {
        Fail(Key::kFindings, {"the export to ", answers_.exportPath, " would replace ", *own, ", the Setup Wizard's own file"});
      }
    }
    return answers_;
  }

 private:
  static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }
  bool Given(Key key) const { return lines_[Index(key)] != 0; }

  // An empty value is refused like any other wrong word. Fail does not return, so no path runs off
  // the end without a result.
  bool YesNo(Key key, const std::string& value) const {
    const std::string upper = AsciiUpper(value);
    if (upper == "YES") return true;
    if (upper == "NO") return false;
    Fail(key, {NameOf(key), "= takes Yes or No, not \"", value, "\""});
  }

  // The value arrives trimmed but in the case the file gives it. Paths are passed on that way; the
  // upper-case copy serves only to compare words.
  void TakeValue(Key key, const std::string& value) {
    const std::string upper = AsciiUpper(value);
    switch (key) {
      case Key::kDirectory: {
        if (value.empty()) Fail(key, {"Directory= names no directory"});
        // The fault text explains why DOS could not take the path, and is joined to the value as
        // the file has it.
        const InstallDirText resolved = ResolveInstallDir(value);
        if (!resolved.dir) Fail(key, {"the directory ", value, " cannot be used: ", resolved.fault});
        answers_.directory = resolved.dir;
        return;
      }
      case Key::kCreateDirectory: answers_.createDirectory = YesNo(key, value); return;
      case Key::kUpgrade: answers_.upgrade = YesNo(key, value); return;
      case Key::kType:
        if (upper == "TYPICAL") {
          answers_.type = Answers::SetupType::kTypical;
        } else if (upper == "CUSTOM") {
          answers_.type = Answers::SetupType::kCustom;
        } else {
          Fail(key, {"Type= takes Typical or Custom, not \"", value, "\""});
        }
        return;
      case Key::kMainProgram: answers_.mainProgram = YesNo(key, value); return;
      case Key::kInternetUtilities: answers_.internetUtilities = YesNo(key, value); return;
      case Key::kHtmlSamples: answers_.htmlSamples = YesNo(key, value); return;
      case Key::kWindows: answers_.windows = YesNo(key, value); return;
      case Key::kOs2: answers_.os2 = YesNo(key, value); return;
      case Key::kShowIssues: answers_.showIssues = YesNo(key, value); return;
      case Key::kFindings: TakeFindings(value); return;
      case Key::kStartMailer: answers_.startMailer = YesNo(key, value); return;
    }
  }

  // Continue and Cancel must be the whole value, while Export is followed by a path.
  void TakeFindings(const std::string& value) {
    const std::string upper = AsciiUpper(value);
    if (upper == "CONTINUE") {
      answers_.findings = Answers::Findings::kContinue;
      return;
    }
    if (upper == "CANCEL") {
      answers_.findings = Answers::Findings::kCancel;
      return;
    }
    // Only the first word is compared, so "ExportX" is refused rather than read as Export with a
    // path.
    const std::string word = upper.substr(0, upper.find_first_of(" \t"));
    if (word != "EXPORT") Fail(Key::kFindings, {"Findings= takes Continue, Cancel or Export PATH, not \"", value, "\""});
    // The path is cut from the original value to keep its case. For "Export C:\OUT.TXT" the word
    // takes 6 characters, and trimming what remains leaves "C:\OUT.TXT".
    const std::string path = Trimmed(std::string_view(value).substr(word.size()));
    if (path.empty()) Fail(Key::kFindings, {"Findings=Export names no file to export to"});
    // Resolved only to find faults: the path is kept as written, so a relative one stays relative.
    const PathText resolved = ResolvePathText(path);
    if (!resolved.path) Fail(Key::kFindings, {"the export file ", path, " cannot be used: ", resolved.fault});
    answers_.findings = Answers::Findings::kExport;
    answers_.exportPath = path;
  }

  std::string fileName_;
  // The line on which each key was given, with 0 for not given. This works because ParseAnswers
  // counts lines from 1.
  std::array<int, kKeyCount> lines_{};
  Answers answers_;
};

}  // namespace

Answers ParseAnswers(std::string_view fileName, std::string_view text) {
  // Cut before the lines are counted, so nothing after the Ctrl-Z can raise a fault.
  text = text.substr(0, text.find('\x1a'));
  AnswerParse parse(fileName);
  int number = 0;
  std::size_t at = 0;
  // A line feed at the very end starts no further line: for "A\n" the position becomes 2, the size
  // of the text, and the loop ends after one line. Blank lines are still counted, which keeps the
  // numbers in the faults right.
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at = end + 1;
    ++number;
    parse.TakeLine(number, line);
  }
  return parse.Finish();
}

Answers ReadAnswerFile(std::string_view fileName) {
  DosFiles& files = *Sys().files;
  const std::string name(fileName);
  std::string text;
  try {
    // Read as DOS text (CR LF, LF or CR, a Ctrl-Z at the end); a line cut short
    // here still comes out too long for the parse to take.
    OpenDosFile file(files, files.Open(name, OpenMode::kInput));
    // Checked before any line is read, which bounds the memory the text can take. A file of
    // exactly 16384 bytes is accepted. This fault is no DosError, so it passes the handler below
    // unchanged.
    if (files.Length(file.get()) > static_cast<std::int64_t>(kMaxAnswerFileSize)) {
      throw AnswerFileFault(name + ": the answer file is larger than " + std::to_string(kMaxAnswerFileSize) +
                            " bytes");
    }
    std::string line;
    bool cut = false;
    while (files.ReadLineUpTo(file.get(), &line, kMaxAnswerLineLength, &cut)) {
      text += line;
      // Makes a line cut at 260 characters 261 long, so that TakeLine refuses it. Without the
      // extra character the shortened line would be parsed as if it were complete.
      if (cut) text += '.';
      text += '\n';
    }
    // Closed inside the try, so that a DOS error on closing is reported as a fault of the answer
    // file too.
    file.Close();
  } catch (const DosError& error) {
    throw AnswerFileFault(name + ": the answer file cannot be read (" + error.reason() + ")");
  }
  return ParseAnswers(name, text);
}

std::string AnswerFileText(const Answers& answers) {
  std::string text;
  // The names come from the same table the parse matches against, so written and accepted
  // spellings cannot drift apart.
  const auto line = [&](Key key, std::string_view value) {
    text += std::string(NameOf(key)) + "=" + std::string(value) + "\r\n";
  };
  const auto yesNo = [&](Key key, bool value) { line(key, value ? "Yes" : "No"); };
  text += "; Korvane setup answers: KV299.EXE /ANSWERS:FILE repeats this installation\r\n";
  // Optional answers that are empty get no line, and so come back empty when the text is parsed.
  if (answers.directory) line(Key::kDirectory, answers.directory->WithoutBackslash());
  if (answers.createDirectory) yesNo(Key::kCreateDirectory, *answers.createDirectory);
  yesNo(Key::kUpgrade, answers.upgrade);
  if (answers.type) {
    const bool custom = *answers.type == Answers::SetupType::kCustom;
    line(Key::kType, custom ? "Custom" : "Typical");
    // The component keys go out only under Custom, and the environment keys only with the Internet
    // utilities chosen, since Finish refuses them anywhere else, even with the value No.
    if (custom) {
      yesNo(Key::kMainProgram, answers.mainProgram);
      yesNo(Key::kInternetUtilities, answers.internetUtilities);
      yesNo(Key::kHtmlSamples, answers.htmlSamples);
      if (answers.internetUtilities) {
        yesNo(Key::kWindows, answers.windows);
        yesNo(Key::kOs2, answers.os2);
      }
    }
  }
  if (answers.showIssues) yesNo(Key::kShowIssues, *answers.showIssues);
  if (answers.findings) {
    switch (*answers.findings) {
      case Answers::Findings::kContinue: line(Key::kFindings, "Continue"); break;
      case Answers::Findings::kCancel: line(Key::kFindings, "Cancel"); break;
      case Answers::Findings::kExport: line(Key::kFindings, "Export " + answers.exportPath); break;
    }
  }
  yesNo(Key::kStartMailer, answers.startMailer);
  return text;
}

}  // namespace kv
