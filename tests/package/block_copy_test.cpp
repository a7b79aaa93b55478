// The one block copy: its read sizes, and a source shorter than the length to copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/block_copy.h"
#include "support/packages/package_builder.h"
#include "platform/dos_file_guards.h"
#include "platform/service_point.h"
#include "support/services/test_services.h"

namespace kv {
namespace {

class BlockCopyTest : public ::testing::Test {
 protected:
  DosFiles& files() { return services_.files(); }
  test::TestServices services_{};
};

TEST_F(BlockCopyTest, SourceShorterThanTheLengthIsAnErrorNamingIt) {
  // 20,000 bytes where 30,000 were promised: one whole block would be 8192 short at
  // its end, so the copy must stop at the first short read, not write zeros.
  services_.WriteHostFile('C', "SRC.BIN", test::PatternBytes(20000));
  std::vector<std::int64_t> progress;
  try {
    OpenDosFile source(files(), "SRC.BIN", OpenMode::kInput);
    OpenDosFile destination(files(), "DST.BIN", OpenMode::kBinary);
    BlockCopy(files(), {source.get(), "SRC.BIN", 1}, destination.get(), 30000,
              [&](std::int64_t bytes) { progress.push_back(bytes); });
    ADD_FAILURE() << "a short source was copied as if complete";
  } catch (const DosError& error) {
    EXPECT_EQ(error.path(), "SRC.BIN");
    EXPECT_NE(std::string(error.what()).find("ends at byte 20000"), std::string::npos) << error.what();
  }
  const std::string copied = services_.ReadHostFile('C', "DST.BIN");
  EXPECT_EQ(copied, test::PatternBytes(20000)) << "nothing past the source's end may be written";
}

TEST_F(BlockCopyTest, ProgressAfterEveryBlockAndByteButTheLast) {
  services_.WriteHostFile('C', "SRC.BIN", "xx" + test::PatternBytes(16385));
  std::vector<std::int64_t> progress;
  {
    OpenDosFile source(files(), "SRC.BIN", OpenMode::kInput);
    OpenDosFile destination(files(), "DST.BIN", OpenMode::kBinary);
    BlockCopy(files(), {source.get(), "SRC.BIN", 3}, destination.get(), 16385,
              [&](std::int64_t bytes) { progress.push_back(bytes); });
  }
  EXPECT_EQ(services_.ReadHostFile('C', "DST.BIN"), test::PatternBytes(16385));
  // One block of 8192, then 8193 single bytes, the last without a progress step.
  ASSERT_EQ(progress.size(), 1u + 8192u);
  EXPECT_EQ(progress.front(), 8192);
  for (std::size_t i = 1; i < progress.size(); ++i) ASSERT_EQ(progress[i], 1) << i;
}

}  // namespace
}  // namespace kv
