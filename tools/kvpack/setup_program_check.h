#pragma once
// Telling the setup program from any other file: the build marks kvsetup with an ELF
// note (startup/setup_program_mark.h) that no other program carries. The program's
// bytes are outside input: nothing is read outside them, whatever its headers say.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pack_values.h"
#include "release_contract.h"

namespace kv {
struct PackageStamp;  // startup/setup_program_mark.h
}  // namespace kv

namespace kv::pack {

// Why `program` (a whole program file, or the part of a setup executable before the
// package) is not the setup program, in words that follow the file's name: not an
// ELF program, one without the mark, a mark of a version this tool does not know, or
// headers that reach past its bytes. Nothing when it is the setup program.
std::optional<std::string> NotTheSetupProgram(std::span<const std::uint8_t> program);

// The part of the setup executable `exe` before its package (positions 1 to
// 799,999). Throws PackError when the file cannot be read.
std::vector<std::uint8_t> ReadProgramPart(const std::filesystem::path& exe);

// What is wrong with the program part of a setup executable (ReadProgramPart): a
// program that is not the setup program, or one whose headers reach into the package.
std::optional<std::string> ProgramPartFault(std::span<const std::uint8_t> programPart);

// Where the stamp of the mark lies in `program` (the offset of its 16 bytes), or
// nothing when `program` is not the setup program.
std::optional<std::uint64_t> StampOffset(std::span<const std::uint8_t> program);
// The stamp at `offset` of `program`, and the stamp put there.
PackageStamp StampAt(std::span<const std::uint8_t> program, std::uint64_t offset);
void PutStamp(std::span<std::uint8_t> program, std::uint64_t offset, const PackageStamp& stamp);

// What the stamp in `programPart` (ReadProgramPart) of the setup executable
// `package` says of the package behind it: a fault when it is damaged or another
// digest than the package's header and list have (HeaderAndListDigestOf), a warning
// when the program is unstamped, nothing when it matches or when the program part is
// not the setup program (ProgramPartFault's to name). Throws PackError when the
// package cannot be read.
std::optional<ContractFinding> StampFinding(const OpenedPackage& package, std::span<const std::uint8_t> programPart);

// How many bytes the ELF program at the start of `bytes` spans by its own headers
// (the furthest of its header tables and segments), or nothing when `bytes` does
// not start with a 64-bit ELF header.
std::optional<std::uint64_t> ElfProgramExtent(std::span<const std::uint8_t> bytes);

}  // namespace kv::pack
