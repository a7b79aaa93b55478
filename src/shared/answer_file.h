#pragma once
// The answer file of an unattended run (/ANSWERS:FILE) and of /SAVE:FILE: DOS text,
// one KEY=VALUE a line, keys and values in any letter case, ";" starting a comment
// to the end of its line, blank lines passed over. The whole file is checked before
// the run writes anything, so that a refused file changes nothing.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "shared/target_dir.h"

namespace kv {

// Longer than any line this program writes or a DOS path needs.
inline constexpr std::size_t kMaxAnswerLineLength = 260;
// An answer file is a few hundred bytes; anything much larger is not one.
inline constexpr std::size_t kMaxAnswerFileSize = 16 * 1024;

// What the answers say; a key not given is empty where the wizard's own default
// cannot stand for it (the run then ends, naming the key, when it needs it).
struct Answers {
  enum class SetupType { kTypical, kCustom };
  enum class Findings { kContinue, kCancel, kExport };

  // Directory=: resolved as the directory page resolves it; empty for the directory
  // the wizard proposes.
  std::optional<TargetDir> directory;
  std::optional<bool> createDirectory;  // CreateDirectory=: the answer to "Create it?"
  bool upgrade = false;                 // Upgrade=: upgrade an installation found there
  std::optional<SetupType> type;        // Type=, for a new installation
  // MainProgram=, InternetUtilities=, HtmlSamples=, for Type=Custom alone; Windows=
  // and OS2= with InternetUtilities=Yes alone. Not given is No.
  bool mainProgram = false;
  bool internetUtilities = false;
  bool htmlSamples = false;
  bool windows = false;
  bool os2 = false;
  std::optional<bool> showIssues;     // ShowIssues=: the upgrade page's check box
  std::optional<Findings> findings;   // Findings=: what the warnings page does
  std::string exportPath;             // the PATH of Findings=Export PATH
  bool startMailer = false;           // StartMailer=: the finish starts the mailer

  friend bool operator==(const Answers&, const Answers&) = default;
};

// What is wrong with an answer file, in words that name the file and, for a line,
// its number: "NODE.INI, line 4: CreateDirectory= takes Yes or No, not Maybe".
struct AnswerFileFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Checks the text of the answer file `fileName` whole and gives its answers. Throws
// AnswerFileFault for a line without "=", a key it does not know or given twice, a
// value the key does not take (a Directory= the directory page would refuse, an
// export to one of the setup's own files), a line longer than kMaxAnswerLineLength,
// and a combination the wizard would question or refuse: Custom with no component,
// the Internet utilities with neither environment, a component or an environment
// without the Type= or the InternetUtilities= it belongs to. A Ctrl-Z ends the text,
// as DOS text ends there. Reads no file: only the current directory, for a relative
// Directory= or export path.
Answers ParseAnswers(std::string_view fileName, std::string_view text);

// Reads the answer file at the DOS path `fileName` and parses it. A file that is
// missing, cannot be read or is larger than kMaxAnswerFileSize is an AnswerFileFault.
// Writes nothing.
Answers ReadAnswerFile(std::string_view fileName);

// The answers as the text of an answer file (CR LF lines), every key the run used
// given, so that ParseAnswers of it gives the same answers.
std::string AnswerFileText(const Answers& answers);

}  // namespace kv
