#pragma once
// The setup program's exit statuses, so that a script that runs it unattended can
// tell one end from another. 0, 1, 2 and 3 are those of every program of the
// project (README); the others belong to the switches and the answer file.
namespace kv::exit_status {

// The installation asked for was finished, or the user's own Cancel or usage.
inline constexpr int kDone = 0;
// A failure the program reports in its own words; under answers also a box that
// would have asked or told the user something.
inline constexpr int kFailure = 1;
// /ANSWERS:, /SAVE: or /LOG: given twice or without a file, a save file that is a
// work file or a link, a log that cannot be opened.
inline constexpr int kSwitchFault = 4;
// The answer file is missing, unreadable, or a line of it is refused.
inline constexpr int kAnswerFileRefused = 5;
// An installation is in the answers' Directory and the answers do not say Upgrade=Yes.
inline constexpr int kInstallationThere = 6;
// A pending installation of another directory waits on the work drive.
inline constexpr int kOtherPendingInstallation = 7;
// The checks found something and the answers say Findings=Cancel.
inline constexpr int kFindingsCancelled = 8;
// The checks found something and the answers exported the list (Findings=Export).
// 9 is the test layer's simulated power cut.
inline constexpr int kFindingsExported = 10;

}  // namespace kv::exit_status
