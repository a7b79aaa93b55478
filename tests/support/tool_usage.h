#pragma once
// The usage rule every tool keeps, checked the same way for each of them.
#include <gtest/gtest.h>

#include <string>

#include "support/host_process.h"

namespace kv::test {

// Asked for (status 0), the usage goes to standard output; after a mistake, to
// standard error with `mistake` first. Either way it starts with `firstLine` and the
// other stream stays empty. Returns the usage for the caller's own checks.
inline std::string ExpectUsage(const ProcessResult& run, int status, const std::string& mistake,
                               const std::string& firstLine) {
  EXPECT_EQ(run.status, status);
  const std::string& usage = status == 0 ? run.out : run.err;
  const std::string& other = status == 0 ? run.err : run.out;
  EXPECT_EQ(usage.rfind(mistake + firstLine, 0), 0u) << usage;
  EXPECT_EQ(other, "");
  return usage;
}

}  // namespace kv::test
