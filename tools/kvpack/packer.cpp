/*
 * Builds packages from manifests, joins them to the setup program, and opens, checks and unpacks
 * them. Manifest lines become entries, LayOut gives each entry its 1-based position and makes the
 * header's three lists, and BuildPackage writes header, zeros, files and checksum list in that
 * order. In the other direction OpenPackage decodes and checks the header, and its callers look at
 * check.fault before they use the entries. File sizes are taken when the manifest is read and the
 * layout rests on them, so the files must keep their sizes until the package is written.
 */
#include "packer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "checksum_entry.h"
#include "output_file.h"
#include "package/checksum_list.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "setup_program_check.h"
#include "startup/setup_program_mark.h"

namespace kv::pack {

namespace {

constexpr std::int64_t kZeroAreaStart = kPackageHeaderSize + 1;  // 3143, 1-based
// Positions count from 1, so the package at position 800,000 has 799,999 bytes before it.
constexpr std::int64_t kExePackageOffset = kPackageStartInExe - 1;
constexpr std::size_t kChunk = 65536;

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The carriage return counts as a blank, so a manifest with DOS line ends reads the same. Text of
// blanks alone gives an empty string.
std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

std::string SystemError(const std::filesystem::path& path, const char* what) {
  return path.string() + ": " + what + ": " + std::strerror(errno);
}

// A host file opened for reading at byte offsets; never reads past what it is asked.
class InputFile {
 public:
  explicit InputFile(const std::filesystem::path& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw PackError(SystemError(path, "cannot open"));
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
      const std::string message = S_ISREG(info.st_mode) ? SystemError(path, "cannot read")
                                                        : path.string() + ": not a regular file";
      ::close(fd_);
      throw PackError(message);
    }
    // Taken once, at opening; BuildPackage compares it with the size the manifest entry was given.
    size_ = info.st_size;
  }
  ~InputFile() { ::close(fd_); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::int64_t size() const { return size_; }

  // Exactly `size` bytes from 0-based `offset`, or a PackError when the file ends first.
  void ReadExactly(std::int64_t offset, void* buffer, std::size_t size) const {
    char* out = static_cast<char*>(buffer);
    while (size > 0) {
      // pread leaves the descriptor's own position alone, so reads may come in any order and the
      // method can be const.
      const ssize_t got = ::pread(fd_, out, size, offset);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw PackError(SystemError(path_, "read failed"));
      if (got == 0) throw PackError(path_.string() + ": ended before byte " + std::to_string(offset + 1));
      out += got;
      offset += got;
      size -= static_cast<std::size_t>(got);
    }
  }

  // Copies `count` bytes from 0-based `offset` to `out`, and to `checksum` when given.
  void CopyTo(OutputFile& out, std::int64_t offset, std::int64_t count, const Progress& progress = {},
              std::int64_t total = 0, EntryChecksum* checksum = nullptr) const {
    std::vector<char> buffer(kChunk);
    while (count > 0) {
      const std::size_t chunk = static_cast<std::size_t>(std::min<std::int64_t>(count, kChunk));
      ReadExactly(offset, buffer.data(), chunk);
      if (checksum) checksum->Add(buffer.data(), chunk);
      out.Write(buffer.data(), chunk);
      offset += static_cast<std::int64_t>(chunk);
      count -= static_cast<std::int64_t>(chunk);
      // Progress is counted over the whole output, not over this copy, so a percentage runs on
      // from one entry to the next. An empty file makes no call.
      if (progress) progress(out.written(), total);
    }
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  std::int64_t size_ = 0;
};

// Where each entry goes under the packing rule, and the lists that describe it.
struct Layout {
  std::vector<std::int64_t> offsets;
  std::string names, offsetText, sizeText;
  // The 1-based position at which the next entry will start.
  std::int64_t nextFree = kFirstEntryPosition;
  std::int64_t length = 0;  // the package ends with the last file's last byte
};

void AppendElement(std::string* list, std::string_view element) {
  if (!list->empty()) *list += ' ';
  *list += element;
}

// Lays out the entries; calls `fail(index, message)` for the first one that breaks a
// limit of the header (which throws).
template <typename Fail>
Layout LayOut(const std::vector<ManifestEntry>& entries, Fail fail) {
  // Two files of 10 and 5 bytes show the rule: the first starts at 4000, its spare byte is 4010,
  // the second starts at 4011 and ends at 4015, and the next free position is 4017. The package is
  // then 4015 bytes long. `fail` has to throw, as the loop would otherwise go on past the limit.
  Layout layout;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i >= static_cast<std::size_t>(kMaxListElements))
      fail(i, "more than " + std::to_string(kMaxListElements) + " entries");
    const std::int64_t offset = layout.nextFree;
    layout.offsets.push_back(offset);
    AppendElement(&layout.names, entries[i].name);
    AppendElement(&layout.offsetText, std::to_string(offset));
    AppendElement(&layout.sizeText, std::to_string(entries[i].size));
    // All three lists are measured after each entry, so the index handed to `fail` is that of the
    // entry that made a list too long. Any of the three may fill up first, depending on the names,
    // positions and sizes.
    for (const auto& [list, what] : {std::pair{&layout.names, "name"}, std::pair{&layout.offsetText, "offset"},
                                     std::pair{&layout.sizeText, "size"}}) {
      if (list->size() > static_cast<std::size_t>(kHeaderListSize))
        fail(i, std::string("the ") + what + " list would be " + std::to_string(list->size()) +
                    " characters long, over the limit of " + std::to_string(kHeaderListSize));
    }
    layout.nextFree = offset + entries[i].size + 1;
    // The next free position is tested and not the length, because it is the larger number and the
    // header keeps it in 32 bits. MakeHeader's cast relies on this.
    if (layout.nextFree > std::numeric_limits<std::int32_t>::max())
      fail(i, "the package would grow past the 2 GiB its positions can address");
  }
  // The next free position lies past a spare byte that is not written after the last file, hence
  // two less: 4017 gives 4015. The callers refuse an empty list of entries beforehand.
  layout.length = layout.nextFree - 2;
  return layout;
}

// The rest of the field is blanks, and the length tells how much of it is text. The copy has no
// check of its own: LayOut has already refused text longer than the field.
void FillList(std::array<char, kHeaderListSize>* field, std::int16_t* length, const std::string& text) {
  field->fill(' ');
  std::copy(text.begin(), text.end(), field->begin());
  *length = static_cast<std::int16_t>(text.size());
}

PackageHeader MakeHeader(const Layout& layout) {
  PackageHeader header;
  header.banner.fill(' ');
  std::copy(kBanner.begin(), kBanner.end(), header.banner.begin());
  FillList(&header.nameList, &header.nameListLength, layout.names);
  FillList(&header.offsetList, &header.offsetListLength, layout.offsetText);
  FillList(&header.sizeList, &header.sizeListLength, layout.sizeText);
  header.nextFreePosition = static_cast<std::int32_t>(layout.nextFree);
  return header;
}

std::string EntryLabel(std::size_t index, const PackageEntry& entry) {
  return "entry " + std::to_string(index + 1) + " (" + Cp437ToUtf8(entry.name) + ")";
}

}  // namespace

namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Every fault of one manifest line (`where` is "manifest.txt:7: "), into `faults`;
// the entry when the line names one, whether or not its file can be read.
std::optional<ManifestEntry> ReadManifestLine(const std::string& line, int lineNumber, const std::string& where,
                                              const std::filesystem::path& baseDir,
                                              const std::vector<ManifestEntry>& earlier,
                                              std::vector<std::string>* faults) {
  // The line comes trimmed, so the shortest one that passes has three characters, such as "0 A". A
  // digit written straight against the name, as in "0TOBREK.GIF", is refused.
  if (line.size() < 3 || !std::isdigit(static_cast<unsigned char>(line[0])) || (line[1] != ' ' && line[1] != '\t')) {
    faults->push_back(where + "expected a component digit, a blank and a file path");
    return std::nullopt;
  }
  ManifestEntry entry;
  entry.line = lineNumber;
  entry.file = Trim(line.substr(2));
  if (entry.file.is_relative()) entry.file = baseDir / entry.file;

  // The name first: what the package would be called, and whether the file is there
  // are separate faults, and both are said.
  const std::string hostName = entry.file.filename().string();
  // When this ends up false no entry is returned, but the file is still looked at below, so that
  // one run shows both faults.
  bool named = false;
  if (!IsAscii(hostName)) {
    // Host names are UTF-8; the setup program reads entry names as CP437 text, so each
    // byte of such a name would become a character of its own.
    faults->push_back(where + "\"" + hostName + "\" is not an ASCII file name; the setup program reads entry " +
                      "names as DOS code page 437 and would install it as \"" + Cp437ToUtf8(Upper(hostName)) +
                      "\"; rename the file");
  } else if (const std::string fileName = Upper(hostName); !IsValidDosFileName(fileName)) {
    faults->push_back(where + "\"" + hostName + "\" is not a valid DOS 8.3 file name");
  } else {
    // Only the last part of the path counts: the line "0 art/tobrek.gif" gives "0TOBREK.GIF".
    entry.name = line[0] + fileName;
    named = true;
    if (entry.name == kChecksumListName) {
      faults->push_back(where + "entry " + entry.name +
                        " has the name of the checksum list kvpack adds to every package; rename the file");
      named = false;
    }
    // The digit is part of the comparison, so 0TOBREK.GIF and 1TOBREK.GIF may stand side by side.
    // A repeated line is not added to `earlier`, so a name on three lines is reported for the
    // second and the third, both against the first.
    for (const ManifestEntry& other : earlier) {
      if (named && other.name == entry.name) {
        faults->push_back(where + "entry " + entry.name + " is already on line " + std::to_string(other.line));
        named = false;
      }
    }
  }

  std::error_code error;
  // With an error_code a missing file comes back as a status and not as an exception, so it
  // becomes one more fault of the line and the reading goes on.
  const auto status = std::filesystem::status(entry.file, error);
  entry.fileReadable = false;
  if (!std::filesystem::exists(status)) {
    faults->push_back(where + entry.file.string() + ": no such file");
  } else if (!std::filesystem::is_regular_file(status)) {
    faults->push_back(where + entry.file.string() + ": not a regular file");
  } else if (::access(entry.file.c_str(), R_OK) != 0) {
    faults->push_back(where + SystemError(entry.file, "cannot be read"));
  } else {
    entry.fileReadable = true;
    entry.size = static_cast<std::int64_t>(std::filesystem::file_size(entry.file));
  }
  // A file that cannot be read still gives an entry, of size 0 and with fileReadable false, so
  // that later lines are compared with its name too.
  if (!named) return std::nullopt;
  return entry;
}

}  // namespace

ManifestReading ReadManifestLines(std::string_view text, const std::filesystem::path& baseDir,
                                  const std::string& manifestName) {
  ManifestReading reading;
  int lineNumber = 0;
  std::size_t start = 0;
  // The comparison lets in a last line without a line feed. For the four characters "0 A" and a
  // line feed, the second round starts at 4, finds an empty line and sets `start` to 5, which ends
  // the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    // Counted before blank and comment lines are skipped, so the number is the one an editor
    // shows.
    ++lineNumber;
    // A # opens a comment only as the first character after the blanks; further on it belongs to
    // the path.
    if (line.empty() || line[0] == '#') continue;
    const std::string where = manifestName + ":" + std::to_string(lineNumber) + ": ";
    if (auto entry = ReadManifestLine(line, lineNumber, where, baseDir, reading.entries, &reading.faults)) {
      reading.entries.push_back(std::move(*entry));
    }
  }
  return reading;
}

void CheckManifestLayout(const std::vector<ManifestEntry>& entries, const std::string& manifestName) {
  if (entries.empty()) throw PackError(manifestName + ": no entries");
  // Run only for the limits it tests; the layout is dropped. The checksum list is not among these
  // entries, so CheckPackageHeaderOf has to test whether that fits as well.
  LayOut(entries, [&](std::size_t index, const std::string& message) {
    throw PackError(manifestName + ":" + std::to_string(entries[index].line) + ": " + message);
  });
}

ManifestReading ReadManifestFile(const std::filesystem::path& manifest) {
  std::ifstream in(manifest, std::ios::binary);
  if (!in) throw PackError(SystemError(manifest, "cannot open the manifest"));
  std::ostringstream text;
  text << in.rdbuf();
  return ReadManifestLines(text.str(), manifest.parent_path(), manifest.string());
}

namespace {

// For callers that want sound entries or none: the collected faults become one exception, each on
// a line of its own.
std::vector<ManifestEntry> SoundEntries(const ManifestReading& reading) {
  if (reading.faults.empty()) return reading.entries;
  std::string message;
  for (const std::string& fault : reading.faults) message += (message.empty() ? "" : "\n") + fault;
  throw PackError(message);
}

}  // namespace

std::vector<ManifestEntry> ParseManifest(std::string_view text, const std::filesystem::path& baseDir,
                                         const std::string& manifestName) {
  std::vector<ManifestEntry> entries = SoundEntries(ReadManifestLines(text, baseDir, manifestName));
  CheckManifestLayout(entries, manifestName);
  return entries;
}

std::vector<ManifestEntry> ReadManifest(const std::filesystem::path& manifest) {
  std::vector<ManifestEntry> entries = SoundEntries(ReadManifestFile(manifest));
  CheckManifestLayout(entries, manifest.string());
  return entries;
}

namespace {

// The layout of `manifestEntries` with the checksum list kvpack adds as the last
// entry, once the setup program's own header check accepts it.
Layout CheckedLayout(const std::vector<ManifestEntry>& entries, const std::filesystem::path& out) {
  // The entries must come from EntriesWithList: the list is then the last one, and there is at
  // least one entry, so the subtraction cannot wrap round.
  const std::size_t listIndex = entries.size() - 1;
  const Layout layout = LayOut(entries, [&](std::size_t index, const std::string& message) {
    // The list is in no manifest, so when it is the entry over a limit the message explains where
    // it comes from and what to leave out.
    if (index == listIndex) throw PackError(out.string() + ": " + NoRoomForChecksumList(message));
    throw PackError(out.string() + ": " + entries[index].name + ": " + message);
  });
  // What we write must be what every reader accepts.
  if (const PackageCheck check = CheckPackage(MakeHeader(layout), layout.length); check.fault)
    throw PackError(out.string() + ": the package would be refused: " + *check.fault);
  return layout;
}

std::vector<ManifestEntry> EntriesWithList(const std::vector<ManifestEntry>& manifestEntries,
                                           const std::filesystem::path& out) {
  if (manifestEntries.empty()) throw PackError(out.string() + ": a package needs at least one entry");
  // The checksum list is the last entry: its bytes are made as the others are written.
  return WithChecksumList(manifestEntries);
}

}  // namespace

void CheckPackageHeaderOf(const std::vector<ManifestEntry>& entries, const std::filesystem::path& out) {
  // Called for its exceptions alone: it refuses what BuildPackage would refuse for its layout,
  // before an output file exists.
  CheckedLayout(EntriesWithList(entries, out), out);
}

void BuildPackage(const std::vector<ManifestEntry>& manifestEntries, const std::filesystem::path& out,
                  const Progress& progress) {
  const std::vector<ManifestEntry> entries = EntriesWithList(manifestEntries, out);
  const std::size_t listIndex = entries.size() - 1;
  const Layout layout = CheckedLayout(entries, out);
  const PackageHeader header = MakeHeader(layout);

  // Made after the layout has passed, so a refused one does not touch the output folder.
  OutputFile file(out);
  const auto bytes = EncodePackageHeader(header);
  file.Write(bytes.data(), bytes.size());
  // Fills positions 3143 to 3999, 857 bytes, so that the first file starts at 4000.
  file.WriteZeros(kFirstEntryPosition - kZeroAreaStart);
  std::vector<std::uint64_t> checksums(entries.size(), 0);
  EntryChecksum checksum;
  for (std::size_t i = 0; i < listIndex; ++i) {
    const ManifestEntry& entry = entries[i];
    InputFile input(entry.file);
    // The header with this entry's size and the positions after it is already written, so another
    // size would shift every later entry off its position.
    if (input.size() != entry.size)
      throw PackError(entry.file.string() + ": changed size while the package was built");
    checksum.Reset();
    input.CopyTo(file, 0, entry.size, progress, layout.length, &checksum);
    checksums[i] = checksum.Value();
    // The spare byte of the packing rule. The file before the list gets one too; the list, as the
    // last entry, has none after it.
    file.WriteZeros(1);
  }
  std::vector<PackageEntry> stored;
  for (const ManifestEntry& entry : entries) stored.push_back({entry.name, 0, entry.size});
  // The list's own place in `checksums` is still 0, as the loop stopped before it.
  const std::string list = FormatChecksumList(stored, listIndex, checksums);
  // The size in the header was worked out from the names and sizes before the checksums were
  // known, and the text has to come out at just that length.
  if (static_cast<std::int64_t>(list.size()) != entries[listIndex].size)
    throw PackError(out.string() + ": the checksum list came out at an unexpected length");
  file.Write(list.data(), list.size());
  // A last comparison with the layout before Commit: thrown here, the exception drops the
  // temporary file and leaves an earlier package as it was.
  if (file.written() != layout.length) throw PackError(out.string() + ": wrote an unexpected length");
  if (progress) progress(file.written(), layout.length);
  file.Commit(0666);
}

// Gives pairs of indexes, the earlier first, whose names differ in the digit but agree after it in
// any case: "0TOBREK.GIF" and "1tobrek.gif" give (0, 1). Names with the same digit are passed
// over, as are names too short to have anything after it.
std::vector<std::pair<std::size_t, std::size_t>> SharedFileNames(const std::vector<std::string>& names) {
  std::vector<std::pair<std::size_t, std::size_t>> shared;
  for (std::size_t later = 0; later < names.size(); ++later) {
    for (std::size_t earlier = 0; earlier < later; ++earlier) {
      const std::string_view a = names[earlier], b = names[later];
      if (a.size() < 2 || b.size() < 2 || a[0] == b[0]) continue;
      if (dos::UpperCp437(a.substr(1)) == dos::UpperCp437(b.substr(1))) shared.emplace_back(earlier, later);
    }
  }
  return shared;
}

// Goes by the name alone, in any case, and does not look into the file. OpenPackage uses it to
// decide where the package starts.
bool IsSetupExecutableName(const std::filesystem::path& path) {
  const std::string name = Upper(path.filename().string());
  return name.size() >= 4 && name.compare(name.size() - 4, 4, ".EXE") == 0;
}

// A faulty header is not thrown but left in check.fault, so that the caller can report it along
// with other findings. Only a file that cannot be opened or read, or is too short for a header,
// throws.
OpenedPackage OpenPackage(const std::filesystem::path& path) {
  InputFile input(path);
  OpenedPackage package;
  package.path = path;
  package.start = IsSetupExecutableName(path) ? kExePackageOffset : 0;
  // The least is 3142 bytes for a package and 803,141 for a setup executable.
  if (input.size() < package.start + kPackageHeaderSize) {
    throw PackError(path.string() + ": " + std::to_string(input.size()) + " bytes, too short to hold a package" +
                    (package.start > 0 ? " at position 800,000" : " header"));
  }
  package.length = input.size() - package.start;
  std::array<std::uint8_t, kPackageHeaderSize> bytes{};
  input.ReadExactly(package.start, bytes.data(), bytes.size());
  package.header = DecodePackageHeader(bytes);
  package.check = CheckPackage(package.header, package.length);
  return package;
}

// Returns the first fault found, and the order matters: each step relies on the ones before it,
// from the header through the zeros, the positions and the end of the package to the checksums.
std::optional<std::string> FindPackageFault(const OpenedPackage& package) {
  if (package.check.fault) return package.check.fault;
  const std::vector<PackageEntry>& entries = package.check.entries;
  if (entries.empty()) return "the package holds no entries";
  InputFile input(package.path);
  auto byteAt = [&](std::int64_t position) {  // 1-based within the package
    std::uint8_t byte = 0;
    input.ReadExactly(package.start + position - 1, &byte, 1);
    return byte;
  };

  // Tested first because reading the zeros of a shorter package would throw, where this function
  // should return a fault.
  if (package.length < kFirstEntryPosition - 1)
    return "the package is " + std::to_string(package.length) + " bytes long and ends before position 4000";
  std::vector<std::uint8_t> zeros(static_cast<std::size_t>(kFirstEntryPosition - kZeroAreaStart));
  input.ReadExactly(package.start + kZeroAreaStart - 1, zeros.data(), zeros.size());
  if (const auto it = std::find_if(zeros.begin(), zeros.end(), [](std::uint8_t b) { return b != 0; });
      it != zeros.end())
    return "position " + std::to_string(kZeroAreaStart + (it - zeros.begin())) + " between the header and 4000 is not zero";

  std::int64_t expected = kFirstEntryPosition;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const PackageEntry& entry = entries[i];
    // The stored offset must be the very one LayOut would give, so gaps, overlaps and entries out
    // of order all show up here.
    if (entry.offset != expected) {
      return EntryLabel(i, entry) + " starts at " + std::to_string(entry.offset) + ", expected " +
             std::to_string(expected) +
             (i == 0 ? " (the first file)" : " (one spare byte after " + EntryLabel(i - 1, entries[i - 1]) + ")");
    }
    const std::int64_t spare = entry.offset + entry.size;
    // The spare byte is read only when it lies inside the package; the length test after the loop
    // reports a package that ends too early. The last file has no spare byte to look at.
    if (i + 1 < entries.size() && spare <= package.length && byteAt(spare) != 0)
      return "the spare byte at position " + std::to_string(spare) + " after " + EntryLabel(i, entry) + " is not zero";
    expected = spare + 1;
  }
  const PackageEntry& last = entries.back();
  // An empty last file ends one before its own start: at offset 4011 with size 0 this is 4010, the
  // spare byte of the file before it.
  const std::int64_t lastByte = last.offset + last.size - 1;
  if (package.length != lastByte) {
    return "the package is " + std::to_string(package.length) + " bytes long, but its last file ends at position " +
           std::to_string(lastByte);
  }
  // The same distance as in LayOut: a last byte at 4015 goes with a next free position of 4017.
  if (package.header.nextFreePosition != lastByte + 2) {
    return "the next free position is " + std::to_string(package.header.nextFreePosition) + ", expected " +
           std::to_string(lastByte + 2);
  }
  // Comes last because it reads entries by the offsets and sizes proved above.
  return FindChecksumFault(package);
}

namespace {

// For a name given without its component digit ("TOBREK.GIF"), the entries it may
// mean ("; entry names begin with their component digit: 0TOBREK.GIF"); "" when none.
std::string EntriesMeant(const std::vector<PackageEntry>& entries, std::string_view name) {
  const std::string wanted = dos::UpperCp437(name);
  std::string meant;
  for (const PackageEntry& entry : entries) {
    if (entry.name.size() < 2 || dos::UpperCp437(std::string_view(entry.name).substr(1)) != wanted) continue;
    // Each component that has the file is named, so a name shared by two of them gives both
    // entries to choose from.
    meant += (meant.empty() ? "" : ", ") + Cp437ToUtf8(entry.name);
  }
  if (meant.empty()) return {};
  return "; entry names begin with their component digit: " + meant;
}

// What to take instead of a setup program over the limit: the size-optimised one of
// the same build, which a sanitize or Debug build makes in shipped/ beside its own.
std::string SmallerProgramFor(const std::filesystem::path& program) {
  const std::filesystem::path shipped = program.parent_path() / "shipped" / program.filename();
  std::error_code error;
  // With an error_code a folder that cannot be looked into counts as one without the program, and
  // the general advice below is given.
  if (std::filesystem::is_regular_file(shipped, error)) {
    return "; take the size-optimised program of the same build, " + shipped.string();
  }
  return "; a sanitize or Debug build is larger than the program that ships: take the size-optimised program of "
         "the same build, build/<dir>/shipped/kvsetup (or build/release/kvsetup)";
}

}  // namespace

void BuildSetupExecutable(const std::filesystem::path& program, const std::filesystem::path& package,
                          const std::filesystem::path& out) {
  InputFile programFile(program);
  // Whether it is the setup program at all comes first (a sanitized build of it is
  // larger than the limit); a file too large for any build of it is not read.
  constexpr std::int64_t kLargestProgramRead = 64 << 20;
  std::vector<std::uint8_t> bytes;
  // A larger file leaves `bytes` empty, but the size test that follows refuses it, so the code
  // after that has the whole program in `bytes`.
  if (programFile.size() <= kLargestProgramRead) {
    bytes.resize(static_cast<std::size_t>(programFile.size()));
    programFile.ReadExactly(0, bytes.data(), bytes.size());
    if (const auto why = NotTheSetupProgram(bytes)) throw PackError(program.string() + ": " + *why);
  }
  // A program of 799,999 bytes still fits, with no zeros after it; one of 800,000 would cover the
  // package's first byte.
  if (programFile.size() >= kExePackageOffset + 1) {
    throw PackError(program.string() + ": " + std::to_string(programFile.size()) +
                    " bytes; the program must stay below 800,000 bytes, where the package starts" +
                    SmallerProgramFor(program));
  }
  const OpenedPackage opened = OpenPackage(package);
  if (opened.check.fault) throw PackError(package.string() + ": " + *opened.check.fault);
  // HeaderAndListDigestOf leaves a list of the wrong size out of the digest, so such a package is
  // refused before the stamp is made. A package without a list goes through.
  if (const auto index = FindChecksumList(opened.check.entries)) {
    if (auto fault = ChecksumListSizeFault(opened.check.entries, *index))
      throw PackError(package.string() + ": " + *fault);
  }
  InputFile packageFile(package);

  // The program holds the digest of the package's header and list from now on, so
  // that it knows any change to them, whichever part of them it is.
  PutStamp(bytes, *StampOffset(bytes), StampFor(HeaderAndListDigestOf(opened)));
  OutputFile file(out);
  file.Write(bytes.data(), bytes.size());
  // A program of 500,000 bytes is followed by 299,999 zeros, which puts the package at position
  // 800,000.
  file.WriteZeros(kExePackageOffset - programFile.size());
  // `package` may itself be a setup executable: start and length then pick out the package inside
  // it, without its program.
  packageFile.CopyTo(file, opened.start, opened.length);
  file.Commit(0777);
}

std::vector<std::filesystem::path> ExtractEntries(const std::filesystem::path& package,
                                                  const std::filesystem::path& dir,
                                                  const std::vector<std::string>& names) {
  const OpenedPackage opened = OpenPackage(package);
  if (opened.check.fault) throw PackError(package.string() + ": " + *opened.check.fault);
  const std::vector<PackageEntry>& entries = opened.check.entries;

  // As in the setup program, the first entry of a name wins: a later one of the same
  // name (in any case) could never be extracted there, and must not overwrite it here.
  const auto firstNamed = [&entries](std::string_view name) {
    const std::string wanted = dos::UpperCp437(name);
    return std::find_if(entries.begin(), entries.end(),
                        [&wanted](const PackageEntry& entry) { return dos::UpperCp437(entry.name) == wanted; });
  };
  // The pointers lead into the entries of `opened`, which is const and outlives them.
  std::vector<const PackageEntry*> chosen;
  if (names.empty()) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      // An entry that is not the first of its name finds the earlier one instead of itself and is
      // left out.
      if (firstNamed(it->name) == it) chosen.push_back(&*it);
    }
  } else {
    for (const std::string& name : names) {
      const auto it = firstNamed(name);
      if (it == entries.end()) throw PackError(package.string() + ": no entry named " + Cp437ToUtf8(name) +
                                               EntriesMeant(entries, name));
      // An entry asked for twice, even in different case, is written once.
      if (std::find(chosen.begin(), chosen.end(), &*it) == chosen.end()) chosen.push_back(&*it);
    }
  }

  // Entries of two components may share a file name (the setup program puts
  // component 0 elsewhere), but in one folder the second would replace the first.
  std::vector<std::string> chosenNames;
  for (const PackageEntry* entry : chosen) chosenNames.push_back(entry->name);
  // Settled before the folder is made, so a refusal leaves nothing behind. Only the first clashing
  // pair is named.
  if (const auto shared = SharedFileNames(chosenNames); !shared.empty()) {
    const auto [first, second] = shared.front();
    throw PackError(package.string() + ": entries " + Cp437ToUtf8(chosenNames[first]) + " and " +
                    Cp437ToUtf8(chosenNames[second]) + " would both be written to " +
                    (dir / Cp437ToUtf8(chosenNames[first].substr(1))).string() +
                    "; extract them one at a time, each into its own folder");
  }

  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error || !std::filesystem::is_directory(dir))
    throw PackError(dir.string() + ": cannot make the folder" + (error ? ": " + error.message() : ""));

  InputFile input(package);
  std::vector<std::filesystem::path> written;
  for (const PackageEntry* entry : chosen) {
    // Host names are UTF-8: a CP437 name lands where the DOS layer would show it.
    const std::filesystem::path target = dir / Cp437ToUtf8(entry->name.substr(1));
    OutputFile file(target);
    input.CopyTo(file, opened.start + entry->offset - 1, entry->size);
    // Each file is put in place on its own: when a later one fails, those already written stay,
    // and only the unfinished one is removed.
    file.Commit(0666);
    written.push_back(target);
  }
  return written;
}

}  // namespace kv::pack
