#pragma once
// Putting a DosFiles wrapper (a fault, a record) in place of the files the installed
// services have, so that the program code under test goes through it.
#include "platform/dos_files.h"
#include "platform/service_point.h"

namespace kv::test {

// Installs `files` in place of the services' own, for the rest of the test.
inline void UseFiles(DosFiles& files) {
  Services services = Sys();
  services.files = &files;
  InstallServices(services);
}

// `files` in place of the services' own for as long as it lives, however the code
// under test ends; then the files it replaced come back.
class FilesInPlace {
 public:
  explicit FilesInPlace(DosFiles& files) : own_(*Sys().files) { UseFiles(files); }
  ~FilesInPlace() { UseFiles(own_); }
  FilesInPlace(const FilesInPlace&) = delete;
  FilesInPlace& operator=(const FilesInPlace&) = delete;

 private:
  DosFiles& own_;
};

}  // namespace kv::test
