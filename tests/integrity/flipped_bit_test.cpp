// No single flipped bit in the sample release's header, its checksum list or the
// setup program's stamp passes: the setup's check at start (a fresh start's and a
// resumed run's) refuses the package, and kvpack verify's stamp check names the fault.
// The checks meet the damage before they read any stored file, so each flip costs a
// few reads; the bits are split into shards that run side by side.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "kvpack/packer.h"
#include "kvpack/setup_program_check.h"
#include "package/checksum_list.h"
#include "package/package_integrity.h"
#include "package/package_reader.h"
#include "shared/run_context.h"
#include "startup/setup_main.h"
#include "startup/setup_program_mark.h"
#include "support/host_files.h"
#include "support/program_stamp.h"
#include "support/services/test_services.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

const fs::path kSetupExe = fs::path(KV_BINARY_DIR) / "release" / "KV299.EXE";
constexpr std::size_t kPackageStart = kPackageStartInExe - 1;
constexpr int kShards = 8;

// The sample's program part and the places of its header and list in the package.
struct Sample {
  std::string exe;
  std::size_t listOffset = 0;  // 0-based in the package
  std::size_t listSize = 0;
  PackageStamp stamp;

  static const Sample& Get() {
    static const Sample sample = [] {
      Sample s;
      s.exe = test::ReadFile(kSetupExe);
      std::array<std::uint8_t, kPackageHeaderSize> header{};
      std::memcpy(header.data(), s.exe.data() + kPackageStart, header.size());
      const PackageCheck check =
          CheckPackage(DecodePackageHeader(header), static_cast<std::int64_t>(s.exe.size() - kPackageStart));
      const std::optional<std::size_t> list = FindChecksumList(check.entries);
      if (check.fault || !list) throw std::runtime_error("the sample release has no sound header with a list");
      s.listOffset = static_cast<std::size_t>(check.entries[*list].offset - 1);
      s.listSize = static_cast<std::size_t>(check.entries[*list].size);
      s.stamp = {test::StampedDigest(s.exe), test::StampedComplement(s.exe)};
      return s;
    }();
    return sample;
  }

  // Every byte of the header and the list, 0-based in the package.
  std::vector<std::size_t> GuardedBytes() const {
    std::vector<std::size_t> bytes;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kPackageHeaderSize); ++i) bytes.push_back(i);
    for (std::size_t i = 0; i < listSize; ++i) bytes.push_back(listOffset + i);
    return bytes;
  }
};

// A byte of a host file changed in place and back, so that a flip costs no copy.
class FlippedByte {
 public:
  FlippedByte(const fs::path& file, std::size_t at, std::uint8_t mask) : file_(file), at_(at), mask_(mask) { Flip(); }
  ~FlippedByte() { Flip(); }
  FlippedByte(const FlippedByte&) = delete;
  FlippedByte& operator=(const FlippedByte&) = delete;

 private:
  void Flip() {
    std::fstream io(file_, std::ios::in | std::ios::out | std::ios::binary);
    io.seekg(static_cast<std::streamoff>(at_));
    const int byte = io.get();
    io.seekp(static_cast<std::streamoff>(at_));
    io.put(static_cast<char>(byte ^ mask_));
    if (!io) throw std::runtime_error("cannot flip a byte of " + file_.string());
  }

  fs::path file_;
  std::size_t at_;
  std::uint8_t mask_;
};

// The program's stamp for the time of a test, as the program's entry sets it.
class StampedProgram {
 public:
  explicit StampedProgram(const PackageStamp& stamp) { ProgramStamp = stamp; }
  ~StampedProgram() { ProgramStamp = {}; }
  StampedProgram(const StampedProgram&) = delete;
  StampedProgram& operator=(const StampedProgram&) = delete;
};

// The check of a fresh start (once the copy is complete) or of a resumed run; both
// read the header and the list the same way, so each flip goes to one of them.
bool RefusedAtStart(const PackageFile& package, bool resumed) {
  try {
    if (resumed) {
      VerifyPackageFile(package);
    } else {
      PackageStreamCheck check(static_cast<std::int64_t>(Sample::Get().exe.size() - kPackageStart));
      check.Finish(package);
    }
    return false;
  } catch (const PackageFault&) {
    return true;
  }
}

class FlippedBit : public ::testing::TestWithParam<int> {
 protected:
  // This shard's share of the bytes.
  std::vector<std::size_t> ShardBytes() const {
    const std::vector<std::size_t> all = Sample::Get().GuardedBytes();
    std::vector<std::size_t> mine;
    for (std::size_t i = static_cast<std::size_t>(GetParam()); i < all.size(); i += kShards) mine.push_back(all[i]);
    return mine;
  }
};

TEST_P(FlippedBit, InTheHeaderOrTheListIsRefusedAtStart) {
  const Sample& sample = Sample::Get();
  test::TestServices services;
  services.WriteHostFile('C', "tobrek.pak", std::string_view(sample.exe).substr(kPackageStart));
  const fs::path package = services.DriveDir('C') / "tobrek.pak";
  RunContext run = RunContextOn('C');
  const StampedProgram stamped(sample.stamp);
  int refused = 0;
  for (const std::size_t at : ShardBytes()) {
    for (int bit = 0; bit < 8; ++bit) {
      // Each run of the program starts from its stamp.
      run.package.digest.reset();
      AdoptProgramStamp(run);
      const FlippedByte flipped(package, at, static_cast<std::uint8_t>(1u << bit));
      if (RefusedAtStart(run.package, bit % 2 == 1)) {
        ++refused;
      } else {
        ADD_FAILURE() << "package byte " << at + 1 << ", bit " << bit << " flipped is taken";
      }
    }
  }
  EXPECT_EQ(refused, static_cast<int>(ShardBytes().size() * 8));
}

TEST_P(FlippedBit, InTheHeaderOrTheListIsAFaultOfKvpackVerify) {
  const Sample& sample = Sample::Get();
  test::TempDir dir;
  const fs::path exe = dir.path() / "KV299.EXE";
  test::WriteFile(exe, sample.exe);
  const std::vector<std::uint8_t> program(sample.exe.begin(), sample.exe.begin() + kPackageStart);
  for (const std::size_t at : ShardBytes()) {
    for (int bit = 0; bit < 8; ++bit) {
      const FlippedByte flipped(exe, kPackageStart + at, static_cast<std::uint8_t>(1u << bit));
      const std::optional<pack::ContractFinding> finding = pack::StampFinding(pack::OpenPackage(exe), program);
      EXPECT_TRUE(finding && finding->fault) << "package byte " << at + 1 << ", bit " << bit << " flipped passes";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, FlippedBit, ::testing::Range(0, kShards));

TEST(FlippedBitInTheStamp, IsRefusedAtStartAndIsAFaultOfKvpackVerify) {
  const Sample& sample = Sample::Get();
  test::TempDir dir;
  const fs::path exe = dir.path() / "KV299.EXE";
  test::WriteFile(exe, sample.exe);
  const pack::OpenedPackage package = pack::OpenPackage(exe);
  std::vector<std::uint8_t> program(sample.exe.begin(), sample.exe.begin() + kPackageStart);
  const std::size_t stampAt = test::ProgramStampOffset(sample.exe);
  RunContext run;

  // The sample as built: a sound stamp of its own package, which the setup takes.
  {
    test::TestServices services;
    services.WriteHostFile('C', "tobrek.pak", std::string_view(sample.exe).substr(kPackageStart));
    run = RunContextOn('C');
    const StampedProgram stamped(sample.stamp);
    AdoptProgramStamp(run);
    ASSERT_EQ(run.package.digest, sample.stamp.digest);
    ASSERT_EQ(VerifyPackageFile(run.package), sample.stamp.digest);
    ASSERT_EQ(pack::StampFinding(package, program), std::nullopt);
  }
  for (std::size_t bit = 0; bit < 8 * test::kProgramStampSize; ++bit) {
    SCOPED_TRACE("stamp bit " + std::to_string(bit));
    program[stampAt + bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
    PackageStamp flipped = sample.stamp;
    (bit < 64 ? flipped.digest : flipped.complement) ^= std::uint64_t{1} << (bit % 64);
    {
      const StampedProgram stamped(flipped);
      run.package.digest.reset();
      EXPECT_THROW(AdoptProgramStamp(run), PackageFault);
      EXPECT_EQ(run.package.digest, std::nullopt);
    }
    const std::optional<pack::ContractFinding> finding = pack::StampFinding(package, program);
    EXPECT_TRUE(finding && finding->fault && finding->text.find("stamp of its package is damaged") != std::string::npos)
        << (finding ? finding->text : "no finding");
    program[stampAt + bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
  }
}

}  // namespace
}  // namespace kv
