#pragma once
// A DOS program run through DOSBox on the drives of the drive map: finding DOSBox,
// what it cannot do as asked, and the run itself.
#include <string>

#include "platform/dos/dos_host.h"

namespace kv {

// One start through DOSBox. The DOS paths and the tail are CP437.
struct DosboxStart {
  std::string program;           // "C:\KV\KV.EXE"
  std::string tail;
  std::string currentDirectory;  // "C:\WORK"
};

// The DOSBox program: KV_DOSBOX (a path, or a name looked for on the PATH), else
// `dosbox` on the PATH. Empty when there is none that can run, `why` saying so.
std::string FindDosbox(std::string* why);

// Why DOSBox cannot run `start` on the drives of `setup` as the drive map means them;
// empty when it can.
std::string DosboxRefusal(const DosboxSetup& setup, const DosboxStart& start);

struct DosboxEnd {
  bool programEnded = false;  // the program ran to its end inside DOSBox
  int status = 0;             // then its exit status, else DOSBox's own (128 + signal when killed)
  std::string failure;        // why DOSBox could not be run at all; empty when it ran
};

// Runs `dosbox` as our child on a configuration written for this start and removed
// afterwards, and waits for it. Ctrl-C while it runs is DOSBox's, as for a program
// started by a shell.
DosboxEnd RunDosbox(const std::string& dosbox, const DosboxSetup& setup, const DosboxStart& start);

}  // namespace kv
