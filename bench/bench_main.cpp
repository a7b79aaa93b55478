// The setup program measured against references on this machine, side by side in
// every run: the copy out of the setup executable and the extraction of every entry
// against cat, the GIF decoder against giflib, the program's size, and the peak
// memory of a whole install of a small and of a 256 MiB release, what the drive
// lock and the made-anew creates add to such an install, and such installs on the
// disk, with their flushes, against a bare install that makes the same ones.
//
//   kv_bench [--work DIR] [--runs N] [--rows selfx,extract,gif,size,memory,locks,entries,flush] [--keep]
//
// The inputs (some 2 GB) are made in the work folder, on the drive whose speed is
// measured, and removed at the end unless --keep is given.
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_process.h"
#include "bench_table.h"
#include "gif_rows.h"
#include "package/checksum_list.h"
#include "package/package_format.h"

namespace fs = std::filesystem;

namespace kv::bench {

namespace {

constexpr std::int64_t kBigPackageBytes = 256LL << 20;  // 268,435,456
// The small entries of the crowded package: as large as they may be while every
// offset keeps four digits, the fewest an offset can have (the first is 4000).
constexpr std::int64_t kSmallEntryBytes = 28;
constexpr long kSizeGoalBytes = 400000;
constexpr long kMemoryGoalKb = 6 * 1024;
constexpr double kSameMemory = 1.02;  // "the same": within 2 per cent
// Past the F4 countdown, a key for the logo, then welcome Next, directory Next,
// "Create it?" Yes, Typical, ready-to-copy Next.
constexpr const char* kInstallKeys = "wait:12 Space Enter Enter Enter Enter Enter";

struct Options {
  fs::path work = KV_BENCH_BINARY_DIR "/work";
  int runs = 5;
  std::set<std::string> rows = {"selfx", "extract", "gif", "size", "memory", "locks", "entries", "flush"};
  bool keep = false;
};

struct Programs {
  fs::path setup = KV_BENCH_SETUP;
  fs::path kvpack = KV_BENCH_KVPACK;
  fs::path selfExtract = KV_BENCH_SELF_EXTRACT;
  fs::path extractAll = KV_BENCH_EXTRACT_ALL;
  fs::path bareCopy = KV_BENCH_BARE_COPY;
  fs::path createCost = KV_BENCH_CREATE_COST;
  fs::path bareInstall = KV_BENCH_BARE_INSTALL;
  fs::path noFlush = KV_BENCH_NO_FLUSH;
  fs::path sampleExe = KV_BENCH_BINARY_DIR "/release/KV299.EXE";
  fs::path sampleManifest = KV_BENCH_BINARY_DIR "/release/manifest.txt";
  fs::path samplePackage = KV_BENCH_BINARY_DIR "/release/tobrek.pak";
  fs::path logo = KV_BENCH_SOURCE_DIR "/release/files/TOBREK.GIF";
  fs::path cat = "/bin/cat";
  fs::path dd = "/bin/dd";
};

void Say(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

// Bytes that differ from place to place, so that no layer can pass zeros off as a copy.
void WritePatternFile(const fs::path& path, std::int64_t size, std::uint64_t seed) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<std::uint64_t> chunk(1 << 16);
  std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  for (std::int64_t left = size; left > 0;) {
    for (std::uint64_t& word : chunk) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      word = state;
    }
    const std::int64_t bytes = std::min<std::int64_t>(left, static_cast<std::int64_t>(chunk.size() * 8));
    out.write(reinterpret_cast<const char*>(chunk.data()), bytes);
    left -= bytes;
  }
  if (!out.flush()) throw std::runtime_error(path.string() + ": cannot write it");
}

bool SameBytes(const fs::path& a, const fs::path& b) {
  std::error_code error;
  if (fs::file_size(a, error) != fs::file_size(b, error) || error) return false;
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  std::vector<char> bx(1 << 20), by(1 << 20);
  while (x && y) {
    x.read(bx.data(), static_cast<std::streamsize>(bx.size()));
    y.read(by.data(), static_cast<std::streamsize>(by.size()));
    if (x.gcount() != y.gcount() || std::memcmp(bx.data(), by.data(), static_cast<std::size_t>(x.gcount())) != 0)
      return false;
  }
  return true;
}

// Reads a file once, so that every timed run finds it in the page cache.
void Warm(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> buffer(1 << 20);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
  }
}

void RemoveFile(const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
}

void FreshFolder(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
}

std::string Text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The DOS settings of a headless run with drive C: on `drive`.
std::vector<std::pair<std::string, std::string>> HeadlessOn(const fs::path& drive) {
  return {{"KV_DRIVES", "C=" + drive.string()}, {"KV_CONSOLE", "headless"}, {"KV_CLOCK", "virtual"}};
}

// ---- The crowded 256 MiB package -----------------------------------------------

// Two characters of 0..9 and A..Z for entry `index`.
std::string ShortName(int index) {
  static const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return std::string{digits[index / 36], digits[index % 36]};
}

struct CrowdedPackage {
  fs::path package;
  fs::path oldPackage;  // the same without its checksum list, as releases made before it
  std::vector<fs::path> files;  // in package order
  int entries = 0;  // the checksum list included
  std::string refusal;  // what kvpack says of one entry more
};

// The entries kvpack requires of a release, each of kSmallEntryBytes: the logo as
// the smallest picture the setup program takes (a 1 x 1 image, its data without the
// trailer), the other files pattern bytes.
std::vector<std::pair<char, std::string>> ContractEntries() {
  std::vector<std::pair<char, std::string>> entries = {{'0', "TOBREK.GIF"}, {'0', "KVUPD.EXE"}, {'1', "KV.EXE"}};
  for (const int n : {1, 2, 3, 4, 7, 9, 11, 12, 13, 18, 19, 20, 21, 22})
    entries.emplace_back('0', "KVSWERRS." + std::to_string(n));
  return entries;
}

void WriteTinyLogo(const fs::path& path) {
  const unsigned char bytes[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0,  // screen, no palette
                                 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,                    // the image, 1 x 1
                                 2, 2, 0x44, 0x01, 0};  // clear, pixel 0, end
  static_assert(sizeof bytes == kSmallEntryBytes);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// `from` without its checksum list (the last entry, as kvpack lays it out): the same
// stored files, as a release made before the list would hold them.
void WriteWithoutChecksumList(const fs::path& from, const fs::path& to) {
  std::ifstream in(from, std::ios::binary);
  std::array<std::uint8_t, kPackageHeaderSize> bytes{};
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  PackageHeader header = DecodePackageHeader(bytes);
  const PackageCheck check = CheckPackage(header, static_cast<std::int64_t>(fs::file_size(from)));
  if (check.fault || check.entries.empty() || check.entries.back().name != kChecksumListName)
    throw std::runtime_error(from.string() + ": no checksum list at its end");
  const auto dropLast = [](std::array<char, kHeaderListSize>& list, std::int16_t& length) {
    const std::string_view used(list.data(), static_cast<std::size_t>(length));
    const std::size_t blank = used.rfind(' ');
    std::fill(list.begin() + static_cast<std::ptrdiff_t>(blank), list.end(), ' ');
    length = static_cast<std::int16_t>(blank);
  };
  dropLast(header.nameList, header.nameListLength);
  dropLast(header.offsetList, header.offsetListLength);
  dropLast(header.sizeList, header.sizeListLength);
  header.nextFreePosition = static_cast<std::int32_t>(check.entries.back().offset);
  const auto encoded = EncodePackageHeader(header);
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  fs::resize_file(to, static_cast<std::uintmax_t>(check.entries.back().offset - 2));
  std::fstream out(to, std::ios::binary | std::ios::in | std::ios::out);
  out.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
  if (!out.flush()) throw std::runtime_error(to.string() + ": cannot write it");
}

// As many entries as the header's lists can hold: small ones while the offsets keep
// four digits (the entries of a release first, so that kvpack takes it as one), then
// one that fills the package to 256 MiB. kvpack decides how many fit; each count from
// 255 down is tried until it builds the package.
CrowdedPackage BuildCrowdedPackage(const Programs& programs, const fs::path& folder) {
  const fs::path files = folder / "files";
  fs::create_directories(files);
  std::vector<std::pair<char, fs::path>> small;
  for (const auto& [digit, name] : ContractEntries()) {
    small.emplace_back(digit, files / name);
    if (name == "TOBREK.GIF")
      WriteTinyLogo(small.back().second);
    else if (!fs::exists(small.back().second))
      WritePatternFile(small.back().second, kSmallEntryBytes, small.size());
  }
  for (int i = 0; small.size() < 254; ++i) {
    small.emplace_back('1', files / ShortName(i));
    if (!fs::exists(small.back().second))
      WritePatternFile(small.back().second, kSmallEntryBytes, static_cast<std::uint64_t>(i) + 1);
  }
  const fs::path big = files / "ZZ";
  CrowdedPackage result;
  result.package = folder / "drive" / "tobrek.pak";
  fs::create_directories(result.package.parent_path());
  // The entries of the manifest; kvpack adds its checksum list after them, which is
  // what fills the package to 256 MiB.
  for (int count = 254; count >= 1; --count) {
    const std::int64_t lastOffset = 4000 + (count - 1) * (kSmallEntryBytes + 1);
    // "NAME CHECKSUM" CR LF an entry: the digit and the file name, a blank, 16 digits.
    std::int64_t listBytes = 0;
    for (int i = 0; i + 1 < count; ++i) {
      const auto& [digit, path] = small[static_cast<std::size_t>(i)];
      listBytes += 1 + static_cast<std::int64_t>(path.filename().string().size()) + 1 + 16 + 2;
    }
    listBytes += 1 + static_cast<std::int64_t>(big.filename().string().size()) + 1 + 16 + 2;
    const std::int64_t bigSize = kBigPackageBytes - lastOffset + 1 - (listBytes + 1);
    if (!fs::exists(big)) WritePatternFile(big, bigSize, 999);
    fs::resize_file(big, static_cast<std::uintmax_t>(bigSize));
    std::ofstream manifest(folder / "manifest.txt", std::ios::trunc);
    result.files.clear();
    for (int i = 0; i + 1 < count; ++i) {
      manifest << small[static_cast<std::size_t>(i)].first << ' ' << small[static_cast<std::size_t>(i)].second.string()
               << "\n";
      result.files.push_back(small[static_cast<std::size_t>(i)].second);
    }
    result.files.push_back(big);
    manifest << "1 " << big.string() << "\n";
    manifest.close();
    const ChildResult built = RunChild({{programs.kvpack.string(), "build", (folder / "manifest.txt").string(),
                                         result.package.string()},
                                        folder, {}, "", folder / "kvpack.err"});
    if (built.status == 0) {
      result.entries = count + 1;
      break;
    }
    result.refusal = Text(folder / "kvpack.err");
  }
  if (result.entries == 0) throw std::runtime_error("kvpack builds no crowded package: " + result.refusal);
  if (static_cast<std::int64_t>(fs::file_size(result.package)) != kBigPackageBytes)
    throw std::runtime_error(result.package.string() + ": not 256 MiB long");
  result.oldPackage = folder / "olddrive" / "tobrek.pak";
  fs::create_directories(result.oldPackage.parent_path());
  WriteWithoutChecksumList(result.package, result.oldPackage);
  while (!result.refusal.empty() && std::isspace(static_cast<unsigned char>(result.refusal.back())))
    result.refusal.pop_back();
  return result;
}

// ---- Rows ------------------------------------------------------------------------

// Times of several commands run side by side: every run runs each once, starting
// with another one each time, so that none always finds the caches as the one before
// left them. `tidy` runs after every command, untimed.
struct SideBySide {
  std::vector<std::vector<double>> seconds;     // per command, per run: wall time
  std::vector<std::vector<double>> cpuSeconds;  // the same: processor time

  // The median of the per-run ratios of command `a` to command `b`.
  double Ratio(std::size_t a, std::size_t b) const { return RatioOf(seconds, a, b); }
  double CpuRatio(std::size_t a, std::size_t b) const { return RatioOf(cpuSeconds, a, b); }
  double MedianOf(std::size_t command) const { return Median(seconds[command]); }
  double CpuMedianOf(std::size_t command) const { return Median(cpuSeconds[command]); }

 private:
  static double RatioOf(const std::vector<std::vector<double>>& times, std::size_t a, std::size_t b) {
    std::vector<double> ratios;
    for (std::size_t run = 0; run < times[a].size(); ++run) ratios.push_back(times[a][run] / times[b][run]);
    return Median(ratios);
  }
};

SideBySide RunSideBySide(int runs, const std::vector<std::function<ChildResult()>>& commands,
                         const std::function<void()>& tidy) {
  SideBySide result;
  result.seconds.resize(commands.size());
  result.cpuSeconds.resize(commands.size());
  for (int run = 0; run < runs; ++run) {
    for (std::size_t i = 0; i < commands.size(); ++i) {
      const std::size_t command = (static_cast<std::size_t>(run) + i) % commands.size();
      const ChildResult measured = commands[command]();
      result.seconds[command].push_back(measured.seconds);
      result.cpuSeconds[command].push_back(measured.cpuSeconds);
      tidy();
    }
  }
  return result;
}

// The processor time of command `a` against that of command `b`.
Row CpuRow(const std::string& measure, const SideBySide& times, std::size_t a, std::size_t b,
           const std::string& reference, double goal, const std::string& goalText) {
  Row row;
  row.measure = measure;
  row.ours = Seconds(times.CpuMedianOf(a)) + " CPU";
  row.reference = Seconds(times.CpuMedianOf(b)) + " (" + reference + ")";
  row.ratio = times.CpuRatio(a, b);
  row.goal = goal;
  row.goalText = goalText;
  return row;
}

// Command 0 is ours, command 1 cat.
Row TimedRow(const std::string& measure, const SideBySide& times, double goal, const std::string& goalText) {
  Row row;
  row.measure = measure;
  row.ours = Seconds(times.MedianOf(0));
  row.reference = Seconds(times.MedianOf(1)) + " (cat)";
  row.ratio = times.Ratio(0, 1);
  row.goal = goal;
  row.goalText = goalText;
  return row;
}

std::string TwoPlaces(double value) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::vector<Row> SelfExtractionRows(const Programs& programs, const CrowdedPackage& crowded, const fs::path& folder,
                                    int runs) {
  Say("self-extraction of the 256 MiB package");
  FreshFolder(folder);
  FreshFolder(folder / "old");
  const fs::path exe = folder / "KV299.EXE";
  const fs::path oldExe = folder / "old" / "KV299.EXE";
  for (const auto& [package, out] : {std::pair{crowded.package, exe}, std::pair{crowded.oldPackage, oldExe}}) {
    RunChildOk({{programs.kvpack.string(), "exe", programs.setup.string(), package.string(), out.string()},
                folder, {}, "", folder.parent_path() / "kvpack-exe.err"});
    Warm(out);
  }
  const fs::path ours = folder / "tobrek.pak";
  const fs::path oldOurs = folder / "old" / "tobrek.pak";
  const fs::path theirs = folder / "cat.pak";
  Warm(crowded.package);
  const auto selfExtractIn = [&](const fs::path& drive) {
    return [&programs, &folder, drive] {
      return RunChildOk({{programs.selfExtract.string()}, drive, HeadlessOn(drive), "",
                         folder.parent_path() / "selfx.err"});
    };
  };
  const auto selfExtract = selfExtractIn(folder);
  const auto selfExtractOld = selfExtractIn(folder / "old");
  const auto bareLoop = [&] {
    return RunChildOk({{programs.bareCopy.string(), exe.string(), "799999", theirs.string()}, folder, {}, "", {}});
  };
  selfExtract();
  if (!SameBytes(ours, crowded.package)) throw std::runtime_error(ours.string() + ": not the package's bytes");
  selfExtractOld();
  if (!SameBytes(oldOurs, crowded.oldPackage)) throw std::runtime_error(oldOurs.string() + ": not the package's bytes");
  bareLoop();
  if (!SameBytes(theirs, crowded.package)) throw std::runtime_error(theirs.string() + ": not the package's bytes");
  RemoveFile(ours);
  RemoveFile(oldOurs);
  RemoveFile(theirs);
  SettleDisk(folder);

  const SideBySide times = RunSideBySide(
      runs,
      {selfExtract,
       [&] { return RunChildOk({{programs.cat.string(), crowded.package.string()}, folder, {}, theirs, {}}); },
       [&] {
         return RunChildOk({{programs.dd.string(), "if=" + crowded.package.string(), "of=" + theirs.string(),
                             "bs=64K", "status=none"},
                            folder, {}, "", {}});
       },
       bareLoop, selfExtractOld},
      [&] {
        RemoveFile(ours);
        RemoveFile(oldOurs);
        RemoveFile(theirs);
        SettleDisk(folder);
      });
  RemoveFile(exe);
  RemoveFile(oldExe);
  std::vector<Row> rows;
  Row row = TimedRow("copy of a 256 MiB package out of KV299.EXE", times, 1.0, "<= 1.00");
  row.note = "cat copies with copy_file_range, inside the kernel, and never holds the bytes itself; the program "
             "must read every block into its buffer and write it out from there. A copy that does that with "
             "the fewest calls, dd bs=64K, takes " + TwoPlaces(times.Ratio(2, 1)) + " times cat here.";
  rows.push_back(row);
  Row floor = CpuRow("CPU of that copy, without the checks, against the bare loop", times, 4, 3, "bare loop", 1.10,
                     "<= 1.10");
  floor.note = "Processor time (user and system) of the copy out of a KV299.EXE whose package has no checksum "
               "list, so that nothing is checked, against a loop that makes the same 8192-byte reads and writes "
               "and the same single bytes at the end through one 64 KiB read-ahead and one 64 KiB write-behind "
               "buffer and does nothing else (bench/bare_copy_run.cpp); the loop takes " +
               TwoPlaces(times.CpuRatio(3, 2)) + " times the CPU of dd bs=64K here.";
  rows.push_back(floor);
  Row checks = CpuRow("cost of the checks on that copy", times, 0, 4, "unchecked", 1.10, "<= 1.10");
  checks.note = "Processor time of the copy out of the same KV299.EXE with its checksum list (the header and "
                "every entry checked on the way) against the same copy of the package without it.";
  rows.push_back(checks);
  return rows;
}

std::vector<Row> ExtractionRows(const Programs& programs, const CrowdedPackage& crowded, int runs) {
  const int stored = crowded.entries - 1;  // the checksum list is never extracted
  Say("extraction of " + std::to_string(stored) + " entries");
  const fs::path drive = crowded.package.parent_path();
  const fs::path oldDrive = crowded.oldPackage.parent_path();
  const fs::path out = drive / "OUT";
  const fs::path oldOut = oldDrive / "OUT";
  const fs::path theirs = drive / "cat.out";
  Warm(crowded.package);
  Warm(crowded.oldPackage);
  for (const fs::path& file : crowded.files) Warm(file);

  std::vector<std::string> catArgs = {programs.cat.string()};
  for (const fs::path& file : crowded.files) catArgs.push_back(file.string());

  const auto extractIn = [&](const fs::path& on) {
    return [&programs, on] {
      fs::create_directories(on / "OUT");
      return RunChildOk({{programs.extractAll.string()}, on, HeadlessOn(on), "", on.parent_path() / "extract.err"});
    };
  };
  const auto extract = extractIn(drive);
  const auto extractOld = extractIn(oldDrive);
  extract();
  extractOld();
  for (const fs::path& file : crowded.files) {
    for (const fs::path& folder : {out, oldOut}) {
      if (!SameBytes(folder / file.filename(), file))
        throw std::runtime_error((folder / file.filename()).string() + ": not the entry's bytes");
    }
  }
  fs::remove_all(out);
  fs::remove_all(oldOut);
  SettleDisk(drive);

  // One cat a file, each into a file of its own, as a shell loop would copy them.
  const auto catEach = [&] {
    fs::create_directories(out);
    ChildResult total;
    for (const fs::path& file : crowded.files) {
      const ChildResult one =
          RunChildOk({{programs.cat.string(), file.string()}, drive, {}, out / file.filename(), {}});
      total.seconds += one.seconds;
      total.cpuSeconds += one.cpuSeconds;
    }
    return total;
  };
  const SideBySide times = RunSideBySide(
      runs, {extract, [&] { return RunChildOk({catArgs, drive, {}, theirs, {}}); }, catEach, extractOld},
      [&] {
        fs::remove_all(out);
        fs::remove_all(oldOut);
        RemoveFile(theirs);
        SettleDisk(drive);
      });
  std::vector<Row> rows;
  Row row = TimedRow("extraction of all " + std::to_string(stored) + " entries of a 256 MiB package", times, 1.25,
                     "<= 1.25");
  row.note = std::to_string(stored) + " entries and the checksum list are the most a header holds (" +
             crowded.refusal + "); " + std::to_string(stored - 1) + " of " + std::to_string(kSmallEntryBytes) +
             " bytes and one of the rest. The reference is one cat of the same files into one file; one cat a "
             "file, each into a file of its own, takes " + TwoPlaces(times.Ratio(2, 1)) +
             " times that. Each extraction reads and checks the header, looks its names up in the folder "
             "several times and writes a temporary copy that it renames, and the copy of the large entry "
             "itself costs what the row above says.";
  rows.push_back(row);
  Row checks = CpuRow("cost of the checks on that extraction", times, 0, 3, "unchecked", 1.10, "<= 1.10");
  checks.note = "Processor time of the extraction of every entry of the package with its checksum list (each "
                "extraction reads the list and checks its entry's bytes as they are copied) against the same "
                "extraction from the package without it.";
  rows.push_back(checks);
  return rows;
}

std::vector<Row> SizeRows(const Programs& programs, const fs::path& folder) {
  std::vector<Row> rows;
  const auto size = static_cast<long>(fs::file_size(programs.setup));
  Row row;
  row.measure = "size of the setup program";
  row.ours = Grouped(size) + " bytes";
  row.reference = Grouped(kSizeGoalBytes) + " bytes";
  row.ratio = static_cast<double>(size) / kSizeGoalBytes;
  row.goal = 1.0;
  row.strictBelow = true;
  row.goalText = "< 1.00";
  rows.push_back(row);

  // What the build does with a program that reaches the package start: kvpack exe,
  // which makes KV299.EXE, must refuse it and write nothing, and take one a byte shorter.
  FreshFolder(folder);
  // The setup program itself, padded to the size (kvpack takes no other program).
  const auto packs = [&](std::int64_t programBytes) {
    const fs::path program = folder / "program";
    WritePatternFile(program, programBytes, 5);
    {
      std::ifstream setup(programs.setup, std::ios::binary);
      std::fstream(program, std::ios::binary | std::ios::in | std::ios::out) << setup.rdbuf();
    }
    const fs::path exe = folder / "KV299.EXE";
    RemoveFile(exe);
    const ChildResult run = RunChild({{programs.kvpack.string(), "exe", program.string(),
                                       programs.samplePackage.string(), exe.string()},
                                      folder, {}, "", folder / "kvpack.err"});
    return run.status == 0 && fs::exists(exe);
  };
  const bool takesShorter = packs(799999);
  const bool refuses = !packs(800000);
  Row limit;
  limit.measure = "a program of 800,000 bytes stops the build";
  limit.ours = refuses ? "refused" : "accepted";
  limit.reference = "refused";
  limit.ratio = refuses && takesShorter ? 0 : 1;
  limit.goal = 0;
  limit.goalText = "refused";
  limit.note = "kvpack exe, which the build runs to make KV299.EXE, " +
               std::string(takesShorter ? "takes a program of 799,999 bytes and says of one of 800,000: "
                                        : "REFUSES a program of 799,999 bytes too; of one of 800,000 it says: ") +
               Text(folder / "kvpack.err");
  while (!limit.note.empty() && std::isspace(static_cast<unsigned char>(limit.note.back()))) limit.note.pop_back();
  rows.push_back(limit);
  return rows;
}

// ---- Peak memory of whole installs ---------------------------------------------

// KV299.EXE at `exe` from folder/manifest.txt: kvpack builds the package beside it,
// then the setup executable of this build's program and that package.
void BuildReleaseExe(const Programs& programs, const fs::path& folder, const fs::path& exe) {
  RunChildOk({{programs.kvpack.string(), "build", (folder / "manifest.txt").string(), (folder / "tobrek.pak").string()},
              folder, {}, "", folder / "kvpack.err"});
  RunChildOk({{programs.kvpack.string(), "exe", programs.setup.string(), (folder / "tobrek.pak").string(), exe.string()},
              folder, {}, "", folder / "kvpack.err"});
  RemoveFile(folder / "tobrek.pak");
}

// The sample release's manifest with one more entry that brings the package to
// 256 MiB, its relative paths made absolute.
fs::path BigReleaseExe(const Programs& programs, const fs::path& folder) {
  const fs::path exe = folder / "KV299.EXE";
  std::ifstream sample(programs.sampleManifest);
  std::ofstream manifest(folder / "manifest.txt", std::ios::trunc);
  std::string line;
  std::int64_t files = 0;
  int entries = 0;
  while (std::getline(sample, line)) {
    if (line.empty() || line[0] == '#') continue;
    fs::path file = line.substr(2);
    if (file.is_relative()) file = programs.sampleManifest.parent_path() / file;
    manifest << line.substr(0, 2) << file.string() << "\n";
    files += static_cast<std::int64_t>(fs::file_size(file));
    ++entries;
  }
  // Every entry but the last is followed by one spare byte.
  const std::int64_t filler = kBigPackageBytes - (4000 - 1) - files - entries;
  WritePatternFile(folder / "FILLER.DAT", filler, 77);
  manifest << "1 " << (folder / "FILLER.DAT").string() << "\n";
  manifest.close();
  BuildReleaseExe(programs, folder, exe);
  RemoveFile(folder / "FILLER.DAT");
  return exe;
}

struct InstallFigures {
  std::vector<double> rssKb;
  std::int64_t packageBytes = 0;
};

// Whole headless installs into C:\KV of a drive that holds only KV299.EXE, each run
// from the start: copy out, logo, pages, installation, the mailer started.
InstallFigures MeasureInstall(const Programs& programs, const fs::path& exe, const fs::path& drive, int runs) {
  InstallFigures figures;
  figures.packageBytes = static_cast<std::int64_t>(fs::file_size(exe)) - 799999;
  for (int run = 0; run < runs; ++run) {
    FreshFolder(drive);
    fs::copy_file(exe, drive / "KV299.EXE");
    auto env = HeadlessOn(drive);
    env.emplace_back("KV_KEYS", kInstallKeys);
    const ChildResult result = RunChildOk({{(drive / "KV299.EXE").string()}, drive, env,
                                           drive.parent_path() / (drive.filename().string() + ".out"),
                                           drive.parent_path() / (drive.filename().string() + ".err")});
    if (!fs::exists(drive / "KV" / "KV.EXE") || !fs::exists(drive / "KV" / "kv06.dat"))
      throw std::runtime_error(drive.string() + ": the install did not reach the mailer's start");
    figures.rssKb.push_back(static_cast<double>(result.maxRssKb));
  }
  (void)programs;
  fs::remove_all(drive);
  return figures;
}

std::vector<Row> MemoryRows(const Programs& programs, const fs::path& folder, int runs) {
  Say("whole installs of the sample release and of a 256 MiB release");
  FreshFolder(folder);
  const fs::path bigExe = BigReleaseExe(programs, folder);
  const InstallFigures sample = MeasureInstall(programs, programs.sampleExe, folder / "sample", runs);
  const InstallFigures big = MeasureInstall(programs, bigExe, folder / "big", runs);
  RemoveFile(bigExe);

  const double sampleKb = Median(sample.rssKb);
  const double bigKb = Median(big.rssKb);
  std::vector<Row> rows;
  Row small;
  small.measure = "peak memory, whole install of the sample release";
  small.ours = Grouped(static_cast<long long>(sampleKb)) + " KB";
  small.reference = Grouped(kMemoryGoalKb) + " KB";
  small.ratio = sampleKb / kMemoryGoalKb;
  small.goal = 1.0;
  small.strictBelow = true;
  small.goalText = "< 1.00";
  rows.push_back(small);
  Row large;
  large.measure = "peak memory, whole install of a 256 MiB release";
  large.ours = Grouped(static_cast<long long>(bigKb)) + " KB";
  large.reference = Grouped(static_cast<long long>(sampleKb)) + " KB (sample)";
  large.ratio = bigKb / sampleKb;
  large.goal = kSameMemory;
  large.goalText = "<= 1.02, and < 6 MB";
  if (bigKb >= kMemoryGoalKb) large.ratio = std::max(large.ratio, kSameMemory + 1);
  large.note = "Peak resident memory (ru_maxrss, KB of 1024 bytes; 6 MB is 6,144 KB) of KV299.EXE run headless "
               "with the keys \"" + std::string(kInstallKeys) + "\", the mailer it starts at the end included; "
               "packages of " + Grouped(sample.packageBytes) + " and " + Grouped(big.packageBytes) +
               " bytes. Most of it is the shared libraries' pages (libstdc++, libc, glib), shared with other "
               "programs.";
  rows.push_back(large);
  return rows;
}

// ---- The drive lock and the made-anew creates ----------------------------------

// The creates of one whole install, counted by the power cut's log in count mode.
int CreatesOfAnInstall(const fs::path& exe, const fs::path& drive) {
  FreshFolder(drive);
  fs::copy_file(exe, drive / "KV299.EXE");
  const fs::path log = drive.parent_path() / (drive.filename().string() + ".cuts");
  RemoveFile(log);
  auto env = HeadlessOn(drive);
  env.emplace_back("KV_KEYS", kInstallKeys);
  env.emplace_back("KV_CUT_AFTER", "count");
  env.emplace_back("KV_CUT_LOG", log.string());
  RunChildOk({{(drive / "KV299.EXE").string()}, drive, env, {}, drive.parent_path() / "count.err"});
  std::ifstream lines(log);
  int creates = 0;
  for (std::string line; std::getline(lines, line);) creates += line.rfind("create\t", 0) == 0 ? 1 : 0;
  fs::remove_all(drive);
  RemoveFile(log);
  return creates;
}

// The processor time of a whole headless install of `exe` (median of `runs`), and what
// the lock and that install's creates add over opening the same names for output:
// the difference of the two loops of kv_bench_create_cost, per round.
Row LockRow(const Programs& programs, const std::string& release, const fs::path& exe, const fs::path& folder,
            int runs) {
  const fs::path drive = folder / "drive";
  const int creates = CreatesOfAnInstall(exe, drive);
  std::vector<double> installCpu;
  for (int run = 0; run < runs; ++run) {
    FreshFolder(drive);
    fs::copy_file(exe, drive / "KV299.EXE");
    auto env = HeadlessOn(drive);
    env.emplace_back("KV_KEYS", kInstallKeys);
    installCpu.push_back(RunChildOk({{(drive / "KV299.EXE").string()}, drive, env, {}, folder / "install.err"}).cpuSeconds);
  }
  constexpr int kRounds = 1000;
  const fs::path loops = folder / "loops";
  const auto loop = [&](const char* mode) {
    return [&, mode] {
      FreshFolder(loops);
      return RunChildOk({{programs.createCost.string(), mode, std::to_string(creates), std::to_string(kRounds)},
                         loops, HeadlessOn(loops), {}, folder / "loop.err"});
    };
  };
  const SideBySide times = RunSideBySide(runs, {loop("anew"), loop("output")}, [] {});
  const double added = std::max(0.0, times.CpuMedianOf(0) - times.CpuMedianOf(1)) / kRounds;
  const double install = Median(installCpu);
  fs::remove_all(folder);

  Row row;
  row.measure = "the drive lock and the made-anew creates, whole install of " + release;
  row.ours = Seconds(added) + " CPU";
  row.reference = Seconds(install) + " CPU (the install)";
  row.ratio = added / install;
  row.goal = 0.02;
  row.goalText = "<= 0.02";
  row.note = "What locking drive C: and making the install's " + std::to_string(creates) +
             " files anew (a delete, then Create New) costs over opening them for output, through the DOS layer, "
             "measured over " + std::to_string(kRounds) + " rounds, against the processor time of the install.";
  return row;
}

std::vector<Row> LockRows(const Programs& programs, const fs::path& folder, int runs) {
  Say("the drive lock and the made-anew creates, against whole installs");
  FreshFolder(folder);
  const fs::path bigExe = BigReleaseExe(programs, folder);
  std::vector<Row> rows;
  rows.push_back(LockRow(programs, "the sample release", programs.sampleExe, folder / "sample", runs));
  rows.push_back(LockRow(programs, "a 256 MiB release", bigExe, folder / "big", runs));
  RemoveFile(bigExe);
  return rows;
}

// ---- Whole installs on the disk, with their flushes ----------------------------

// The file system `folder` lies on, and whether it keeps its files in memory only,
// where a flush has nothing to write.
std::pair<std::string, bool> FileSystemOf(const fs::path& folder) {
  struct statfs info {};
  if (::statfs(folder.c_str(), &info) != 0) throw std::runtime_error(folder.string() + ": cannot statfs it");
  switch (static_cast<unsigned long>(info.f_type)) {
    case TMPFS_MAGIC: return {"tmpfs", true};
    case RAMFS_MAGIC: return {"ramfs", true};
    case EXT4_SUPER_MAGIC: return {"ext4", false};  // ext2 and ext3 share the magic
    case XFS_SUPER_MAGIC: return {"XFS", false};
    case BTRFS_SUPER_MAGIC: return {"Btrfs", false};
    case OVERLAYFS_SUPER_MAGIC: return {"overlayfs (its upper layer unchecked)", false};
    default: break;
  }
  char text[48];
  std::snprintf(text, sizeof text, "file system 0x%lX", static_cast<unsigned long>(info.f_type));
  return {text, false};
}

// The lines of a KV_CUT_LOG or a bare install's trace that fix what a run changes and
// flushes and in which order, up to the start of the mailer: the writes go, as the DOS
// layer's buffer decides how many there are. DOS names ignore case.
std::vector<std::string> ChangesAndFlushes(const fs::path& log) {
  std::vector<std::string> lines;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("write\t", 0) == 0) continue;
    for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    lines.push_back(line);
    if (line.rfind("START\t", 0) == 0) break;
  }
  return lines;
}

int CountFlushes(const fs::path& log) {
  std::ifstream in(log);
  int flushes = 0;
  for (std::string line; std::getline(in, line);)
    flushes += line.rfind("commit\t", 0) == 0 || line.rfind("commitdir\t", 0) == 0 ? 1 : 0;
  return flushes;
}

// Every file under `a` is under `b` with the same bytes, and nothing more.
void RequireSameTree(const fs::path& a, const fs::path& b) {
  std::set<fs::path> inA, inB;
  for (const auto& entry : fs::recursive_directory_iterator(a)) inA.insert(fs::relative(entry.path(), a));
  for (const auto& entry : fs::recursive_directory_iterator(b)) inB.insert(fs::relative(entry.path(), b));
  if (inA != inB) throw std::runtime_error(a.string() + " and " + b.string() + " hold different names");
  for (const fs::path& name : inA) {
    if (fs::is_regular_file(a / name) && !SameBytes(a / name, b / name))
      throw std::runtime_error((b / name).string() + ": not the bytes of " + (a / name).string());
  }
}

// A fresh install of `exe` into C:\KV, headless on the virtual clock (so the pause
// after each file costs nothing), against the bare install of the same package, and
// the same install with its flushes made no-ops, side by side on the work folder's
// file system; `release` names it in the rows.
struct FlushRun {
  std::vector<Row> rows;  // the install's wall, its CPU, the cost of its flushes
  double extraCpuSeconds = 0;  // the install's CPU over the bare install's
  std::int64_t copiedBytes = 0;  // the package copied out and the files installed
};

FlushRun FlushRowsOf(const Programs& programs, const std::string& release, const fs::path& exe,
                     const fs::path& folder, int runs) {
  const fs::path drive = folder / "drive";
  const fs::path setup = drive / "KV299.EXE";
  const fs::path log = folder / "cuts.log";
  FreshFolder(folder);
  const auto [fileSystem, inMemory] = FileSystemOf(folder);
  // The program in the drive as a link to one copy on its file system, so that no run
  // waits for 256 MiB of it to be written back.
  fs::path program = exe;
  std::error_code linkError;
  fs::create_hard_link(program, folder / "linked", linkError);
  if (linkError) {
    program = folder / "KV299.EXE";
    fs::copy_file(exe, program);
  }
  RemoveFile(folder / "linked");
  const auto fresh = [&] {
    FreshFolder(drive);
    fs::create_hard_link(program, setup);
  };
  const auto installEnv = [&] {
    auto env = HeadlessOn(drive);
    env.emplace_back("KV_KEYS", kInstallKeys);
    return env;
  };
  const auto withoutFlushes = [&](std::vector<std::pair<std::string, std::string>> env) {
    env.emplace_back("LD_PRELOAD", programs.noFlush.string());
    return env;
  };
  const auto install = [&](std::vector<std::pair<std::string, std::string>> env) {
    return [&, env] { return RunChildOk({{setup.string()}, drive, env, folder / "install.out", folder / "install.err"}); };
  };
  const auto bare = [&](std::vector<std::pair<std::string, std::string>> env, std::vector<std::string> options) {
    std::vector<std::string> argv = {programs.bareInstall.string(), "--start"};
    argv.insert(argv.end(), options.begin(), options.end());
    for (const fs::path& arg : {setup, drive}) argv.push_back(arg.string());
    argv.emplace_back("KV");
    return [&, env, argv] { return RunChildOk({argv, drive, env, folder / "bare.out", folder / "bare.err"}); };
  };

  // Untimed: the setup's changes and flushes, and the bare install's, are the same in
  // the same order, and so are the trees they leave (the mailer's settings included).
  fresh();
  auto counted = installEnv();
  counted.emplace_back("KV_CUT_AFTER", "count");
  counted.emplace_back("KV_CUT_LOG", log.string());
  RemoveFile(log);
  install(counted)();
  const std::vector<std::string> setupLines = ChangesAndFlushes(log);
  const int flushes = CountFlushes(log);
  fs::rename(drive / "KV", folder / "setup-tree");
  fresh();
  bare(HeadlessOn(drive), {"--trace", (folder / "bare.trace").string()})();
  const std::vector<std::string> bareLines = ChangesAndFlushes(folder / "bare.trace");
  for (std::size_t i = 0; i < std::max(setupLines.size(), bareLines.size()); ++i) {
    const std::string ours = i < setupLines.size() ? setupLines[i] : "(nothing)";
    const std::string theirs = i < bareLines.size() ? bareLines[i] : "(nothing)";
    if (ours != theirs)
      throw std::runtime_error("the bare install does not change and flush as the setup does: line " +
                               std::to_string(i + 1) + " is \"" + theirs + "\", the setup's \"" + ours + "\"");
  }
  RequireSameTree(folder / "setup-tree", drive / "KV");
  FlushRun result;
  for (const auto& entry : fs::recursive_directory_iterator(folder / "setup-tree"))
    if (entry.is_regular_file()) result.copiedBytes += static_cast<std::int64_t>(entry.file_size());
  fs::remove_all(folder / "setup-tree");
  // And the shim takes the flushes of the install without them.
  fresh();
  auto shimmed = withoutFlushes(installEnv());
  shimmed.emplace_back("NO_FLUSH_SHIM_LOG", (folder / "shim.log").string());
  RemoveFile(folder / "shim.log");
  install(shimmed)();
  const int shimCalls = static_cast<int>(std::count(std::istreambuf_iterator<char>(std::ifstream(folder / "shim.log").rdbuf()),
                                                    std::istreambuf_iterator<char>(), '\n'));
  if (shimCalls < flushes)
    throw std::runtime_error("the no-flush shim took " + std::to_string(shimCalls) + " calls of an install that makes " +
                             std::to_string(flushes) + " flushes");
  fresh();
  SettleDisk(folder);

  const SideBySide times = RunSideBySide(
      runs, {install(installEnv()), bare(HeadlessOn(drive), {}), install(withoutFlushes(installEnv())),
             bare(withoutFlushes(HeadlessOn(drive)), {})},
      [&] {
        if (!fs::exists(drive / "KV" / "korvane.prm"))
          throw std::runtime_error(drive.string() + ": the install did not reach the mailer's start");
        fresh();
        SettleDisk(folder);
      });
  fs::remove_all(folder);

  const std::string where = inMemory ? "on " + fileSystem + ", NOT disk-backed: the flushes have nothing to write here, "
                                       "so these rows do not show what they cost on a disk"
                                     : "on " + fileSystem + " (disk-backed)";
  const std::int64_t packageBytes = static_cast<std::int64_t>(fs::file_size(exe)) - (kPackageStartInExe - 1);
  result.copiedBytes += packageBytes;
  result.extraCpuSeconds = times.CpuMedianOf(0) - times.CpuMedianOf(1);
  std::vector<Row>& rows = result.rows;
  Row wall;
  wall.measure = "whole install of " + release + " on disk, against the bare install";
  wall.ours = Seconds(times.MedianOf(0));
  wall.reference = Seconds(times.MedianOf(1)) + " (bare install)";
  wall.ratio = times.Ratio(0, 1);
  wall.goal = 1.10;
  wall.goalText = "<= 1.10";
  wall.note = "A fresh headless install of KV299.EXE (a package of " + Grouped(packageBytes) +
              " bytes) into C:\\KV of a drive in the work folder, " + where + ", with the keys \"" +
              kInstallKeys + "\" on the virtual clock (the pause after each file costs nothing), to the start of "
              "the mailer, which runs in both; against bench/bare_install_run.cpp, which makes the same creates, "
              "renames, deletes, folders and " + std::to_string(flushes) + " flushes (fdatasync of each file, "
              "fsync of the folders) in the same order, as the setup's KV_CUT_LOG shows (checked before the runs, "
              "and the trees left compared byte for byte), copies the same 8192-byte blocks through 64 KiB "
              "buffers, takes the same checksums, reads the header once and starts the same mailer, with "
              "nothing else. Without the flushes the install takes " + TwoPlaces(times.Ratio(2, 3)) +
              " times the wall time of the bare install without them (" + Seconds(times.MedianOf(2)) + " against " +
              Seconds(times.MedianOf(3)) + ").";
  rows.push_back(wall);
  Row cpu = CpuRow("CPU of that install against the bare install", times, 0, 1, "bare install", 1.10, "<= 1.10");
  cpu.note = "Processor time (user and system, the mailer's run included in both) of the same runs: the install "
             "takes " + Seconds(std::max(0.0, result.extraCpuSeconds)) +
             " more than the bare install; without the flushes, " + TwoPlaces(times.CpuRatio(2, 3)) +
             " times its CPU (" + Seconds(times.CpuMedianOf(2)) + " against " + Seconds(times.CpuMedianOf(3)) + ")" +
             (times.CpuRatio(2, 3) >= times.CpuRatio(0, 1) ? ", so the flushes are not what makes the difference."
                                                            : ".");
  if (!cpu.Met() || !wall.Met()) {
    cpu.note += " What the bare install does not do, and the setup does: the DOS layer resolves every DOS path "
                "level by level beneath the drive's root, reading each folder for the name in any case and "
                "checking each level for links (strace shows stats, folder opens and reads and readlinks by the "
                "thousand, most of the setup's system time), where the bare install makes a few calls a file; "
                "the setup draws its pages, the logo and the status of each file on the headless screen; it "
                "reads the header and the checksum list afresh for each file; and it moves each 8192-byte "
                "block through the DOS layer's calls.";
  }
  rows.push_back(cpu);
  Row cost;
  cost.measure = "cost of the flushes on that install";
  cost.ours = Seconds(times.MedianOf(0));
  cost.reference = Seconds(times.MedianOf(2)) + " (no flushes)";
  cost.ratio = times.Ratio(0, 2);
  cost.reportOnly = true;
  cost.goalText = "none";
  const double perFlush = std::max(0.0, times.MedianOf(0) - times.MedianOf(2)) / std::max(1, flushes);
  cost.note = "Wall time of the install against the same install with fsync, fdatasync, syncfs, sync and "
              "sync_file_range made no-ops by a library the bench preloads (bench/no_flush_shim.cpp; it took " +
              std::to_string(shimCalls) + " calls in a run): about " + Seconds(perFlush) + " a flush for its " +
              std::to_string(flushes) + " flushes; processor time " + TwoPlaces(times.CpuRatio(0, 2)) +
              " times. The bare install's flushes cost it " + TwoPlaces(times.Ratio(1, 3)) +
              " times its wall time without them. In a terminal the pause of about a second after each file "
              "hides them.";
  rows.push_back(cost);
  return result;
}

std::vector<Row> FlushRows(const Programs& programs, const fs::path& folder, int runs) {
  Say("whole installs on the disk with their flushes, against the bare install");
  FreshFolder(folder);
  const fs::path bigExe = BigReleaseExe(programs, folder);
  const FlushRun sample = FlushRowsOf(programs, "the sample release", programs.sampleExe, folder / "sample", runs);
  FlushRun big = FlushRowsOf(programs, "a 256 MiB release", bigExe, folder / "big", runs);
  RemoveFile(bigExe);
  // What grows with the bytes: the large install's extra CPU beyond the small one's.
  const double growing = big.extraCpuSeconds - sample.extraCpuSeconds;
  const double blocks = static_cast<double>(big.copiedBytes - sample.copiedBytes) / 8192;
  if (growing > 0 && blocks > 0) {
    big.rows[1].note += " Of its " + Seconds(big.extraCpuSeconds) + " more, about " +
                        Seconds(std::max(0.0, sample.extraCpuSeconds)) + " is what the sample install takes more "
                        "too (the part that does not grow with the package); the rest, " + Seconds(growing) +
                        ", grows with the bytes: about " + Seconds(growing / blocks) + " for each 8192-byte block "
                        "of the copy out of KV299.EXE and of the copy of the files.";
  }
  std::vector<Row> rows = sample.rows;
  for (Row& row : big.rows) rows.push_back(std::move(row));
  return rows;
}

// ---- What each further entry costs ------------------------------------------------

// The small entries the crowded release adds to the sample's: as many as make it a
// release of kManyEntries (its checksum list included), each as small as the
// entries of the crowded package, so that what an entry costs beside its bytes shows.
constexpr int kManyEntries = 125;
constexpr std::int64_t kManyEntryBytes = kSmallEntryBytes;

// The sample release with small entries of component 1 after its own, up to
// kManyEntries; returns the program and how many entries it holds.
std::pair<fs::path, int> ManyEntriesExe(const Programs& programs, const fs::path& folder) {
  const fs::path exe = folder / "KV299.EXE";
  std::ifstream sample(programs.sampleManifest);
  std::ofstream manifest(folder / "manifest.txt", std::ios::trunc);
  int entries = 1;  // the checksum list kvpack adds
  for (std::string line; std::getline(sample, line);) {
    if (line.empty() || line[0] == '#') continue;
    fs::path file = line.substr(2);
    if (file.is_relative()) file = programs.sampleManifest.parent_path() / file;
    manifest << line.substr(0, 2) << file.string() << "\n";
    ++entries;
  }
  const fs::path files = folder / "files";
  fs::create_directories(files);
  for (int i = 0; entries < kManyEntries; ++i, ++entries) {
    const fs::path file = files / ShortName(i);
    WritePatternFile(file, kManyEntryBytes, static_cast<std::uint64_t>(i) + 500);
    manifest << "1 " << file.string() << "\n";
  }
  manifest.close();
  BuildReleaseExe(programs, folder, exe);
  fs::remove_all(files);
  return {exe, entries};
}

int EntriesOf(const Programs& programs, const fs::path& exe, const fs::path& folder) {
  RunChildOk({{programs.kvpack.string(), "list", exe.string()}, folder, {}, folder / "list.out", folder / "list.err"});
  std::ifstream list(folder / "list.out");
  int entries = 0;
  for (std::string line; std::getline(list, line);) entries += line.empty() ? 0 : 1;
  return entries;
}

// Whole headless installs of the sample release and of one of kManyEntries small
// entries, each against the bare install of the same package, side by side: what an
// entry more costs each, as the difference between the two releases over the entries
// between them.
std::vector<Row> EntryRows(const Programs& programs, const fs::path& folder, int runs) {
  Say("whole installs of the sample release and of " + std::to_string(kManyEntries) +
      " small entries, against the bare install");
  FreshFolder(folder);
  const auto [manyExe, manyEntries] = ManyEntriesExe(programs, folder);
  const int sampleEntries = EntriesOf(programs, programs.sampleExe, folder);
  const int further = manyEntries - sampleEntries;
  if (further <= 0) throw std::runtime_error("the crowded release holds no more entries than the sample");
  struct Release {
    fs::path exe;
    fs::path drive;
  };
  const std::vector<Release> releases = {{programs.sampleExe, folder / "sample"}, {manyExe, folder / "many"}};
  const auto fresh = [](const Release& release) {
    FreshFolder(release.drive);
    fs::copy_file(release.exe, release.drive / "KV299.EXE");
  };
  const auto install = [&](const Release& release) {
    return [&, release] {
      auto env = HeadlessOn(release.drive);
      env.emplace_back("KV_KEYS", kInstallKeys);
      return RunChildOk({{(release.drive / "KV299.EXE").string()}, release.drive, env, folder / "install.out",
                         folder / "install.err"});
    };
  };
  const auto bare = [&](const Release& release) {
    return [&, release] {
      return RunChildOk({{programs.bareInstall.string(), "--start", (release.drive / "KV299.EXE").string(),
                          release.drive.string(), "KV"},
                         release.drive, HeadlessOn(release.drive), folder / "bare.out", folder / "bare.err"});
    };
  };
  // Untimed: both leave the same tree of the crowded release.
  fresh(releases[1]);
  install(releases[1])();
  fs::rename(releases[1].drive / "KV", folder / "setup-tree");
  fresh(releases[1]);
  bare(releases[1])();
  RequireSameTree(folder / "setup-tree", releases[1].drive / "KV");
  fs::remove_all(folder / "setup-tree");
  for (const Release& release : releases) fresh(release);
  SettleDisk(folder);

  const SideBySide times =
      RunSideBySide(runs, {install(releases[0]), bare(releases[0]), install(releases[1]), bare(releases[1])}, [&] {
        for (const Release& release : releases) {
          if (fs::exists(release.drive / "KV") && !fs::exists(release.drive / "KV" / "korvane.prm"))
            throw std::runtime_error(release.drive.string() + ": the install did not reach the mailer's start");
          fresh(release);
        }
        SettleDisk(folder);
      });
  fs::remove_all(folder);

  // Per run, the setup's cost of the entries between the releases over the bare install's.
  const auto perEntry = [&](const std::vector<std::vector<double>>& t, std::size_t run, std::size_t a,
                            std::size_t b) { return (t[a][run] - t[b][run]) / further; };
  const auto rowOf = [&](const std::vector<std::vector<double>>& t, const std::string& what) {
    std::vector<double> ours, theirs, ratios;
    for (std::size_t run = 0; run < t[0].size(); ++run) {
      ours.push_back(perEntry(t, run, 2, 0));
      theirs.push_back(perEntry(t, run, 3, 1));
      ratios.push_back(theirs.back() > 0 ? ours.back() / theirs.back() : 1e9);
    }
    Row row;
    row.measure = what + " of each further entry of a whole install, against the bare install";
    row.ours = Seconds(Median(ours)) + (what == "CPU" ? " CPU" : "");
    row.reference = Seconds(Median(theirs)) + " (bare install)";
    row.ratio = Median(ratios);
    row.goal = 3.0;
    row.goalText = "<= 3.00";
    return row;
  };
  std::vector<Row> rows;
  Row wall = rowOf(times.seconds, "wall time");
  wall.note = "Fresh headless installs of KV299.EXE into C:\\KV as in the rows of the flushes below, of the sample "
              "release (" + std::to_string(sampleEntries) + " entries; " + Seconds(times.MedianOf(0)) +
              ", the bare install " + Seconds(times.MedianOf(1)) + ") and of the same with " +
              std::to_string(further) + " entries of " + Grouped(kManyEntryBytes) + " bytes more (" +
              std::to_string(manyEntries) + " entries; " + Seconds(times.MedianOf(2)) + ", the bare install " +
              Seconds(times.MedianOf(3)) + "), each against bench/bare_install_run.cpp on the same package: "
              "the difference between the two releases over the " + std::to_string(further) +
              " entries between them, the median of the runs' ratios.";
  rows.push_back(wall);
  Row cpu = rowOf(times.cpuSeconds, "CPU");
  cpu.note = "Processor time (user and system) of the same runs: " + Seconds(times.CpuMedianOf(0)) + " and " +
             Seconds(times.CpuMedianOf(2)) + " for the installs, " + Seconds(times.CpuMedianOf(1)) + " and " +
             Seconds(times.CpuMedianOf(3)) + " for the bare installs.";
  rows.push_back(cpu);
  return rows;
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--work" && hasValue) {
      options.work = argv[++i];
    } else if (arg == "--runs" && hasValue) {
      options.runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--rows" && hasValue) {
      options.rows.clear();
      std::stringstream list(argv[++i]);
      for (std::string name; std::getline(list, name, ',');) options.rows.insert(name);
    } else if (arg == "--keep") {
      options.keep = true;
    } else {
      throw std::invalid_argument("usage: kv_bench [--work DIR] [--runs N] [--rows selfx,extract,gif,size,memory,locks,entries,flush] "
                                  "[--keep]; not understood: " + arg);
    }
  }
  return options;
}

int Run(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  const Programs programs;
  fs::create_directories(options.work);
  const fs::path work = fs::canonical(options.work);
  std::vector<Row> rows;
  const bool wantsPackage = options.rows.count("selfx") || options.rows.count("extract");
  CrowdedPackage crowded;
  if (wantsPackage) {
    Say("building the crowded 256 MiB package in " + work.string());
    crowded = BuildCrowdedPackage(programs, work / "extract");
  }
  if (options.rows.count("selfx")) {
    for (Row& row : SelfExtractionRows(programs, crowded, work / "selfx", options.runs)) rows.push_back(std::move(row));
  }
  if (options.rows.count("extract")) {
    for (Row& row : ExtractionRows(programs, crowded, options.runs)) rows.push_back(std::move(row));
  }
  if (options.rows.count("gif")) {
    for (Row& row : GifRows(programs.logo, options.runs)) rows.push_back(std::move(row));
  }
  if (options.rows.count("size")) {
    for (Row& row : SizeRows(programs, work / "size")) rows.push_back(std::move(row));
  }
  if (options.rows.count("memory")) {
    for (Row& row : MemoryRows(programs, work / "memory", options.runs)) rows.push_back(std::move(row));
  }
  if (options.rows.count("locks")) {
    for (Row& row : LockRows(programs, work / "locks", options.runs)) rows.push_back(std::move(row));
  }
  if (options.rows.count("entries")) {
    for (Row& row : EntryRows(programs, work / "entries", options.runs)) rows.push_back(std::move(row));
  }
  if (options.rows.count("flush")) {
    for (Row& row : FlushRows(programs, work / "flush", options.runs)) rows.push_back(std::move(row));
  }
  PrintTable(rows, options.runs);
  if (!options.keep) fs::remove_all(work);
  return std::all_of(rows.begin(), rows.end(), [](const Row& row) { return row.Met(); }) ? 0 : 1;
}

}  // namespace

}  // namespace kv::bench

int main(int argc, char** argv) {
  try {
    return kv::bench::Run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kv_bench: %s\n", error.what());
    return 2;
  }
}
