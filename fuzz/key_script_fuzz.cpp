// The key-script parser on any text, with @FILE includes read from a real folder: it
// either names a bad token or gives steps that the formatter writes back as a script
// parsing to the same steps. The folder it runs in holds the input's files a, b, c
// and d, a link to a, a link out of the folder, a link to itself, a named pipe, a
// folder and a file past the size limit: no include may block or read past the limit.
//
// The input: the script, then the files, split at "\0\0".
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "fuzz_host.h"
#include "platform/console/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  kv::fuzz::FuzzHost& host = kv::fuzz::FuzzHost::Fresh();
  const fs::path dir = host.DriveDir('C');
  static const bool entered = ::chdir(dir.c_str()) == 0;
  if (!entered) std::abort();
  const std::vector<std::string_view> parts =
      kv::fuzz::SplitInput(std::string_view(reinterpret_cast<const char*>(data), size), 5);
  for (std::size_t i = 1; i < parts.size(); ++i) host.WriteHostFile('C', std::string(1, static_cast<char>('a' + i - 1)), parts[i]);
  fs::create_symlink("a", dir / "l");
  fs::create_symlink(host.outside() / "secret.txt", dir / "out");
  fs::create_symlink("loop", dir / "loop");
  ::mkfifo((dir / "p").c_str(), 0600);
  fs::create_directory(dir / "dir");
  host.WriteHostFile('C', "big", "Enter ");
  fs::resize_file(dir / "big", kv::kMaxScriptFileBytes + 1);

  std::vector<kv::ScriptStep> steps;
  try {
    steps = kv::ParseKeyScript(parts[0]);
  } catch (const std::invalid_argument&) {
    host.RequireOutsideUntouched();
    return 0;
  }
  host.RequireOutsideUntouched();
  for (const kv::ScriptStep& step : steps) {
    if (step.kind == kv::ScriptStep::Kind::kWait && !(step.seconds >= 0 && step.seconds <= kv::kMaxWaitSeconds))
      std::abort();
  }
  const std::string written = kv::FormatKeyScript(steps);
  std::vector<kv::ScriptStep> again;
  try {
    again = kv::ParseKeyScript(written);
  } catch (const std::invalid_argument&) {
    std::abort();  // the formatter wrote what the parser refuses
  }
  if (kv::FormatKeyScript(again) != written || again.size() != steps.size()) std::abort();
  return 0;
}
