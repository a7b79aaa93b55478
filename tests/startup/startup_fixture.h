#pragma once
// What the start-up tests share: a clean program state on fresh test services, a
// setup executable around a package, a run of program code to its end, and the
// DOS files swapped for a wrapper.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/packages/package_builder.h"
#include "platform/console/screen_calls.h"
#include "platform/forms/forms.h"
#include "shared/run_context.h"
#include "startup/self_extract.h"
#include "support/host_files.h"
#include "support/screen_words.h"
#include "support/services/files_in_place.h"
#include "support/services/program_exit.h"
#include "support/services/test_services.h"

namespace kv::test {

// Bytes that differ from position to position, so that a misplaced block shows.
inline std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 16);
  }
  return bytes;
}

// A package the start-up accepts, of exactly `size` bytes (3142 at least): a header
// without entries, then bytes that differ from position to position.
inline std::string PatternPackage(std::size_t size) {
  return WithHeader(Pattern(size), HeaderFromLists("", "", ""));
}

inline bool AnySnapshotShows(const TestServices& services, const std::string& words) {
  return AnySnapshotShows(services.snapshots(), words);
}

// Host files and folders below a drive, by path relative to its folder, sorted.
inline std::vector<std::string> HostFiles(const TestServices& services, char letter) {
  return EntriesBelow(services.DriveDir(letter));
}

}  // namespace kv::test
