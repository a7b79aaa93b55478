#pragma once
// The error every failing DOS service raises. Code that traps errors (the few places
// the program's behaviour says so) catches DosError; anywhere else it ends the
// program with its message, which names the DOS path and what went wrong.
#include <stdexcept>
#include <string>

namespace kv {

// DOS extended error codes, as INT 21h reports them; kBadFileName alone is not one
// (DOS answers a name it cannot take with "path not found" or "access denied"): it
// keeps a bad name apart from a missing one, so the message can say which it is.
enum class DosErrorCode : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInvalidDrive = 15,
  kNotSameDevice = 17,
  kWriteProtected = 19,
  kDriveNotReady = 21,
  kWriteFault = 29,
  kReadFault = 30,
  kLockViolation = 33,
  kFileExists = 80,
  kDiskFull = 39,
  kBadFileName = 123,
};

class DosError : public std::runtime_error {
 public:
  // `message` is what went wrong in a few words, e.g. "file not found".
  DosError(DosErrorCode code, std::string dosPath, const std::string& message)
      : std::runtime_error(dosPath.empty() ? message : dosPath + ": " + message),
        code_(code), path_(std::move(dosPath)), reason_(message) {}
  DosErrorCode code() const { return code_; }
  const std::string& path() const { return path_; }
  // What went wrong without the path in front ("access denied"), for a message that
  // names the file in its own words.
  const std::string& reason() const { return reason_; }

 private:
  DosErrorCode code_;
  std::string path_;
  std::string reason_;
};

}  // namespace kv
