// The StateFile and its decision record on any bytes as C:\kvsetup.ins and
// C:\kvsetup.dec (the input's two parts, split at the first "\0\0"): the StateFile
// either says what is wrong with it or gives values that, written back as the program
// writes them, read the same again; the record gives values that do so, or none.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_drive.h"
#include "shared/run_context.h"
#include "shared/state_file.h"

namespace {

std::optional<kv::SetupState> Read(const kv::RunContext& run) {
  try {
    return kv::ReadStateFile(run);
  } catch (const kv::StateFileFault&) {
    return std::nullopt;
  }
}

bool Same(const kv::SetupState& a, const kv::SetupState& b) {
  return a.targetDir == b.targetDir && a.currentDrive == b.currentDrive && a.answers == b.answers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kv::fuzz::FuzzDrive& drive = kv::fuzz::FuzzDrive::Fresh();
  kv::RunContext run = kv::RunContextOn('C');
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find(std::string_view("\0\0", 2));
  drive.WriteHostFile("kvsetup.ins", input.substr(0, cut));
  const bool withRecord = cut != std::string_view::npos;
  if (withRecord) drive.WriteHostFile("kvsetup.dec", input.substr(cut + 2));

  const std::optional<kv::RunDecisions> decisions = kv::ReadRunDecisions(run);
  if (!withRecord && decisions) std::abort();  // no record read as one

  const std::optional<kv::SetupState> state = Read(run);
  if (!state) return 0;
  if (state->targetDir.WithBackslash().size() > kv::kMaxStateLineLength ||
      state->currentDrive.size() > kv::kMaxStateLineLength)
    std::abort();

  if (decisions) {
    kv::CommitInstallation(run, *state, *decisions);
    if (kv::ReadRunDecisions(run) != decisions) std::abort();  // the record it wrote reads otherwise
  } else {
    kv::SaveSetupState(run, *state);
  }
  const std::optional<kv::SetupState> again = Read(run);
  if (!again || !Same(*again, *state)) std::abort();
  return 0;
}
