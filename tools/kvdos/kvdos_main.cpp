// kvdos: a look at the DOS layer through the drive map, for anyone who sets up drives.
#include <cstdio>
#include <cstring>
#include <string>

#include "kvdos_commands.h"
#include "platform/host/host_services.h"

namespace {

int Usage() {
  std::fputs(
      "usage: kvdos dir PATTERN   names of the normal files a DOS find of PATTERN sees\n"
      "       kvdos screen        the CP437 table in all colours\n"
      "       kvdos keys          echoes each key with its code (Esc twice ends)\n"
      "       kvdos picture       a test picture in the 320 x 200 graphics mode\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "dir" && argc == 3) {
    const std::string pattern = argv[2];
    return kv::RunWithHostServices(argc, argv, [&] { kvdos::ListDirectory(pattern); });
  }
  if (argc != 2) return Usage();
  if (command == "screen") return kv::RunWithHostServices(argc, argv, kvdos::ShowCharacterTable);
  if (command == "keys") return kv::RunWithHostServices(argc, argv, kvdos::EchoKeys);
  if (command == "picture") return kv::RunWithHostServices(argc, argv, kvdos::ShowTestPicture);
  return Usage();
}
