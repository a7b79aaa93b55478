// The resume file reader on any bytes as C:\kvsetup.ins: it either says what is wrong
// with the file or gives eight values that, written back as the program writes them,
// read the same again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_drive.h"
#include "shared/run_state.h"
#include "shared/state_file.h"

namespace {

bool Read(kv::SetupState* state) {
  try {
    *state = kv::ReadStateFile();
    return true;
  } catch (const kv::StateFileFault&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kv::fuzz::FuzzDrive& drive = kv::fuzz::FuzzDrive::Fresh();
  kv::PackagePath = "C:\\tobrek.pak";
  drive.WriteHostFile("kvsetup.ins", std::string_view(reinterpret_cast<const char*>(data), size));
  kv::SetupState state;
  if (!Read(&state)) return 0;
  if (state.targetDir.size() > kv::kMaxStateLineLength || state.currentDrive.size() > kv::kMaxStateLineLength)
    std::abort();

  std::string written = state.targetDir + "\r\n" + state.currentDrive + "\r\n";
  for (const std::int16_t value : state.checks) written += kv::StateNumberLine(value) + "\r\n";
  drive.WriteHostFile("kvsetup.ins", written);
  kv::SetupState again;
  if (!Read(&again)) std::abort();
  if (again.targetDir != state.targetDir || again.currentDrive != state.currentDrive || again.checks != state.checks)
    std::abort();
  return 0;
}
