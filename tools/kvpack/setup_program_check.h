#pragma once
// Telling the setup program from any other file: the build marks kvsetup with an ELF
// note (startup/setup_program_mark.h) that no other program carries. The program's
// bytes are outside input: nothing is read outside them, whatever its headers say.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace kv::pack {

// Why `program` (a whole program file, or the part of a setup executable before the
// package) is not the setup program, in words that follow the file's name: not an
// ELF program, one without the mark, a mark of a version this tool does not know, or
// headers that reach past its bytes. Nothing when it is the setup program.
std::optional<std::string> NotTheSetupProgram(std::span<const std::uint8_t> program);

// What is wrong with the part of the setup executable `exe` before its package
// (positions 1 to 799,999): a program that is not the setup program, or one whose
// headers reach into the package. Throws PackError when the file cannot be read.
std::optional<std::string> ProgramPartFault(const std::filesystem::path& exe);

// How many bytes the ELF program at the start of `bytes` spans by its own headers
// (the furthest of its header tables and segments), or nothing when `bytes` does
// not start with a 64-bit ELF header.
std::optional<std::uint64_t> ElfProgramExtent(std::span<const std::uint8_t> bytes);

}  // namespace kv::pack
