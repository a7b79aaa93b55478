#pragma once
// The commands of kvdos, each run on the host services (kvdos gif --raw needs none).
#include <string>

namespace kvdos {

// Prints the names a find of `pattern` sees, one a line; ends with status 1 when none,
// and with status 2 and a message when the drive or folder of the find is not there.
void ListDirectory(const std::string& pattern);
void ShowCharacterTable();
void EchoKeys();
void ShowTestPicture();

// For a command that reads its own operands: they do not fit.
inline constexpr int kWrongArguments = -1;

// kvdos gif FILE [--raw OUT], `argv` whole: FILE (a host path) on the graphics screen
// until a key, or with --raw its frame buffer (64,000 bytes) and colour table (768
// 6-bit values, red, green, blue from entry 0) written to the host file OUT. A picture
// the setup program would refuse prints its start-up error code (402 to 404) and gives
// status 1; a file that cannot be read or written, status 2.
int ShowGif(int argc, char** argv);

}  // namespace kvdos
