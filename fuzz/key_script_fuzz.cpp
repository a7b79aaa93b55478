// The key-script parser on any text: it either names a bad token or gives steps that
// the formatter writes back as a script parsing to the same steps.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/console/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  std::vector<kv::ScriptStep> steps;
  try {
    steps = kv::ParseKeyScript(script);
  } catch (const std::invalid_argument&) {
    return 0;
  }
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
