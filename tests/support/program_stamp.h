#pragma once
// The stamp kvpack exe gives the setup program, found by the bytes of its mark as a
// test sees them: the note's owner "Korvane" with its NUL, the mark's version 2 as
// a 32-bit word, then the stamp's 16 bytes, the digest and its complement, each a
// little-endian 64-bit number.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kv::test {

inline constexpr std::size_t kProgramStampSize = 16;

// Where the stamp's 16 bytes lie in `program` (a setup program or a setup executable):
// in the first mark, the one among the notes at the start of the file (a build with
// debug information repeats the mark's first value near its end).
inline std::size_t ProgramStampOffset(std::string_view program) {
  constexpr std::string_view kMarkStart("Korvane\0\x02\0\0\0", 12);
  const std::size_t at = program.find(kMarkStart);
  if (at == std::string_view::npos) throw std::runtime_error("no mark of version 2 in the program");
  return at + kMarkStart.size();
}

inline std::uint64_t LittleEndian64(std::string_view bytes, std::size_t at) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 8; ++i) value |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return value;
}

// The digest the stamp of `program` holds, and its complement.
inline std::uint64_t StampedDigest(std::string_view program) {
  return LittleEndian64(program, ProgramStampOffset(program));
}
inline std::uint64_t StampedComplement(std::string_view program) {
  return LittleEndian64(program, ProgramStampOffset(program) + 8);
}

// `program` with its stamp emptied, as a program no kvpack exe has stamped.
inline std::string WithEmptyStamp(std::string program) {
  program.replace(ProgramStampOffset(program), kProgramStampSize, kProgramStampSize, '\0');
  return program;
}

}  // namespace kv::test
