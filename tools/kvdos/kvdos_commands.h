#pragma once
// The commands of kvdos, each run on the host services.
#include <string>

namespace kvdos {

// Prints the names a find of `pattern` sees, one a line; ends with status 1 when none,
// and with status 2 and a message when the drive or folder of the find is not there.
void ListDirectory(const std::string& pattern);
void ShowCharacterTable();
void EchoKeys();
void ShowTestPicture();

}  // namespace kvdos
