#pragma once
// The host implementation of the DOS file services and program start: DOS drives
// mapped onto host directories (KV_DRIVES).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos_files.h"
#include "platform/service_point.h"

namespace kv {

struct DriveMapping {
  char letter = 'C';      // upper case
  std::string hostDir;    // absolute, without a trailing slash
  bool readOnly = false;  // ":ro", a write-protected drive
};

// Parses "C=/srv/dos/c;D=/mnt/stick:ro". Throws std::invalid_argument with a message
// naming the entry for a bad letter, a doubled letter or a directory that does not
// exist. An empty or unset setting means C= `hostCwd`.
std::vector<DriveMapping> ParseDriveMap(std::string_view setting, const std::string& hostCwd);

// Called with the host path of the entry a call is about to open, create, delete or
// rename, after every check of the path and just before the host call: tests put a
// link in its way there, as a race on the host would.
using HostCallHook = std::function<void(const std::string& hostPath)>;

// DOS file services over `drives`, the DOS current drive and directory taken from
// `hostCwd` (the deepest drive that holds it). Throws std::invalid_argument when
// `hostCwd` lies outside every drive.
std::unique_ptr<DosFiles> MakeHostDosFiles(std::vector<DriveMapping> drives, const std::string& hostCwd,
                                           HostCallHook beforeHostCall = {});

// What a start in our place needs from the console, handed in so that the DOS layer
// knows no console: the screen handed back with its last contents readable (before
// any message and before the exec), and the settings the started program inherits
// (headless: the rest of the key script, the virtual time of day).
struct StartHooks {
  std::function<void()> handBackScreen;
  std::function<std::vector<std::pair<std::string, std::string>>()> inheritedSettings;
};

// How a DOS program (an "MZ" .EXE or a .COM) runs: through DOSBox (KV_DOSBOX, else
// `dosbox` on the PATH), with every drive of `drives` mounted at its own letter on the
// same host folder, write-protected ones as CD-ROM drives (DOSBox 0.74 has no other
// read-only mount, and takes CD-ROM drives only with adjacent letters). Besides its
// own Z:, DOSBox then shows the highest free letter, which carries the program's
// exit status out. Headless, DOSBox gets no window and its own output goes to
// `outputLog` (appended; empty: discarded), never to our standard output or the
// snapshot log; otherwise it opens a window where there is a display (DISPLAY or
// WAYLAND_DISPLAY) and runs without one where there is none.
struct DosboxSetup {
  std::vector<DriveMapping> drives;
  bool headless = true;
  std::string outputLog;
};

// The command tail from argv, and starting programs in place over `files`
// (KV_EXEC_LOG): a host program with exec; a DOS program through DOSBox, which runs
// as our child so that its temporary configuration goes and the program's own exit
// status (which DOSBox 0.74 does not pass on) becomes ours. The AfterDosProgram of a
// start is acted on once a DOS program has ended; a host program replaces us and
// starts what it will itself.
std::unique_ptr<ProgramHost> MakeHostProgramHost(int argc, char** argv, DosFiles& files, StartHooks hooks,
                                                 DosboxSetup dosbox = {});

}  // namespace kv
