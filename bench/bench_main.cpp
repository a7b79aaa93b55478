// The setup program measured against references on this machine, side by side in
// every run: the copy out of the setup executable and the extraction of every entry
// against cat, the GIF decoder against giflib, the program's size, and the peak
// memory of a whole install of a small and of a 256 MiB release.
//
//   kv_bench [--work DIR] [--runs N] [--rows selfx,extract,gif,size,memory] [--keep]
//
// The inputs (some 1.5 GB) are made in the work folder, on the drive whose speed is
// measured, and removed at the end unless --keep is given.
#include <unistd.h>

#include <algorithm>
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
  std::set<std::string> rows = {"selfx", "extract", "gif", "size", "memory"};
  bool keep = false;
};

struct Programs {
  fs::path setup = KV_BENCH_SETUP;
  fs::path kvpack = KV_BENCH_KVPACK;
  fs::path selfExtract = KV_BENCH_SELF_EXTRACT;
  fs::path extractAll = KV_BENCH_EXTRACT_ALL;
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
  std::vector<fs::path> files;  // in package order
  int entries = 0;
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
  for (int count = 255; count >= 1; --count) {
    const std::int64_t lastOffset = 4000 + (count - 1) * (kSmallEntryBytes + 1);
    const std::int64_t bigSize = kBigPackageBytes - lastOffset + 1;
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
      result.entries = count;
      break;
    }
    result.refusal = Text(folder / "kvpack.err");
  }
  if (result.entries == 0) throw std::runtime_error("kvpack builds no crowded package: " + result.refusal);
  if (static_cast<std::int64_t>(fs::file_size(result.package)) != kBigPackageBytes)
    throw std::runtime_error(result.package.string() + ": not 256 MiB long");
  while (!result.refusal.empty() && std::isspace(static_cast<unsigned char>(result.refusal.back())))
    result.refusal.pop_back();
  return result;
}

// ---- Rows ------------------------------------------------------------------------

// Times of several commands run side by side: every run runs each once, starting
// with another one each time, so that none always finds the caches as the one before
// left them. `tidy` runs after every command, untimed.
struct SideBySide {
  std::vector<std::vector<double>> seconds;  // per command, per run

  // The median of the per-run ratios of command `a` to command `b`.
  double Ratio(std::size_t a, std::size_t b) const {
    std::vector<double> ratios;
    for (std::size_t run = 0; run < seconds[a].size(); ++run) ratios.push_back(seconds[a][run] / seconds[b][run]);
    return Median(ratios);
  }
  double MedianOf(std::size_t command) const { return Median(seconds[command]); }
};

SideBySide RunSideBySide(int runs, const std::vector<std::function<double()>>& commands,
                         const std::function<void()>& tidy) {
  SideBySide result;
  result.seconds.resize(commands.size());
  for (int run = 0; run < runs; ++run) {
    for (std::size_t i = 0; i < commands.size(); ++i) {
      const std::size_t command = (static_cast<std::size_t>(run) + i) % commands.size();
      result.seconds[command].push_back(commands[command]());
      tidy();
    }
  }
  return result;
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

Row SelfExtractionRow(const Programs& programs, const CrowdedPackage& crowded, const fs::path& folder, int runs) {
  Say("self-extraction of the 256 MiB package");
  FreshFolder(folder);
  const fs::path exe = folder / "KV299.EXE";
  RunChildOk({{programs.kvpack.string(), "exe", programs.setup.string(), crowded.package.string(), exe.string()},
              folder, {}, "", folder.parent_path() / "kvpack-exe.err"});
  const fs::path ours = folder / "tobrek.pak";
  const fs::path theirs = folder / "cat.pak";
  Warm(exe);
  Warm(crowded.package);
  const auto selfExtract = [&] {
    return RunChildOk({{programs.selfExtract.string()}, folder, HeadlessOn(folder), "",
                       folder.parent_path() / "selfx.err"})
        .seconds;
  };
  selfExtract();
  if (!SameBytes(ours, crowded.package)) throw std::runtime_error(ours.string() + ": not the package's bytes");
  RemoveFile(ours);
  SettleDisk(folder);

  const SideBySide times = RunSideBySide(
      runs,
      {selfExtract,
       [&] { return RunChildOk({{programs.cat.string(), crowded.package.string()}, folder, {}, theirs, {}}).seconds; },
       [&] {
         return RunChildOk({{programs.dd.string(), "if=" + crowded.package.string(), "of=" + theirs.string(),
                             "bs=64K", "status=none"},
                            folder, {}, "", {}})
             .seconds;
       }},
      [&] {
        RemoveFile(ours);
        RemoveFile(theirs);
        SettleDisk(folder);
      });
  RemoveFile(exe);
  Row row = TimedRow("copy of a 256 MiB package out of KV299.EXE", times, 1.0, "<= 1.00");
  row.note = "cat copies with copy_file_range, inside the kernel, and never holds the bytes itself; the program "
             "must read every block into its buffer and write it out from there. A copy that does that with "
             "the fewest calls, dd bs=64K, takes " + TwoPlaces(times.Ratio(2, 1)) + " times cat here.";
  return row;
}

Row ExtractionRow(const Programs& programs, const CrowdedPackage& crowded, int runs) {
  Say("extraction of " + std::to_string(crowded.entries) + " entries");
  const fs::path drive = crowded.package.parent_path();
  const fs::path out = drive / "OUT";
  const fs::path theirs = drive / "cat.out";
  Warm(crowded.package);
  for (const fs::path& file : crowded.files) Warm(file);

  std::vector<std::string> catArgs = {programs.cat.string()};
  for (const fs::path& file : crowded.files) catArgs.push_back(file.string());

  const auto extract = [&] {
    fs::create_directories(out);
    return RunChildOk({{programs.extractAll.string()}, drive, HeadlessOn(drive), "", drive.parent_path() / "extract.err"})
        .seconds;
  };
  extract();
  for (const fs::path& file : crowded.files) {
    if (!SameBytes(out / file.filename(), file))
      throw std::runtime_error((out / file.filename()).string() + ": not the entry's bytes");
  }
  fs::remove_all(out);
  SettleDisk(drive);

  // One cat a file, each into a file of its own, as a shell loop would copy them.
  const auto catEach = [&] {
    fs::create_directories(out);
    double seconds = 0;
    for (const fs::path& file : crowded.files)
      seconds += RunChildOk({{programs.cat.string(), file.string()}, drive, {}, out / file.filename(), {}}).seconds;
    return seconds;
  };
  const SideBySide times = RunSideBySide(
      runs, {extract, [&] { return RunChildOk({catArgs, drive, {}, theirs, {}}).seconds; }, catEach},
      [&] {
        fs::remove_all(out);
        RemoveFile(theirs);
        SettleDisk(drive);
      });
  Row row = TimedRow("extraction of all " + std::to_string(crowded.entries) + " entries of a 256 MiB package", times,
                     1.25, "<= 1.25");
  row.note = std::to_string(crowded.entries) + " entries are the most a header holds (" + crowded.refusal + "); " +
             std::to_string(crowded.entries - 1) + " of " + std::to_string(kSmallEntryBytes) +
             " bytes and one of the rest. The reference is one cat of the same files into one file; one cat a "
             "file, each into a file of its own, takes " + TwoPlaces(times.Ratio(2, 1)) +
             " times that. Each extraction reads and checks the header, looks its names up in the folder "
             "several times and writes a temporary copy that it renames, and the copy of the large entry "
             "itself costs what the row above says.";
  return row;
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
  RunChildOk({{programs.kvpack.string(), "build", (folder / "manifest.txt").string(), (folder / "tobrek.pak").string()},
              folder, {}, "", folder / "kvpack.err"});
  RunChildOk({{programs.kvpack.string(), "exe", programs.setup.string(), (folder / "tobrek.pak").string(), exe.string()},
              folder, {}, "", folder / "kvpack.err"});
  RemoveFile(folder / "tobrek.pak");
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
      throw std::invalid_argument("usage: kv_bench [--work DIR] [--runs N] [--rows selfx,extract,gif,size,memory] "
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
  if (options.rows.count("selfx")) rows.push_back(SelfExtractionRow(programs, crowded, work / "selfx", options.runs));
  if (options.rows.count("extract")) rows.push_back(ExtractionRow(programs, crowded, options.runs));
  if (options.rows.count("gif")) {
    for (Row& row : GifRows(programs.logo, options.runs)) rows.push_back(std::move(row));
  }
  if (options.rows.count("size")) {
    for (Row& row : SizeRows(programs, work / "size")) rows.push_back(std::move(row));
  }
  if (options.rows.count("memory")) {
    for (Row& row : MemoryRows(programs, work / "memory", options.runs)) rows.push_back(std::move(row));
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
