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

// DOS file services over `drives`, the DOS current drive and directory taken from
// `hostCwd` (the deepest drive that holds it). Throws std::invalid_argument when
// `hostCwd` lies outside every drive.
std::unique_ptr<DosFiles> MakeHostDosFiles(std::vector<DriveMapping> drives, const std::string& hostCwd);

// What a start in our place needs from the console, handed in so that the DOS layer
// knows no console: the screen handed back with its last contents readable (before
// any message and before the exec), and the settings the started program inherits
// (headless: the rest of the key script, the virtual time of day).
struct StartHooks {
  std::function<void()> handBackScreen;
  std::function<std::vector<std::pair<std::string, std::string>>()> inheritedSettings;
};

// The command tail from argv, and starting programs in place with exec over `files`
// (KV_EXEC_LOG).
std::unique_ptr<ProgramHost> MakeHostProgramHost(int argc, char** argv, DosFiles& files, StartHooks hooks);

}  // namespace kv
