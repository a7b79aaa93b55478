#pragma once
// Running program code that may end the program, as EndProgram does by throwing.
#include <optional>

#include "platform/service_point.h"

namespace kv::test {

// The exit status `run` ends the program with; nullopt when it returns.
template <typename F>
std::optional<int> ExitStatusOf(F run) {
  try {
    run();
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return std::nullopt;
}

}  // namespace kv::test
