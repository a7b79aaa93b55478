#pragma once
// What the wizard asked, as one value: the wizard makes it from its pages when the
// run is committed, and the installation run, the checks, the component copy and the
// StateFile take it from there. Nothing below the wizard reads a page for it.
namespace kv {

struct SetupAnswers {
  bool mainProgram = false;        // component 1: the mailer and its tools
  bool internetUtilities = false;  // component 2
  bool htmlSamples = false;        // component 3
  bool showIssues = false;         // stop at the warnings page when the checks find something
  bool windows = false;            // the environments the Internet utilities are for
  bool os2 = false;

  // True for the digits 1 to 3 of a chosen component; the setup's own files (0) and
  // any other digit are never installed.
  bool Installs(char componentDigit) const {
    switch (componentDigit) {
      case '1': return mainProgram;
      case '2': return internetUtilities;
      case '3': return htmlSamples;
      default: return false;
    }
  }
  bool AnyComponent() const { return mainProgram || internetUtilities || htmlSamples; }

  friend bool operator==(const SetupAnswers&, const SetupAnswers&) = default;
};

}  // namespace kv
