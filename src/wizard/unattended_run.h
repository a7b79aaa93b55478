#pragma once
// The wizard answered from an answer file: the same pages, handlers, checks and boxes
// as a person's run, each page answered at once from the file. A box the answers do
// not answer (an Error box, the room check, the release-file error) has its text said
// on standard error, and the run ends with a status other than 0.
#include <optional>
#include <string>
#include <string_view>

#include "shared/run_context.h"

#include "shared/answer_file.h"
#include "wizard/wizard_state.h"

namespace kv {

// The answer to a box of `run` under `answers`: "Create it?" from CreateDirectory=,
// the export's name and its "Export completed." from Findings=Export; every other box
// is said on standard error and in the log, counts as unanswered
// (RunContext::boxUnanswered: the run ends once its handler returns), and gets OK or
// No. Nothing for a person's run; the second run of an unattended upgrade (the mode
// from its record, no answers) answers none.
std::optional<int> AnsweredMessage(RunContext& run, const std::optional<Answers>& answers, std::string_view message,
                                   int type, std::string_view title);
std::optional<std::string> AnsweredText(RunContext& run, const std::optional<Answers>& answers,
                                        std::string_view prompt, std::string_view title);

// The answers of the run of `wizard`, written to the DOS path `file` just before the
// run is committed (RunContext::beforeCommit), in the answer file's form (AnswerFileText): with answers in force, those
// used; else what the user chose, so that /ANSWERS: of the file repeats the run. The
// file is made anew and committed whole; StartMailer= says No, since the run that
// repeats it has nobody at the mailer.
void SaveAnswersAtCommit(const std::string& file, WizardContext& wizard);
// The answers the run of `wizard` has taken so far, as SaveAnswersAtCommit writes them.
Answers AnswersOfThisRun(const WizardContext& wizard);

// From the welcome page on, each page `wizard` shows answered from its answers
// through its buttons' handlers, until the run ends the program.
[[noreturn]] void AnswerWizardPages(WizardContext& wizard);

}  // namespace kv
