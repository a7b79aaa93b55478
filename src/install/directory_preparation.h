#pragma once
// The two steps of the installation run that change the target directory before the
// copy: the subdirectory tree of a new installation, and the removal of the files an
// existing installation holds that the new release replaces or makes obsolete.
#include <array>
#include <string_view>

#include "install/installation_pages.h"
#include "shared/run_context.h"
#include "shared/setup_answers.h"
#include "shared/target_dir.h"

namespace kv {

// Removed from the target directory in this order: the obsolete files the checks warn of, the
// overlays by number and extension digit (for the .1 extensions only KV01 to KV04,
// so that a KV05.199 stays), the mailer itself and its data of the old releases.
inline constexpr std::array<std::string_view, 37> StaleFileList = {
    "WSLOADER.EXE", "NTWSOCK.DLL",  "WSOCKSQB.VXD", "KV01*.1*",    "KV02*.1*",    "KV03*.1*",    "KV04*.1*",
    "KV01*.2*",     "KV02*.2*",     "KV03*.2*",     "KV04*.2*",    "KV05*.2*",    "KV06*.2*",    "KV07*.2*",
    "KV08*.2*",     "KV09*.2*",     "KV01*.3*",     "KV02*.3*",    "KV03*.3*",    "KV04*.3*",    "KV05*.3*",
    "KV06*.3*",     "KV07*.3*",     "KV08*.3*",     "KV09*.3*",    "KV.EXE",      "KORVANE.MSG", "COMM.CFG",
    "KORVANE.NRN",  "KORVANE.NMW",  "KORVANE.EMW",  "KORVANE.BXS", "KORVANE.RSN", "KORVANE.RSE", "KORVANE.MSR",
    "RURIDE.DAT",   "RURIDE.NRN"};

// "Preparing the directory..." in the status line, then every missing level of
// `target` itself (a DosError naming the level when one cannot be made), then each
// subdirectory; one that exists already, or cannot be made, is passed over.
void PrepareDirectory(RunContext& run, const TargetDir& target, InstallationPages& pages);

// Deletes every file in `target` that matches a pattern of StaleFileList, except the
// files the copy is about to replace (a chosen entry's name, KV.EXE and the overlays
// of this release): those stay until their new copy takes their place, so that a run
// that fails or is cut off half-way never leaves the directory without them. Files
// that cannot be deleted (read-only ones, say) are named to the user in one "Error"
// box (through `boxes`) after the last pattern, and the run goes on.
void RemoveStaleFiles(RunContext& run, const TargetDir& target, const SetupAnswers& answers, UserBoxes& boxes);

}  // namespace kv
