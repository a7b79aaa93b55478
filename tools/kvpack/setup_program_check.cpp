/*
 * Recognises the setup program by an ELF note in its file and reads, writes and judges the package
 * stamp that the note carries. NotTheSetupProgram is the gate: it checks the ELF header, then that
 * the tables and segments end inside the bytes, and only then lets FindMark walk the notes.
 * StampOffset passes through that gate and gives the offset that StampAt and PutStamp need, as
 * these two check no bounds themselves. StampFinding joins the pieces, comparing the stamp with a
 * digest taken from the package. No state is kept between calls.
 */
#include "setup_program_check.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>
#include <string_view>

#include "checksum_entry.h"
#include "pack_error.h"
#include "package/checksum_list.h"
#include "package/package_format.h"
#include "startup/setup_program_mark.h"

namespace kv::pack {

namespace {

// A copy of the T at `offset`, or nothing when it does not lie wholly inside `bytes`.
template <typename T>
std::optional<T> ReadAt(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  // The offset is compared first, so the subtraction cannot wrap; adding sizeof(T) to a huge
  // offset could.
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return std::nullopt;
  T value;
  // Copied rather than cast, because an offset named by a header need not be aligned for T.
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// Accepts only little-endian 64-bit files, since the fields are used without byte swapping. The
// entry size must match too, because the program header loops step by sizeof(Elf64_Phdr).
std::optional<Elf64_Ehdr> ElfHeader(std::span<const std::uint8_t> bytes) {
  const auto header = ReadAt<Elf64_Ehdr>(bytes, 0);
  if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64 ||
      header->e_ident[EI_DATA] != ELFDATA2LSB || header->e_phentsize != sizeof(Elf64_Phdr))
    return std::nullopt;
  return header;
}

// Note names and descriptions are padded to 4 bytes: 5 becomes 8, 4 stays 4. The 64-bit parameter
// keeps a 32-bit size close to its maximum from wrapping to 0.
std::uint64_t RoundUp4(std::uint64_t size) { return (size + 3) / 4 * 4; }

// Where `size` bytes from `offset` end, or UINT64_MAX when that cannot be counted:
// the headers are outside input and may name any numbers.
std::uint64_t EndOf(std::uint64_t offset, std::uint64_t size) {
  // A sum that would wrap to a small number would pass the later range checks; UINT64_MAX fails
  // them.
  return offset <= UINT64_MAX - size ? offset + size : UINT64_MAX;
}

enum class MarkFound { kNone, kThisVersion, kOtherVersion };

// The version and description mean something only when `found` is not kNone.
struct MarkSearch {
  MarkFound found = MarkFound::kNone;
  std::uint32_t version = 0;
  std::uint64_t description = 0;  // offset of the mark's description in the notes
};

// Walks the notes of one PT_NOTE segment; stops at the first note that does not fit.
// Every version's description starts with its version number; this version's is a
// SetupMarkDescription, and one of another size is no mark of it.
MarkSearch FindMarkIn(std::span<const std::uint8_t> notes) {
  constexpr std::string_view kOwner(kSetupMarkOwner, sizeof kSetupMarkOwner);  // with its NUL
  std::uint64_t at = 0;
  while (const auto note = ReadAt<Elf64_Nhdr>(notes, at)) {
    const std::uint64_t owner = at + sizeof(Elf64_Nhdr);
    const std::uint64_t description = owner + RoundUp4(note->n_namesz);
    const std::uint64_t next = description + RoundUp4(note->n_descsz);
    // This must come before the name and the description are touched: it proves that both, padding
    // included, lie inside the notes.
    if (next > notes.size()) break;
    const std::string_view name(reinterpret_cast<const char*>(notes.data() + owner), note->n_namesz);
    if (name == kOwner && note->n_type == kSetupMarkType && note->n_descsz >= sizeof(std::uint32_t)) {
      // The dereference always finds a value: the description has at least 4 bytes and ends inside
      // the notes.
      const std::uint32_t version = *ReadAt<std::uint32_t>(notes, description);
      if (version != kSetupMarkVersion) return {MarkFound::kOtherVersion, version, description};
      if (note->n_descsz == sizeof(SetupMarkDescription)) return {MarkFound::kThisVersion, version, description};
    }
    // Moves on by at least the note header's size, even for an empty name and description, so the
    // walk ends.
    at = next;
  }
  return {};
}

// The mark of `program`, whose headers lie inside it (NotTheSetupProgram has seen to
// that), with its description's offset in `program`.
MarkSearch FindMark(std::span<const std::uint8_t> program) {
  const auto header = ElfHeader(program);
  if (!header) return {};
  for (std::uint16_t i = 0; i < header->e_phnum; ++i) {
    const auto segment = ReadAt<Elf64_Phdr>(program, EndOf(header->e_phoff, std::uint64_t{i} * sizeof(Elf64_Phdr)));
    if (!segment || segment->p_type != PT_NOTE) continue;
    MarkSearch search = FindMarkIn(program.subspan(segment->p_offset, segment->p_filesz));
    // A program can have several note segments, so one without the mark does not end the search.
    if (search.found == MarkFound::kNone) continue;
    // FindMarkIn counts from the start of the segment; a mark at 32 in a segment at 512 lies at
    // 544 in the program.
    search.description += segment->p_offset;
    return search;
  }
  return {};
}

}  // namespace

// Takes the furthest end, not a sum, as segments may overlap the tables. With 10 program headers
// at 64 and nothing further on, the extent is 64 + 10 * 56 = 624.
std::optional<std::uint64_t> ElfProgramExtent(std::span<const std::uint8_t> bytes) {
  const auto header = ElfHeader(bytes);
  if (!header) return std::nullopt;
  std::uint64_t extent = sizeof(Elf64_Ehdr);
  extent = std::max(extent, EndOf(header->e_phoff, std::uint64_t{header->e_phnum} * header->e_phentsize));
  extent = std::max(extent, EndOf(header->e_shoff, std::uint64_t{header->e_shnum} * header->e_shentsize));
  for (std::uint16_t i = 0; i < header->e_phnum; ++i) {
    const auto segment = ReadAt<Elf64_Phdr>(bytes, EndOf(header->e_phoff, std::uint64_t{i} * sizeof(Elf64_Phdr)));
    if (!segment) break;  // beyond `bytes`: the extent above says so already
    // Counts the bytes held in the file, not p_memsz, which may also cover zeroed memory that the
    // file does not store.
    extent = std::max(extent, EndOf(segment->p_offset, segment->p_filesz));
  }
  return extent;
}

std::vector<std::uint8_t> ReadProgramPart(const std::filesystem::path& exe) {
  constexpr std::size_t kProgramPart = kPackageStartInExe - 1;
  std::ifstream in(exe, std::ios::binary);
  std::vector<std::uint8_t> bytes(kProgramPart);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Also catches a file that could not be opened, as the failed read then counts 0 bytes.
  if (in.gcount() != static_cast<std::streamsize>(bytes.size()))
    throw PackError(exe.string() + ": cannot read its program part (positions 1 to 799,999)");
  return bytes;
}

std::optional<std::string> ProgramPartFault(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kProgramPart = kPackageStartInExe - 1;
  // Asked before NotTheSetupProgram, which would refuse the same headers but without saying that
  // they run into the package. An extent of exactly 799,999 still passes.
  if (const auto extent = ElfProgramExtent(bytes); extent && *extent > kProgramPart) {
    return "the program in front of the package reaches past position 799,999 (its headers say " +
           std::to_string(*extent) + " bytes), into the package at 800,000";
  }
  if (const auto why = NotTheSetupProgram(bytes)) return "the program in front of the package is " + *why;
  return std::nullopt;
}

std::optional<std::string> NotTheSetupProgram(std::span<const std::uint8_t> program) {
  const auto header = ElfHeader(program);
  if (!header) return "not the setup program (kvsetup): it is no 64-bit ELF program";
  if (const auto extent = ElfProgramExtent(program); !extent || *extent > program.size())
    return "not the setup program (kvsetup): its ELF headers reach past its " + std::to_string(program.size()) + " bytes";
  // Every table and segment lies inside `program` now, as the extent says.
  const MarkSearch mark = FindMark(program);
  switch (mark.found) {
    case MarkFound::kThisVersion: return std::nullopt;
    case MarkFound::kOtherVersion:
      return "a setup program of mark version " + std::to_string(mark.version) + ", which this kvpack (version " +
             std::to_string(kSetupMarkVersion) + ") does not know; use the kvpack of the same build";
    case MarkFound::kNone: break;
  }
  return "not the setup program (kvsetup): it lacks the mark its build gives it (readelf -n shows the mark)";
}

std::optional<std::uint64_t> StampOffset(std::span<const std::uint8_t> program) {
  if (NotTheSetupProgram(program)) return std::nullopt;
  // The mark is certain to be found here, as the check above has just accepted it as this
  // version's.
  return FindMark(program).description + kStampOffsetInMark;
}

// `offset` must come from StampOffset for these same bytes. The digest is stored first and its
// complement directly after it.
PackageStamp StampAt(std::span<const std::uint8_t> program, std::uint64_t offset) {
  PackageStamp stamp;
  std::memcpy(&stamp.digest, program.data() + offset, sizeof stamp.digest);
  std::memcpy(&stamp.complement, program.data() + offset + sizeof stamp.digest, sizeof stamp.complement);
  return stamp;
}

// Overwrites the stamp in place, so the program keeps its length and its header offsets stay true.
// It does not check that the two halves match.
void PutStamp(std::span<std::uint8_t> program, std::uint64_t offset, const PackageStamp& stamp) {
  std::memcpy(program.data() + offset, &stamp.digest, sizeof stamp.digest);
  std::memcpy(program.data() + offset + sizeof stamp.digest, &stamp.complement, sizeof stamp.complement);
}

std::optional<ContractFinding> StampFinding(const OpenedPackage& package, std::span<const std::uint8_t> bytes) {
  // A program that is not the setup program is ProgramPartFault's to name.
  const std::optional<std::uint64_t> offset = StampOffset(bytes);
  if (!offset) return std::nullopt;
  const PackageStamp stamp = StampAt(bytes, *offset);
  const std::string where = package.path.string() + ": ";
  switch (StateOf(stamp)) {
    case StampState::kEmpty:
      return ContractFinding{false, where + "the setup program is not stamped with its package's digest, so it "
                                            "cannot tell a damaged header from a sound one; make it with kvpack exe"};
    case StampState::kDamaged:
      return ContractFinding{true, where + "the setup program's stamp of its package is damaged: " +
                                       ChecksumText(stamp.digest) + " and " + ChecksumText(stamp.complement) +
                                       " are not each other's complement"};
    case StampState::kSound: break;
  }
  // Reached only with a sound stamp, so a difference here cannot come from a stamp whose halves
  // disagree.
  const std::uint64_t digest = HeaderAndListDigestOf(package);
  if (digest == stamp.digest) return std::nullopt;
  return ContractFinding{true, where + "the package's header and checksum list have the digest " +
                                   ChecksumText(digest) + ", where the setup program's stamp says " +
                                   ChecksumText(stamp.digest) +
                                   ": the header or the list is damaged, or the package is not the one kvpack exe "
                                   "put behind this program"};
}

}  // namespace kv::pack
