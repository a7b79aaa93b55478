// What the drive lock and the made-anew creates cost, through the DOS layer as the
// setup calls it: ROUNDS rounds, each locking drive C: and making COUNT new files of
// its root anew (a delete that finds nothing, then Create New), or, as the setup wrote
// before, opening the same names for output; then each round deletes them again, the
// same in both. As in a fresh install, the names are free when they are made. The
// benchmark takes the difference of the two over the rounds and sets it against a
// whole install.
//
//   kv_bench_create_cost anew|output COUNT ROUNDS
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/dos_file_guards.h"
#include "platform/host/host_services.h"
#include "platform/service_point.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: kv_bench_create_cost anew|output COUNT ROUNDS\n");
    return 2;
  }
  const std::string mode = argv[1];
  const int count = std::atoi(argv[2]);
  const int rounds = std::atoi(argv[3]);
  return kv::RunWithHostServices(1, argv, [&] {
    kv::DosFiles& files = *kv::Sys().files;
    for (int round = 0; round < rounds; ++round) {
      if (mode == "anew") files.LockDrive("C:");
      for (int file = 0; file < count; ++file) {
        const std::string path = "C:\\F" + std::to_string(file) + ".TMP";
        const kv::FileHandle handle = mode == "anew" ? kv::CreateAnew(files, path, kv::OpenMode::kBinary)
                                                     : files.Open(path, kv::OpenMode::kOutput);
        files.Close(handle);
      }
      if (mode == "anew") files.UnlockDrive("C:");
      for (int file = 0; file < count; ++file) files.Delete("C:\\F" + std::to_string(file) + ".TMP");
    }
  });
}
